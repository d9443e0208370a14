// UTF-8 to UTF-16 to the code page, with MultiByteToWideChar and WideCharToMultiByte.
#include "platform/win32/ansi_text_converter.h"

#include <windows.h>

#include <algorithm>

#include "base/utf8.h"

namespace quillaven {
namespace {

// The lead byte of a four-byte sequence: a character outside the Basic Multilingual Plane.
bool StartsFourByteSequence(char byte) { return static_cast<unsigned char>(byte) >= 0xF0; }

// utf8, well-formed and within the Basic Multilingual Plane, in UTF-16.
std::wstring Utf16Of(std::string_view utf8) {
  const int size = static_cast<int>(utf8.size());
  const int units = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(units > 0 ? units : 0), L'\0');
  if (units > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), units);
  return wide;
}

}  // namespace

std::string AnsiTextConverter::Utf8ToAnsi(std::string_view utf8) const {
  // The rules of well-formedness are the program's own, the same on every system. The decoder
  // takes sequences of one to three bytes only: a four-byte one empties the text as a whole.
  if (utf8.empty() || !IsWellFormedUtf8(utf8)) return std::string();
  if (std::any_of(utf8.begin(), utf8.end(), StartsFourByteSequence)) return std::string();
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
