// SpoolerStatus over the CUPS scheduler: Get-Printer-Attributes, Get-Job-Attributes, Cancel-Job.
#pragma once

#include <string>

#include "interfaces/spooler_status.h"
#include "platform/cups/cups_connection.h"

struct _ipp_s;

namespace quillaven {

// Each question waits at most kQuestionBound, or until the cut-off; one that gets no answer in
// time is answered as from a scheduler that cannot be reached.
class CupsSpoolerStatus : public SpoolerStatus {
 public:
  // server: the scheduler's socket path or host[:port]; empty: the one the CUPS library picks.
  explicit CupsSpoolerStatus(std::string server = std::string());

  // The queue named name; missing for a name with an instance part after "/", which no queue
  // has and which Print cannot open either; unreachable also when the scheduler refuses to tell,
  // by policy for one.
  PrinterStatus QueryPrinter(const std::string& name) override;
  // kGone when the scheduler no longer keeps the job in its history.
  SpoolJobState QueryJob(int id) override;
  bool CancelJob(int id) override;
  void CutOffAt(std::chrono::steady_clock::time_point deadline) override {
    connection_.CutOffAt(deadline);
  }

 private:
  // Sends request (taking it) on a connection of its own; the response, or null. status: the
  // scheduler's or library's code, service unavailable for a question left unanswered.
  _ipp_s* Ask(_ipp_s* request, int& status);

  CupsConnection connection_;
};

}  // namespace quillaven
