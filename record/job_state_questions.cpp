// JobStateQuestions: one thread asks the questions in the order they came, and posts the answers.
#include "record/job_state_questions.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <utility>

namespace quillaven {

JobStateQuestions::JobStateQuestions(const PrintService* service, EventLoop& loop)
    : service_(service), loop_(loop) {}

JobStateQuestions::~JobStateQuestions() {
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
    questions_.clear();
    if (status_) status_->CutOffAt(std::chrono::steady_clock::now());
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void JobStateQuestions::Ask(EarlierCopies copies, Answer answer) {
  {
    std::lock_guard lock(mutex_);
    if (ending_) return;
    if (!status_ && service_ != nullptr) status_ = service_->NewStatus();
    questions_.push_back({std::move(copies), std::move(answer)});
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
  }
  changed_.notify_all();
}

void JobStateQuestions::Run() {
  for (;;) {
    Question question;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return ending_ || !questions_.empty(); });
      if (ending_) return;
      question = std::move(questions_.front());
      questions_.pop_front();
    }
    auto states = std::make_shared<std::vector<SpoolJobState>>(StatesOf(question.copies));
    loop_.Post(lifetime_.Guard([answer = std::move(question.answer), states] { answer(*states); }));
  }
}

// A number the spooler's interface cannot carry is no job it knows.
std::vector<SpoolJobState> JobStateQuestions::StatesOf(const EarlierCopies& copies) {
  std::vector<SpoolJobState> states;
  bool answered = status_ != nullptr;
  for (const std::int64_t job : copies.jobs) {
    if (!answered) {
      states.push_back(SpoolJobState::kUnknown);
      continue;
    }
    if (job <= 0 || job > std::numeric_limits<int>::max()) {
      states.push_back(SpoolJobState::kGone);
      continue;
    }
    const bool whole =
        std::find(copies.whole.begin(), copies.whole.end(), job) != copies.whole.end();
    const SpoolJobState state =
        status_->QueryEarlierJob({static_cast<int>(job), copies.printer, whole});
    answered = state != SpoolJobState::kUnknown;
    states.push_back(state);
  }
  return states;
}

}  // namespace quillaven
