// JobListLock: created when first used, before any window exists, and never destroyed.
#include "intake/globaldef.h"

namespace quillaven {

std::recursive_mutex& JobListLock() {
  static auto* lock = new std::recursive_mutex;
  return *lock;
}

}  // namespace quillaven
