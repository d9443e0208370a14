// Text conversion with iconv, and the locale's character set from the environment.
#include "platform/posix/iconv_text_converter.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <cerrno>
#include <utility>

#include "base/sysutils.h"
#include "base/utf8.h"

namespace quillaven {
namespace {

inline constexpr char kUtf8[] = "UTF-8";
inline constexpr char kUnmappable = '?';

// An iconv descriptor, closed when it goes.
class Iconv {
 public:
  Iconv(const std::string& to, const std::string& from)
      : cd_(iconv_open(to.c_str(), from.c_str())) {}
  ~Iconv() {
    if (Valid()) iconv_close(cd_);
  }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;
  bool Valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts all of in onto out. On a character the target lacks, calls unmappable with the
  // rest of the input, which returns how many bytes to skip (0: give up). False on failure.
  template <typename Unmappable>
  bool Convert(std::string_view in, std::string& out, Unmappable unmappable) {
    char* inPtr = const_cast<char*>(in.data());
    std::size_t inLeft = in.size();
    char block[4096];
    while (inLeft > 0) {
      char* outPtr = block;
      std::size_t outLeft = sizeof block;
      const std::size_t result = iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft);
      out.append(block, static_cast<std::size_t>(outPtr - block));
      if (result != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
      if (errno != EILSEQ) return false;
      const std::size_t skip = unmappable(std::string_view(inPtr, inLeft));
      if (skip == 0) return false;
      inPtr += skip;
      inLeft -= skip;
    }
    char* outPtr = block;  // the shift state's closing bytes, for stateful sets
    std::size_t outLeft = sizeof block;
    if (iconv(cd_, nullptr, nullptr, &outPtr, &outLeft) == static_cast<std::size_t>(-1))
      return false;
    out.append(block, static_cast<std::size_t>(outPtr - block));
    return true;
  }

 private:
  iconv_t cd_;
};

bool NamesUtf8(const std::string& charset) {
  return SameText(charset, "UTF-8") || SameText(charset, "UTF8");
}

}  // namespace

std::string LocaleCharset() {
  const locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
  if (locale == static_cast<locale_t>(0)) {
    const locale_t fallback = newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(0));
    std::string charset = nl_langinfo_l(CODESET, fallback);
    freelocale(fallback);
    return charset;
  }
  std::string charset = nl_langinfo_l(CODESET, locale);
  freelocale(locale);
  return charset;
}

IconvTextConverter::IconvTextConverter(std::string charset)
    : charset_(std::move(charset)), isUtf8_(NamesUtf8(charset_)) {}

std::string IconvTextConverter::Utf8ToAnsi(std::string_view utf8) const {
  if (!IsWellFormedUtf8(utf8)) return std::string();
  if (isUtf8_) return std::string(utf8);
  Iconv iconv(charset_, kUtf8);
  std::string out;
  // The input is well-formed, so a refused character is one the target set lacks.
  const auto substitute = [&out](std::string_view rest) {
    out.push_back(kUnmappable);
    return Utf8CharLength(rest);
  };
  if (!iconv.Valid() || !iconv.Convert(utf8, out, substitute)) return std::string();
  return out;
}

std::string IconvTextConverter::AnsiToUtf8(std::string_view text) const {
  if (isUtf8_) return IsWellFormedUtf8(text) ? std::string(text) : std::string();
  Iconv iconv(kUtf8, charset_);
  std::string out;
  const auto refuse = [](std::string_view) { return std::size_t{0}; };
  if (!iconv.Valid() || !iconv.Convert(text, out, refuse)) return std::string();
  return out;
}

}  // namespace quillaven
