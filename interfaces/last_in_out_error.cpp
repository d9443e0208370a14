// On Linux the C library's error codes are the system's, and its texts the system's words.
#include "interfaces/last_in_out_error.h"

#include <cstring>

namespace quillaven {

EInOutError LastInOutError(int libraryCode) {
  return EInOutError(libraryCode, std::strerror(libraryCode));
}

}  // namespace quillaven
