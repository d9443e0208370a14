// A listener of one raw print that records what the print sequence tells it, and asks it to stop
// when told to.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "fake_spooler.h"
#include "jobs/print_raw.h"

namespace quillaven::testing {

class RecordingPrintListener : public RawPrintListener {
 public:
  RecordingPrintListener() = default;
  // Also writes each line into transcript as "LOG <line>", after the spooler calls before it.
  explicit RecordingPrintListener(Transcript& transcript) : transcript_(&transcript) {}

  void Log(const std::string& line) override {
    lines.push_back(line);
    if (transcript_ != nullptr) transcript_->push_back("LOG " + line);
  }
  void Handed(std::size_t size) override { handed.push_back(size); }
  // Asks to stop on the stopAt-th question (counting from 1; 0: never).
  bool StopRequested() override { return ++asked == stopAt; }

  std::vector<std::string> lines;   // each failure line, in order
  std::vector<std::size_t> handed;  // the size of each block handed to the spooler
  std::size_t asked = 0;            // how often it was asked whether to stop
  std::size_t stopAt = 0;

 private:
  Transcript* transcript_ = nullptr;
};

}  // namespace quillaven::testing
