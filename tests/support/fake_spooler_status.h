// A spooler status that answers from a script and records what it was asked.
#pragma once

#include <chrono>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "interfaces/spooler_status.h"

namespace quillaven::testing {

// Each job answers its scripted states in turn, repeating the last one; a job without a script
// is gone. A printer without an answer is missing.
class FakeSpoolerStatus : public SpoolerStatus {
 public:
  PrinterStatus QueryPrinter(const std::string& name) override {
    calls.push_back("QueryPrinter(" + name + ")");
    const auto printer = printers.find(name);
    if (printer != printers.end()) return printer->second;
    PrinterStatus missing;
    missing.presence = PrinterStatus::Presence::kMissing;
    return missing;
  }
  SpoolJobState QueryJob(int id) override {
    calls.push_back("QueryJob(" + std::to_string(id) + ")");
    auto& states = jobs[id];
    if (states.empty()) return SpoolJobState::kGone;
    const SpoolJobState state = states.front();
    if (states.size() > 1) states.erase(states.begin());
    return state;
  }
  // Cancelling a job that has not ended makes it cancelled.
  bool CancelJob(int id) override {
    calls.push_back("CancelJob(" + std::to_string(id) + ")");
    if (refuseCancel.count(id)) return false;
    jobs[id] = {SpoolJobState::kCancelled};
    return true;
  }

  void CutOffAt(std::chrono::steady_clock::time_point deadline) override {
    cutOffs.push_back(deadline);
  }

  std::map<int, std::vector<SpoolJobState>> jobs;
  std::map<std::string, PrinterStatus> printers;
  std::set<int> refuseCancel;
  std::vector<std::string> calls;
  std::vector<std::chrono::steady_clock::time_point> cutOffs;  // each CutOffAt's deadline
};

}  // namespace quillaven::testing
