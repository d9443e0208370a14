// A print service for the core's tests whose spooler takes every document at once and whose
// answers the test sets: how each document stands, and how each printer stands. Its status
// readers count the questions they are asked.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "fake_front_end.h"

namespace quillaven::testing {

class ScriptedPrintService : public InstantPrintService {
 public:
  // Every document stands so until it is cancelled; every printer not set otherwise is idle.
  void SetJobState(SpoolJobState state) {
    std::lock_guard lock(answers_->mutex);
    answers_->job = state;
  }
  void SetPrinter(const std::string& name, PrinterStatus status) {
    std::lock_guard lock(answers_->mutex);
    answers_->printers[name] = status;
  }
  // How often the printer named name has been asked about.
  int Asked(const std::string& name) const {
    std::lock_guard lock(answers_->mutex);
    const auto found = answers_->asked.find(name);
    return found == answers_->asked.end() ? 0 : found->second;
  }
  int Cancels() const {
    std::lock_guard lock(answers_->mutex);
    return answers_->cancels;
  }
  std::unique_ptr<SpoolerStatus> NewStatus() const override {
    return std::make_unique<Status>(answers_);
  }

 private:
  struct Answers {
    mutable std::mutex mutex;
    SpoolJobState job = SpoolJobState::kCompleted;
    std::map<std::string, PrinterStatus> printers;
    std::map<std::string, int> asked;
    int cancels = 0;
  };
  class Status : public SpoolerStatus {
   public:
    explicit Status(std::shared_ptr<Answers> answers) : answers_(std::move(answers)) {}
    PrinterStatus QueryPrinter(const std::string& name) override {
      std::lock_guard lock(answers_->mutex);
      ++answers_->asked[name];
      const auto found = answers_->printers.find(name);
      if (found != answers_->printers.end()) return found->second;
      return {PrinterStatus::Presence::kPresent, true, PrinterStatus::State::kIdle};
    }
    SpoolJobState QueryJob(int) override {
      std::lock_guard lock(answers_->mutex);
      return answers_->job;
    }
    bool CancelJob(int) override {
      std::lock_guard lock(answers_->mutex);
      ++answers_->cancels;
      answers_->job = SpoolJobState::kCancelled;
      return true;
    }

   private:
    std::shared_ptr<Answers> answers_;
  };

  std::shared_ptr<Answers> answers_ = std::make_shared<Answers>();
};

}  // namespace quillaven::testing
