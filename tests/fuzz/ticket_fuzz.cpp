// Any bytes as a job ticket: the four values follow the line and lookup rules, copies is the
// conversion of its text, and the name rules never crash.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/sysutils.h"
#include "base/utf8.h"
#include "jobs/job_ticket.h"

namespace {

// The value of key by the ticket's rules, found the plain way: the first line whose text before
// its first "=" equals key without regard to letter case.
std::string Expected(const quillaven::StringList& lines, std::string_view key) {
  for (std::size_t i = 0; i < lines.Count(); ++i) {
    const std::string& line = lines[i];
    const auto equals = line.find('=');
    if (equals != std::string::npos && quillaven::SameText(line.substr(0, equals), key))
      return line.substr(equals + 1);
  }
  return std::string();
}

void Check(bool condition) {
  if (!condition) std::abort();
}

// A converter that passes well-formed UTF-8 through, as in a UTF-8 locale.
class Utf8Passthrough : public quillaven::TextConverter {
 public:
  std::string Utf8ToAnsi(std::string_view utf8) const override {
    return quillaven::IsWellFormedUtf8(utf8) ? std::string(utf8) : std::string();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const quillaven::JobTicket ticket(bytes);
  const auto& lines = ticket.Params();
  Check(ticket.Name() == Expected(lines, "name"));
  Check(ticket.File() == Expected(lines, "file"));
  Check(ticket.Printer() == Expected(lines, "printer"));
  Check(ticket.CopiesText() == Expected(lines, "copies"));
  Check(ticket.Copies() == quillaven::StrToIntDef(ticket.CopiesText(), 1));
  // Nothing after the first NUL is read, and no value holds a line break.
  for (const std::string* value : {&ticket.Name(), &ticket.File(), &ticket.Printer()})
    Check(value->find_first_of(std::string("\r\n\0", 3)) == std::string::npos);
  // The converted name is the name and three blanks, or nothing when the name is malformed.
  const std::string converted = quillaven::ConvertedJobName(ticket.Name(), Utf8Passthrough());
  Check(converted.empty() ? !quillaven::IsWellFormedUtf8(ticket.Name())
                          : converted == ticket.Name() + "   ");
  return 0;
}
