// Spooler over the CUPS scheduler: each printer opened is a queue, each document a raw job.
#pragma once

#include <cstddef>
#include <string>

#include "interfaces/spooler.h"
#include "platform/cups/cups_connection.h"
#include "platform/posix/iconv_text_converter.h"

namespace quillaven {

// Opening a printer and cancelling a job are questions (kQuestionBound); creating, sending and
// ending a document may each wait kSendStallBound without progress. A call that gives up fails.
class CupsSpooler : public Spooler {
 public:
  // server: the scheduler's socket path or host[:port]; empty: the one the CUPS library picks
  // (CUPS_SERVER, client.conf, the local scheduler). Document names are taken in charset.
  explicit CupsSpooler(std::string server = std::string(), std::string charset = LocaleCharset());
  // Cancels a job that was started but not handed over, and closes the connection.
  ~CupsSpooler() override;
  CupsSpooler(const CupsSpooler&) = delete;
  CupsSpooler& operator=(const CupsSpooler&) = delete;

  // Connects to the scheduler and asks for the queue by its exact name. False for an empty or
  // unknown name (a name with an instance part "/..." is no queue's), or a scheduler that cannot
  // be reached or does not answer.
  bool OpenPrinter(const std::string& name) override;
  // Creates a job named title (control characters blanked, at most 255 bytes). False when the
  // queue does not accept jobs.
  bool StartDocument(const std::string& title) override;
  // Starts the job's one raw document. False when the scheduler refuses it.
  bool StartPage() override;
  bool Write(const char* data, std::size_t size) override;
  void EndPage() override;
  // False when the scheduler does not accept the document, an empty one included.
  bool EndDocument() override;
  // The CUPS job number of the document last handed over.
  int DocumentId() const override { return handedJobId_; }
  // Drops the document's request, so the scheduler discards what it received of it, and asks it
  // to cancel the job.
  void CancelDocument() override;
  void ClosePrinter() override;
  void CutOffAt(std::chrono::steady_clock::time_point deadline) override {
    connection_.CutOffAt(deadline);
  }

  // No scheduler to connect to, or a connection that broke, is unreachable; a call that gave up
  // waiting has no answer; anything else is the scheduler's refusal.
  SpoolerFailure LastFailure() const override { return lastFailure_; }

  // The scheduler's or library's text for the last failure, for diagnostics.
  const std::string& LastError() const { return lastError_; }

 private:
  // Ends a call: false, with the reason kept, unless it succeeded.
  bool Check(bool succeeded);

  CupsConnection connection_;
  IconvTextConverter converter_;
  std::string queue_;          // the open printer's queue; empty: none open
  std::string title_;          // UTF-8 name of the current job; empty: none
  int jobId_ = 0;              // created and not yet handed over or cancelled
  int handedJobId_ = 0;        // handed over by the last EndDocument
  bool documentOpen_ = false;  // the document's request is open and takes bytes
  std::string lastError_;
  SpoolerFailure lastFailure_ = SpoolerFailure::kRefused;
};

}  // namespace quillaven
