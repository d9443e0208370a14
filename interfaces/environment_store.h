// The persistent environment of the operating system: one store per scope, opened for one pass,
// and the notice that tells running programs it has changed.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace quillaven {

// Whose environment a store holds.
enum class EnvironmentScope { AllUsers, CurrentUser };

// One scope's store while it is open; destroying it closes it.
class EnvironmentKey {
 public:
  virtual ~EnvironmentKey() = default;
  // Removes the variable; false when it was not there or could not be removed.
  virtual bool DeleteValue(const std::string& name) = 0;
  // Stores name with value as it is, never expanded, replacing an earlier value; false when the
  // value cannot be stored.
  virtual bool SetValue(const std::string& name, const std::string& value) = 0;
};

class EnvironmentStore {
 public:
  virtual ~EnvironmentStore() = default;
  // Opens the scope's store for changes; with create, makes it first when it is missing. Null
  // when it is missing (without create) or cannot be changed, for instance without the right to.
  virtual std::unique_ptr<EnvironmentKey> Open(EnvironmentScope scope, bool create) = 0;
};

// What one pass of the installer changed: names now gone and name/value pairs now set.
struct EnvironmentChange {
  std::vector<std::string> unset;
  std::vector<std::pair<std::string, std::string>> set;
};

// Telling running programs that the persistent environment has changed.
class EnvironmentNotifier {
 public:
  virtual ~EnvironmentNotifier() = default;
  // Announces change to whoever listens; never fails, and a missing listener is passed over.
  virtual void EnvironmentChanged(const EnvironmentChange& change) = 0;
};

}  // namespace quillaven
