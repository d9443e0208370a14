// The spooler objects each printing thread works through.
#include "platform/win32/print_service_win32.h"

#include "platform/win32/spooler_status_win32.h"
#include "platform/win32/spooler_win32.h"

namespace quillaven {

std::unique_ptr<Spooler> Win32PrintService::NewSpooler() const {
  return std::make_unique<Win32Spooler>(bounds_, book_);
}

std::unique_ptr<SpoolerStatus> Win32PrintService::NewStatus() const {
  return std::make_unique<Win32SpoolerStatus>(book_, bounds_);
}

}  // namespace quillaven
