// WebClientScript: the script's bytes from the header the build makes of web/quillaven.js.
#include "endpoint/web_client_script.h"

#include "endpoint/web_client_script_bytes.h"

namespace quillaven {

std::string_view WebClientScript::Text() {
  return {reinterpret_cast<const char*>(kWebClientScriptBytes), kWebClientScriptBytesSize};
}

}  // namespace quillaven
