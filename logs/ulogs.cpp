// LogList: one process-wide registry of (name, sink) entries in registration order.
#include "logs/ulogs.h"

#include <vector>

#include "base/sysutils.h"

namespace quillaven {
namespace {

struct LogEntry {
  std::string name;
  TLog* sink;
};

// Never destroyed, so panels torn down at exit still reach the run log with their last lines.
std::vector<LogEntry>& LogList() {
  static auto* list = new std::vector<LogEntry>;
  return *list;
}

int Append(TLog* sink, const std::string& name) {
  LogList().push_back({name, sink});
  return static_cast<int>(LogList().size()) - 1;
}

int IndexOfName(const std::string& name) {
  const auto& list = LogList();
  for (std::size_t i = 0; i < list.size(); ++i)
    if (SameText(list[i].name, name)) return static_cast<int>(i);
  return -1;
}

}  // namespace

void ToLog(std::uint8_t channel, const std::string& message) {
  const std::size_t count = LogList().size();
  for (std::size_t i = 0; i < count; ++i) LogList()[i].sink->toLog(channel, message);
}

int SetLog(TLog* sink) { return Append(sink, std::string()); }

int SetNamedLog(TLog* sink, const std::string& name) {
  return IndexOfName(name) >= 0 ? -1 : Append(sink, name);
}

int ReSetNamedLog(const std::string& name) {
  const int index = IndexOfName(name);
  if (index >= 0) LogList().erase(LogList().begin() + index);
  return index;
}

}  // namespace quillaven
