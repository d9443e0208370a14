// Fixtures that leave the process-wide log registry as each test found it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "logs/ulogs.h"

namespace quillaven::testing {

// Empties the registry of unnamed sinks after each test; for tests of the core, whose registry
// starts empty.
class LogRegistryTest : public ::testing::Test {
 protected:
  void TearDown() override {
    while (ReSetNamedLog("") >= 0) {
    }
  }
};

// Registers a test's sinks under names of their own and removes just those, so sinks that the
// window library registers when it loads stay in place.
class NamedLogTest : public ::testing::Test {
 protected:
  void Register(TLog& sink) {
    names_.push_back("test sink " + std::to_string(names_.size()));
    ASSERT_GE(SetNamedLog(&sink, names_.back()), 0);
  }
  void TearDown() override {
    for (const auto& name : names_) ReSetNamedLog(name);
  }

 private:
  std::vector<std::string> names_;
};

}  // namespace quillaven::testing
