// TextConverter over iconv, into the character set of the user's locale or a named one.
#pragma once

#include <string>
#include <string_view>

#include "interfaces/text_converter.h"

namespace quillaven {

// The character set of the locale the environment chooses (LC_ALL, LC_CTYPE, LANG), as iconv
// names it; the C locale's set when the environment names no usable locale.
std::string LocaleCharset();

class IconvTextConverter : public TextConverter {
 public:
  explicit IconvTextConverter(std::string charset = LocaleCharset());

  // utf8 in the converter's set, "?" for each character the set lacks; empty when utf8 is not
  // well-formed or the set is unknown to iconv.
  std::string Utf8ToAnsi(std::string_view utf8) const override;
  // text of the converter's set as UTF-8; empty when text is not valid in the set or the set is
  // unknown to iconv.
  std::string AnsiToUtf8(std::string_view text) const;

  const std::string& Charset() const { return charset_; }

 private:
  std::string charset_;
  bool isUtf8_;
};

}  // namespace quillaven
