// WebClientScript: the client web pages import (web/quillaven.js), carried in the program as the
// build found it, so both programs serve the same bytes with no file to install.
#pragma once

#include <string_view>

namespace quillaven {

class WebClientScript {
 public:
  // The script's bytes, whole.
  static std::string_view Text();
};

// The script's content type, as GET /v1/quillaven.js answers it.
inline constexpr char kWebClientScriptType[] = "text/javascript";

}  // namespace quillaven
