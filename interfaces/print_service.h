// Where the threads that print get their own connections to the print spooler.
#pragma once

#include <memory>

#include "interfaces/spooler.h"
#include "interfaces/spooler_status.h"

namespace quillaven {

// Each object it makes belongs to the thread that uses it; making them is safe from any thread.
class PrintService {
 public:
  virtual ~PrintService() = default;
  virtual std::unique_ptr<Spooler> NewSpooler() const = 0;
  virtual std::unique_ptr<SpoolerStatus> NewStatus() const = 0;
};

}  // namespace quillaven
