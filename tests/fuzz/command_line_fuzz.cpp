// Any bytes as a command line: the text is always a tail of it, and nothing crashes.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/forwarding_start.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string line(reinterpret_cast<const char*>(data), size);
  const std::string text = quillaven::CommandLineText(line);
  if (text.size() > line.size() || line.compare(line.size() - text.size(), text.size(), text) != 0)
    std::abort();
  return 0;
}
