// Reading what is left of a held file, block by block.
#include "interfaces/held_file.h"

namespace quillaven {

bool HeldFile::ReadToEnd(std::string& text) {
  char block[65536];
  for (;;) {
    const std::int64_t got = Read(block, sizeof block);
    if (got == 0) return true;
    if (got < 0) return false;
    text.append(block, static_cast<std::size_t>(got));
  }
}

}  // namespace quillaven
