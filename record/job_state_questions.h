// JobStateQuestions: the spooler asked, off the window's thread, what became of the documents it
// was handed in an earlier run, each question within the print service's bound.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "interfaces/event_loop.h"
#include "interfaces/print_service.h"
#include "interfaces/spooler_status.h"

namespace quillaven {

// The copies of one earlier press: the printer they went to, their spooler numbers in the order
// sent, and those of them ended whole.
struct EarlierCopies {
  std::string printer;
  std::vector<std::int64_t> jobs;
  std::vector<std::int64_t> whole;
};

class JobStateQuestions {
 public:
  // The states of the jobs asked about, in the order asked.
  using Answer = std::function<void(const std::vector<SpoolJobState>&)>;

  // Asks through a status reader of service's own (none: every job is unknown), answering on
  // loop's thread.
  JobStateQuestions(const PrintService* service, EventLoop& loop);
  // Cuts a question in progress short and waits for the thread; answers not yet given are
  // dropped.
  ~JobStateQuestions();
  JobStateQuestions(const JobStateQuestions&) = delete;
  JobStateQuestions& operator=(const JobStateQuestions&) = delete;

  // Asks the spooler about each of copies' jobs, one after the other, and hands answer their states
  // on the loop's thread; once a question goes unanswered (kUnknown), the rest are not asked and
  // are kUnknown too. Answers come in the order asked. Call on the loop's thread.
  void Ask(EarlierCopies copies, Answer answer);

 private:
  struct Question {
    EarlierCopies copies;
    Answer answer;
  };

  void Run();
  std::vector<SpoolJobState> StatesOf(const EarlierCopies& copies);

  const PrintService* service_;
  EventLoop& loop_;
  Lifetime lifetime_;
  std::unique_ptr<SpoolerStatus> status_;  // the thread's own
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Question> questions_;
  bool ending_ = false;
  std::thread thread_;
};

}  // namespace quillaven
