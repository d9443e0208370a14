// What the print spooler says about a printer and about the documents handed to it.
#pragma once

#include <chrono>
#include <string>

namespace quillaven {

// Where a document handed to the spooler stands. The last four are final.
enum class SpoolJobState {
  kWaiting,   // queued, held, or stopped with its printer
  kPrinting,  // being sent to the printer
  // started, but its document never came whole: its sender went before it ended it (a program
  // killed while it sent), so it will never print
  kIncomplete,
  kUnknown,    // no answer now (spooler not reachable); ask again later
  kCompleted,  // printed
  kAborted,    // the printer or its driver gave up on it
  kCancelled,  // cancelled in the queue
  kGone,       // the spooler no longer knows it, so how it ended cannot be told
};

inline bool IsFinal(SpoolJobState state) { return state >= SpoolJobState::kCompleted; }

struct PrinterStatus {
  enum class Presence {
    kUnreachable,  // the spooler cannot be reached, or does not tell about this printer
    kNoAnswer,     // the spooler left the question unanswered within its bound
    kMissing,      // no printer of that name
    kPresent,
  };
  enum class State { kIdle, kPrinting, kStopped };

  Presence presence = Presence::kUnreachable;
  bool acceptingJobs = false;  // meaningful when present
  State state = State::kIdle;  // meaningful when present

  bool operator==(const PrinterStatus&) const = default;
};

// A document an earlier run of the program handed to the spooler: its number, the printer it went
// to, and whether its sender had ended it whole (the spooler then had all of it).
struct EarlierDocument {
  int id = 0;
  std::string printer;
  bool whole = false;
};

// One connection's worth of questions to the spooler; each object is used by one thread at a
// time. Each question has a bound (kQuestionBound): one unanswered in time is unreachable.
class SpoolerStatus {
 public:
  virtual ~SpoolerStatus() = default;
  // Whether the printer named exactly name exists, takes jobs, and is idle, printing or stopped.
  // An empty name is a missing printer.
  virtual PrinterStatus QueryPrinter(const std::string& name) = 0;
  // The state of the document the spooler numbered id; kUnknown when the spooler cannot be
  // asked.
  virtual SpoolJobState QueryJob(int id) = 0;
  // The state of a document an earlier run handed over, which this one may know nothing of; by
  // default asked as any other by its number.
  virtual SpoolJobState QueryEarlierJob(const EarlierDocument& document) {
    return QueryJob(document.id);
  }
  // Cancels the document numbered id so it is not printed, or no further. False when the spooler
  // refuses (a document that already ended, for one) or cannot be reached.
  virtual bool CancelJob(int id) = 0;
  // From now on every question, one in progress too, ends by deadline at the latest and is
  // answered as unreachable. Safe from any thread.
  virtual void CutOffAt(std::chrono::steady_clock::time_point deadline) { (void)deadline; }
};

}  // namespace quillaven
