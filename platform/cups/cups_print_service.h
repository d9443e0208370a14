// PrintService over the CUPS scheduler: a CupsSpooler or a CupsSpoolerStatus per thread.
#pragma once

#include <string>

#include "interfaces/print_service.h"

namespace quillaven {

class CupsPrintService : public PrintService {
 public:
  // server: the scheduler's socket path or host[:port]; empty: the one the CUPS library picks
  // on the thread that uses each object.
  explicit CupsPrintService(std::string server = std::string());

  std::unique_ptr<Spooler> NewSpooler() const override;
  std::unique_ptr<SpoolerStatus> NewStatus() const override;

 private:
  std::string server_;
};

}  // namespace quillaven
