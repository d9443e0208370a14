// Leaves the process-wide log registry as empty as each test found it.
#pragma once

#include <gtest/gtest.h>

#include "logs/ulogs.h"

namespace quillaven::testing {

class LogRegistryTest : public ::testing::Test {
 protected:
  void TearDown() override {
    while (ReSetNamedLog("") >= 0) {
    }
  }
};

}  // namespace quillaven::testing
