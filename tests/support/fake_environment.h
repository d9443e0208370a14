// Fakes of the persistent environment and the change notice that record every call in one
// journal, and keep the stored values per scope.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "interfaces/environment_store.h"

namespace quillaven::testing {

inline std::string ScopeName(EnvironmentScope scope) {
  return scope == EnvironmentScope::AllUsers ? "all" : "user";
}

class FakeEnvironmentStore : public EnvironmentStore {
 public:
  std::unique_ptr<EnvironmentKey> Open(EnvironmentScope scope, bool create) override {
    journal.push_back("open " + ScopeName(scope) + (create ? " creating" : ""));
    if (closed.count(scope)) return nullptr;
    return std::make_unique<Key>(*this, scope);
  }

  std::vector<std::string> journal;
  std::map<EnvironmentScope, std::map<std::string, std::string>> values;
  std::set<EnvironmentScope> closed;  // scopes that cannot be opened
  std::string failingName;            // SetValue of this name fails

 private:
  class Key : public EnvironmentKey {
   public:
    Key(FakeEnvironmentStore& store, EnvironmentScope scope) : store_(store), scope_(scope) {}
    ~Key() override { store_.journal.push_back("close " + ScopeName(scope_)); }
    bool DeleteValue(const std::string& name) override {
      store_.journal.push_back("delete " + name);
      return store_.values[scope_].erase(name) > 0;
    }
    bool SetValue(const std::string& name, const std::string& value) override {
      store_.journal.push_back("set " + name + "=" + value);
      if (name == store_.failingName) return false;
      store_.values[scope_][name] = value;
      return true;
    }

   private:
    FakeEnvironmentStore& store_;
    EnvironmentScope scope_;
  };
};

// Writes "notify" with what the change unsets and sets into the store's journal.
class FakeEnvironmentNotifier : public EnvironmentNotifier {
 public:
  explicit FakeEnvironmentNotifier(std::vector<std::string>& journal) : journal_(journal) {}
  void EnvironmentChanged(const EnvironmentChange& change) override {
    std::string entry = "notify unset";
    for (const auto& name : change.unset) entry += " " + name;
    entry += "; set";
    for (const auto& [name, value] : change.set) entry += " " + name + "=" + value;
    journal_.push_back(entry);
    changes.push_back(change);
  }

  std::vector<EnvironmentChange> changes;

 private:
  std::vector<std::string>& journal_;
};

}  // namespace quillaven::testing
