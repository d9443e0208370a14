// SpoolerStatus over the CUPS scheduler: Get-Printer-Attributes, Get-Job-Attributes, Cancel-Job.
#pragma once

#include <string>

#include "platform/spooler_status.h"

struct _http_s;
struct _ipp_s;

namespace quillaven {

class CupsSpoolerStatus : public SpoolerStatus {
 public:
  // server: the scheduler's socket path or host[:port]; empty: the one the CUPS library picks.
  explicit CupsSpoolerStatus(std::string server = std::string());
  ~CupsSpoolerStatus() override;
  CupsSpoolerStatus(const CupsSpoolerStatus&) = delete;
  CupsSpoolerStatus& operator=(const CupsSpoolerStatus&) = delete;

  // The queue named name; missing for a name with an instance part after "/", which no queue
  // has and which Print cannot open either; unreachable also when the scheduler refuses to tell,
  // by policy for one.
  PrinterStatus QueryPrinter(const std::string& name) override;
  // kGone when the scheduler no longer keeps the job in its history.
  SpoolJobState QueryJob(int id) override;
  bool CancelJob(int id) override;

 private:
  bool Connect();
  void Disconnect();
  // Sends request (taking it) on the kept connection; the response, or null with the connection
  // dropped so the next question connects again. status: the scheduler's or library's code.
  _ipp_s* Ask(_ipp_s* request, int& status);

  std::string server_;
  _http_s* http_ = nullptr;
};

}  // namespace quillaven
