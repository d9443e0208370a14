// UTF-8 to UTF-16 to the code page, with MultiByteToWideChar and WideCharToMultiByte.
#include "platform/win32/ansi_text_converter.h"

#include <windows.h>

#include "base/utf8.h"

namespace quillaven {
namespace {

// Stands for a character outside the Basic Multilingual Plane, which no ANSI code page but
// UTF-8 holds: one character the code page lacks, where its two UTF-16 halves would be two.
inline constexpr wchar_t kLacking = 0xFFFD;

bool IsHighSurrogate(wchar_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

// utf8, well-formed, in UTF-16 with each supplementary character as kLacking.
std::wstring Utf16Of(std::string_view utf8) {
  const int size = static_cast<int>(utf8.size());
  const int units = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(units > 0 ? units : 0), L'\0');
  if (units > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), units);
  std::wstring bmp;
  for (std::size_t i = 0; i < wide.size(); ++i) {
    bmp.push_back(IsHighSurrogate(wide[i]) ? kLacking : wide[i]);
    if (IsHighSurrogate(wide[i])) ++i;
  }
  return bmp;
}

}  // namespace

std::string AnsiTextConverter::Utf8ToAnsi(std::string_view utf8) const {
  // The rules of well-formedness are the program's own, the same on every system.
  if (utf8.empty() || !IsWellFormedUtf8(utf8)) return std::string();
  const UINT codePage = codePage_ == CP_ACP ? GetACP() : codePage_;
  if (codePage == CP_UTF8) return std::string(utf8);
  const std::wstring wide = Utf16Of(utf8);
  const int units = static_cast<int>(wide.size());
  // No "best fit": a character the code page lacks is its default character, never a look-alike.
  const int bytes = WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide.data(), units, nullptr,
                                        0, nullptr, nullptr);
  std::string ansi(static_cast<std::size_t>(bytes > 0 ? bytes : 0), '\0');
  if (bytes > 0)
    WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide.data(), units, ansi.data(), bytes,
                        nullptr, nullptr);
  return ansi;
}

}  // namespace quillaven
