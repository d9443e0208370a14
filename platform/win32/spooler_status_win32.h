// SpoolerStatus over the Windows print spooler: GetPrinterA for a printer's state, GetJobA and
// SetJobA for the documents the program handed over; each call bounded (spooler_bounds.h).
#pragma once

#include <memory>
#include <string>

#include "interfaces/spooler_status.h"
#include "platform/win32/bounded_calls.h"
#include "platform/win32/spooler_bounds.h"
#include "platform/win32/spooler_job_book.h"

namespace quillaven {

class Win32SpoolerStatus : public SpoolerStatus {
 public:
  // book: where the service's spoolers note the printer of each document they handed over.
  explicit Win32SpoolerStatus(std::shared_ptr<SpoolerJobBook> book, SpoolerBounds bounds = {})
      : book_(std::move(book)), bounds_(bounds) {}

  // Missing when the spooler does not know the name; unreachable when it does not answer.
  // Stopped when the printer is paused, offline or in an error state; not accepting jobs while it
  // is being deleted.
  PrinterStatus QueryPrinter(const std::string& name) override;
  // A document that has left the queue was printed (kCompleted): Windows keeps no printed
  // documents. It was deleted (kCancelled) when it was last seen being deleted or this program
  // deleted it; kGone for a document this service never handed over.
  SpoolJobState QueryJob(int id) override;
  // An earlier run's document, asked for on its printer: one that has left the queue was printed
  // when it had been ended whole, and is of unknown fate (kGone) otherwise, as a document cut
  // short leaves the queue unprinted. A number this run's spoolers have used is another document
  // now: kGone.
  SpoolJobState QueryEarlierJob(const EarlierDocument& document) override;
  // Deletes the document from its queue (JOB_CONTROL_DELETE).
  bool CancelJob(int id) override;

 private:
  std::shared_ptr<SpoolerJobBook> book_;
  SpoolerBounds bounds_;
  BoundedCalls calls_;
};

// The state a document's spooler status bits (JOB_INFO_1's Status) stand for.
SpoolJobState JobStateOf(unsigned long status);
// A printer's state from its status bits (PRINTER_INFO_2's Status).
PrinterStatus PrinterStatusOf(unsigned long status);

}  // namespace quillaven
