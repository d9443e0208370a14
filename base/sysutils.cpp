// Text comparisons and the integer, float and truth-value conversions of the class library.
#include "base/sysutils.h"

#include <cstdlib>
#include <string>

namespace quillaven {
namespace {

// Compares and converts text by scanning bytes, folding only ASCII letters and accepting only
// ASCII digits. StrToBoolDef tries TryStrToFloat first and compares words through SameText only
// when that fails. Text that does not parse yields false or the caller's fallback.
char Fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexDigit(char c) {
  if (IsDigit(c)) return c - '0';
  const char f = Fold(c);
  return (f >= 'a' && f <= 'f') ? f - 'a' + 10 : -1;
}

// Number of digits at the front of text.
std::size_t Digits(std::string_view text) {
  std::size_t n = 0;
  while (n < text.size() && IsDigit(text[n])) ++n;
  return n;
}

// A decimal number with optional fraction and exponent, blanks allowed around it.
bool TryStrToFloat(std::string_view text, double& value) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  const std::size_t start = i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  const std::size_t whole = Digits(text.substr(i));
  i += whole;
  std::size_t fraction = 0;
  if (i < text.size() && text[i] == '.') {
    // Digits are needed on only one side of the point: "5." and ".5" pass, while a lone "." fails
    // the count below.
    fraction = Digits(text.substr(i + 1));
    i += 1 + fraction;
  }
  if (whole + fraction == 0) return false;
  if (i < text.size() && Fold(text[i]) == 'e') {
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    const std::size_t exponent = Digits(text.substr(j));
    if (exponent == 0) return false;
    i = j + exponent;
  }
  // strtod needs a terminating NUL, which a string_view does not promise, so the checked part is
  // copied.
  const std::string number(text.substr(start, i - start));
  while (i < text.size() && text[i] == ' ') ++i;
  if (i != text.size()) return false;
  value = std::strtod(number.c_str(), nullptr);
  return true;
}

}  // namespace

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Fold(a[i]) != Fold(b[i])) return false;
  return true;
}

std::int32_t StrToIntDef(std::string_view text, std::int32_t fallback) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  bool hex = false;
  if (i < text.size() && (text[i] == '$' || Fold(text[i]) == 'x')) {
    hex = true;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && Fold(text[i + 1]) == 'x') {
    hex = true;
    i += 2;
  }
  // Catches empty text, a lone sign and a prefix without digits, such as "0x", which would
  // otherwise count as zero.
  if (i == text.size()) return fallback;
  std::uint64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    const int digit = hex ? HexDigit(text[i]) : (IsDigit(text[i]) ? text[i] - '0' : -1);
    if (digit < 0) return fallback;
    magnitude = magnitude * (hex ? 16 : 10) + digit;
    // Testing after each digit keeps magnitude within 32 bits before the next multiplication, so
    // the 64-bit arithmetic cannot overflow however long the text is.
    if (magnitude > 0xFFFFFFFFull) return fallback;
  }
  // "$FFFFFFFF" gives -1 and "-$10" gives -16; the negation is done unsigned, where wrapping is
  // defined.
  if (hex)  // hexadecimal wraps to 32 bits, as the library's own conversion does
    return static_cast<std::int32_t>(negative ? 0u - static_cast<std::uint32_t>(magnitude)
                                              : static_cast<std::uint32_t>(magnitude));
  // The sign is applied in 64 bits so that "-2147483648" is accepted, while "2147483648" gives
  // fallback.
  const std::int64_t signedValue =
      negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
  if (signedValue < INT32_MIN || signedValue > INT32_MAX) return fallback;
  return static_cast<std::int32_t>(signedValue);
}

bool StrToBoolDef(std::string_view text, bool fallback) {
  if (double number; TryStrToFloat(text, number)) return number != 0;
  if (SameText(text, "True")) return true;
  if (SameText(text, "False")) return false;
  return fallback;
}

}  // namespace quillaven
