// PrintService over the Windows print spooler: a Win32Spooler or a Win32SpoolerStatus per thread,
// sharing the book of which printer holds each document handed over.
#pragma once

#include <memory>

#include "interfaces/print_service.h"
#include "platform/win32/spooler_bounds.h"
#include "platform/win32/spooler_job_book.h"

namespace quillaven {

class Win32PrintService : public PrintService {
 public:
  explicit Win32PrintService(SpoolerBounds bounds = {})
      : bounds_(bounds), book_(std::make_shared<SpoolerJobBook>()) {}

  std::unique_ptr<Spooler> NewSpooler() const override;
  std::unique_ptr<SpoolerStatus> NewStatus() const override;

 private:
  SpoolerBounds bounds_;
  std::shared_ptr<SpoolerJobBook> book_;
};

}  // namespace quillaven
