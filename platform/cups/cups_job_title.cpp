// Making a job name acceptable to CUPS without losing more of it than needed.
#include "platform/cups/cups_job_title.h"

#include "base/utf8.h"

namespace quillaven {
namespace {

bool IsControl(std::string_view character) {
  const auto first = static_cast<unsigned char>(character[0]);
  if (character.size() == 1) return first < 0x20 || first == 0x7F;
  // U+0080 to U+009F, encoded C2 80 to C2 9F.
  return character.size() == 2 && first == 0xC2 && static_cast<unsigned char>(character[1]) < 0xA0;
}

}  // namespace

std::string CupsJobTitle(std::string_view utf8) {
  if (!IsWellFormedUtf8(utf8)) return std::string();
  std::string title;
  while (!utf8.empty()) {
    const std::size_t length = Utf8CharLength(utf8);
    const std::string_view character = utf8.substr(0, length);
    const std::size_t added = IsControl(character) ? 1 : length;
    if (title.size() + added > kMaxCupsJobTitle) break;
    if (IsControl(character))
      title.push_back(' ');
    else
      title.append(character);
    utf8.remove_prefix(length);
  }
  return title;
}

}  // namespace quillaven
