// Any bytes as a settings file or ticket: the line rules hold and nothing crashes.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/string_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  quillaven::StringList list;
  list.SetText(bytes);
  const std::string text = list.Text();
  // Saving and loading again gives the same lines.
  quillaven::StringList again;
  again.SetText(text);
  if (again.Text() != text) std::abort();
  for (std::size_t i = 0; i < list.Count(); ++i)
    if (list[i].find_first_of(std::string("\r\n\0", 3)) != std::string::npos) std::abort();
  list.Value("MiniToExit");
  list.SetValue("MiniToExit", "true");
  return 0;
}
