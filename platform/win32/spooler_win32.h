// Spooler over the Windows print spooler: OpenPrinterA, a RAW document of one page, WritePrinter,
// each call bounded (spooler_bounds.h).
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "interfaces/spooler.h"
#include "platform/win32/bounded_calls.h"
#include "platform/win32/spooler_bounds.h"
#include "platform/win32/spooler_job_book.h"

namespace quillaven {

class Win32Spooler : public Spooler {
 public:
  // book, when given, learns the printer of each document handed over.
  explicit Win32Spooler(SpoolerBounds bounds = {}, std::shared_ptr<SpoolerJobBook> book = nullptr)
      : bounds_(bounds), book_(std::move(book)) {}
  // Abandons a document that was started but not handed over, and closes the printer.
  ~Win32Spooler() override;
  Win32Spooler(const Win32Spooler&) = delete;
  Win32Spooler& operator=(const Win32Spooler&) = delete;

  // OpenPrinterA with no defaults. False for an empty name (never the default printer), a name
  // the spooler does not know, and a spooler that does not answer within its bound.
  bool OpenPrinter(const std::string& name) override;
  // StartDocPrinterA at level 1 with the "RAW" data type; title empty: a document without a name.
  bool StartDocument(const std::string& title) override;
  bool StartPage() override;
  // WritePrinter until every byte is taken; false when the spooler refuses or stalls.
  bool Write(const char* data, std::size_t size) override;
  void EndPage() override;
  bool EndDocument() override;
  // The spooler's job number of the document last handed over.
  int DocumentId() const override { return handedJobId_; }
  // Cuts the started document short so that nothing of it is printed: deleted from its queue
  // (SetJobA, JOB_CONTROL_DELETE) and its spooling aborted (AbortPrinter); where the spooler holds
  // it all the same (Wine), the printer is never closed, as closing would print what it got.
  void CancelDocument() override;
  void ClosePrinter() override;
  // A call that did not end within its bound, or that waits behind one, has no answer; a printer
  // that does not open because the spooler's service cannot be reached is unreachable; anything
  // else is the spooler's refusal.
  SpoolerFailure LastFailure() const override { return lastFailure_; }

 private:
  // Runs call with the printer's handle within bound; false when it fails or does not end.
  bool OnPrinter(std::function<bool(void* printer)> call, std::chrono::milliseconds bound);

  SpoolerBounds bounds_;
  std::shared_ptr<SpoolerJobBook> book_;
  BoundedCalls calls_;
  std::string printerName_;
  void* printer_ = nullptr;
  // Set, on the calls' thread, when the open printer's cut-short document must keep it open.
  std::shared_ptr<bool> keepOpen_;
  unsigned long jobId_ = 0;  // started and not yet handed over or cancelled
  int handedJobId_ = 0;
  SpoolerFailure lastFailure_ = SpoolerFailure::kRefused;
};

}  // namespace quillaven
