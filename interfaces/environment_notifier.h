// Telling running programs that the persistent environment has changed.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace quillaven {

// What one pass of the installer changed: names now gone and name/value pairs now set.
struct EnvironmentChange {
  std::vector<std::string> unset;
  std::vector<std::pair<std::string, std::string>> set;
};

class EnvironmentNotifier {
 public:
  virtual ~EnvironmentNotifier() = default;
  // Announces change to whoever listens; never fails, and a missing listener is passed over.
  virtual void EnvironmentChanged(const EnvironmentChange& change) = 0;
};

}  // namespace quillaven
