// A press: the copies of one job handed to its printer one after the other, then followed in the
// spooler until each has ended, printed or not. It runs on a thread of its own.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "interfaces/spooler.h"
#include "interfaces/spooler_status.h"
#include "jobs/job.h"
#include "jobs/press_journal.h"
#include "jobs/stop_flag.h"

namespace quillaven {

// How often the spooler is asked about the copies it holds.
inline constexpr std::chrono::milliseconds kFollowInterval{500};

// The press's own lines, each followed by the job's data file name.
inline constexpr char kPrintCancelled[] = "Print cancelled: ";
inline constexpr char kPrintAborted[] = "Print aborted by the printer: ";
inline constexpr char kPrintCancelledInQueue[] = "Print cancelled in the queue: ";
inline constexpr char kPrintOutcomeUnknown[] = "Print outcome unknown: ";
inline constexpr char kPrintLeftWithSpooler[] = "Print left with the spooler: ";

// How the copies of one press ended.
struct PressReport {
  int copies = 0;        // asked for
  int notSent = 0;       // not handed over: the print sequence logged why
  int unanswered = 0;    // of those not sent: the spooler did not answer, nothing of them prints
  int empty = 0;         // an empty data file the spooler would not take as a document
  int completed = 0;     // printed
  int aborted = 0;       // given up by the printer or its driver
  int cancelled = 0;     // cancelled in the queue, by Stop or by someone else
  int unknown = 0;       // handed over, but the spooler cannot tell how they ended
  int left = 0;          // handed over and left with the spooler: the program ended
  bool stopped = false;  // the stop request cut the press short
  // The spooler's numbers of the copies handed over, in the order sent (none for a copy the
  // spooler gave no number).
  std::vector<int> documents;
  // The run log's line for the first copy not sent ("Error: OpenPrinter()"); empty when none was.
  std::string cause;

  // Every copy asked for was printed.
  bool AllCompleted() const { return copies > 0 && completed == copies; }
  // A passing outage: every copy handed over printed, and every other one is unsent only because
  // the print service did not answer, so those `unanswered` copies can be sent once it does. A
  // copy refused, aborted, cancelled, stopped or of unknown fate (its document's end unanswered
  // too) is none: nothing is sent again that may have printed.
  bool OnlyUnanswered() const {
    return unanswered > 0 && !stopped && completed + unanswered == copies && notSent == unanswered;
  }
};

// What a press tells the one who runs it, on the press's thread.
class PressListener {
 public:
  virtual ~PressListener() = default;
  // A line for the run log; the lines come in the order they are to be written.
  virtual void Log(const std::string& line) = 0;
  // `handed` of `total` units are with the spooler: bytes, over all copies (copies, when the
  // data file is empty).
  virtual void Progress(std::uint64_t handed, std::uint64_t total) = 0;
  // Copy number `copy` (from 1) of `copies` is being sent.
  virtual void Sending(int copy, int copies) = 0;
  // Every copy has been sent; `waiting` of the `handed` ones have not ended in the spooler yet.
  virtual void Following(int waiting, int handed) = 0;
};

class PrintPress : private StopListener {
 public:
  // spooler and status belong to the press's thread; job's files stay held while it runs.
  // journal, when there is one, is told of each copy the spooler numbers before it is sent; one
  // it cannot keep cancels that copy and sends no more (they count as not sent).
  PrintPress(Job& job, int copies, Spooler& spooler, SpoolerStatus& status, PressListener& listener,
             StopFlag& stop, std::chrono::milliseconds followInterval = kFollowInterval,
             PressJournal* journal = nullptr);

  // Sends each copy as one raw document (a copy that fails is logged and the next one still
  // goes), then follows the handed copies until every one has ended. A raised stop cuts the
  // press's waits on the spooler short, cancels the copy being sent and sends no more. Cancel
  // also cancels the handed copies that have not ended and logs "Print cancelled: " once; when
  // the program ends, handed copies stay with the spooler ("Print left with the spooler: "), and
  // "Print cancelled: " is logged only if copies went unsent. A copy the spooler gives no number
  // for counts as printed when handed over.
  PressReport Run();

 private:
  // The stop cuts the spooler's and the status reader's calls short by deadline.
  void StopRaised(StopFlag::Clock::time_point deadline) override;
  void Send();
  void Follow();
  void AskWaiting();
  void Record(SpoolJobState state);
  void CancelWaiting();
  void LogOutcome();

  Job& job_;
  int copies_;
  Spooler& spooler_;
  SpoolerStatus& status_;
  PressListener& listener_;
  StopFlag& stop_;
  std::chrono::milliseconds followInterval_;
  PressJournal* journal_;
  std::vector<int> waiting_;  // spooler numbers of handed copies that have not ended
  int handed_ = 0;
  PressReport report_;
};

}  // namespace quillaven
