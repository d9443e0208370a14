// The job record's line format: escaping, the checksum, and each kind's fields.
#include "record/record_line.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <utility>

namespace quillaven {
namespace {

inline constexpr std::string_view kHexDigits = "0123456789abcdef";
inline constexpr std::string_view kSumField = "sum=";
inline constexpr std::uint32_t kFnvOffset = 2166136261u;
inline constexpr std::uint32_t kFnvPrime = 16777619u;
// More fields than any kind has: a line with more is not one of this format.
inline constexpr std::size_t kMaxFields = 24;

inline constexpr std::array<std::pair<JobOrigin, std::string_view>, 5> kOrigins{{
    {JobOrigin::kScan, "scan"},
    {JobOrigin::kHandOff, "hand-off"},
    {JobOrigin::kWatch, "watch"},
    {JobOrigin::kAgain, "again"},
    {JobOrigin::kWeb, "web"},
}};
// The outcomes a press can end with, as written; ListedOnly and Deleted are never an end's.
inline constexpr std::array<std::pair<PressOutcome, std::string_view>, 4> kPressOutcomes{{
    {PressOutcome::kPrinted, "printed"},
    {PressOutcome::kFailed, "failed"},
    {PressOutcome::kCancelled, "cancelled"},
    {PressOutcome::kLeftWithSpooler, "left-with-spooler"},
}};
// The same outcomes as read back, as what became of the job.
inline constexpr std::array<std::pair<JobOutcome, std::string_view>, 4> kEndOutcomes{{
    {JobOutcome::Printed, "printed"},
    {JobOutcome::Failed, "failed"},
    {JobOutcome::Cancelled, "cancelled"},
    {JobOutcome::LeftWithSpooler, "left-with-spooler"},
}};
inline constexpr std::array<std::pair<RecordLine::Kind, std::string_view>, 6> kKinds{{
    {RecordLine::Kind::Listed, "listed"},
    {RecordLine::Kind::CopyHanded, "copy"},
    {RecordLine::Kind::CopySent, "sent"},
    {RecordLine::Kind::Ended, "end"},
    {RecordLine::Kind::Deleted, "deleted"},
    {RecordLine::Kind::WebSent, "web"},
}};

template <typename Value, std::size_t N>
std::string_view NameOf(const std::array<std::pair<Value, std::string_view>, N>& names,
                        Value value) {
  for (const auto& [each, name] : names)
    if (each == value) return name;
  return names.front().second;
}

template <typename Value, std::size_t N>
std::optional<Value> ValueOf(const std::array<std::pair<Value, std::string_view>, N>& names,
                             std::string_view name) {
  for (const auto& [value, each] : names)
    if (each == name) return value;
  return std::nullopt;
}

std::uint32_t Checksum(std::string_view text) {
  std::uint32_t hash = kFnvOffset;
  for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * kFnvPrime;
  return hash;
}

std::string Hex8(std::uint32_t value) {
  std::string text(8, '0');
  for (int i = 7; i >= 0; --i, value >>= 4)
    text[static_cast<std::size_t>(i)] = kHexDigits[value & 15];
  return text;
}

void AppendEscaped(std::string& out, std::string_view value) {
  for (const char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (byte < 0x20 || byte == 0x7f) {
      out += "\\x";
      out += kHexDigits[byte >> 4];
      out += kHexDigits[byte & 15];
    } else {
      out += c;
    }
  }
}

int HexValue(char c) {
  const auto at = kHexDigits.find(c);
  return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

// The value an escaped text stands for; none for an escape this format does not make.
std::optional<std::string> Unescaped(std::string_view text) {
  if (text.find('\\') == std::string_view::npos) return std::string(text);
  std::string value;
  value.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      value += text[i];
      continue;
    }
    if (++i == text.size()) return std::nullopt;
    switch (text[i]) {
      case '\\':
        value += '\\';
        break;
      case 't':
        value += '\t';
        break;
      case 'n':
        value += '\n';
        break;
      case 'r':
        value += '\r';
        break;
      case 'x': {
        const int high = i + 1 < text.size() ? HexValue(text[i + 1]) : -1;
        const int low = i + 2 < text.size() ? HexValue(text[i + 2]) : -1;
        if (high < 0 || low < 0) return std::nullopt;
        value += static_cast<char>(high * 16 + low);
        i += 2;
        break;
      }
      default:
        return std::nullopt;
    }
  }
  return value;
}

template <typename Number>
std::optional<Number> NumberOf(std::string_view text) {
  Number number{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return number;
}

std::int64_t Milliseconds(RecordTime time) { return time.time_since_epoch().count(); }

// A line under construction: the marker and kind first, the checksum last.
class LineWriter {
 public:
  explicit LineWriter(RecordLine::Kind kind) {
    text_ = kRecordLineMarker;
    text_ += '\t';
    text_ += NameOf(kKinds, kind);
  }
  LineWriter& Field(std::string_view name, std::string_view value) {
    text_ += '\t';
    text_ += name;
    text_ += '=';
    AppendEscaped(text_, value);
    return *this;
  }
  LineWriter& Number(std::string_view name, std::int64_t value) {
    return Field(name, std::to_string(value));
  }
  LineWriter& Unsigned(std::string_view name, std::uint64_t value) {
    return Field(name, std::to_string(value));
  }
  std::string Finish() {
    const std::uint32_t sum = Checksum(text_);
    text_ += '\t';
    text_ += kSumField;
    text_ += Hex8(sum);
    text_ += '\n';
    return std::move(text_);
  }

 private:
  std::string text_;
};

// The fields of a line, as name and escaped value.
class FieldList {
 public:
  // False when a field has no "=" or there are too many.
  bool Add(std::string_view field) {
    const auto equals = field.find('=');
    if (equals == std::string_view::npos || count_ == kMaxFields) return false;
    fields_[count_++] = {field.substr(0, equals), field.substr(equals + 1)};
    return true;
  }
  std::optional<std::string> Text(std::string_view name) const {
    for (std::size_t i = count_; i-- > 0;)
      if (fields_[i].first == name) return Unescaped(fields_[i].second);
    return std::nullopt;
  }
  template <typename Number>
  std::optional<Number> Count(std::string_view name) const {
    const auto text = Text(name);
    return text ? NumberOf<Number>(*text) : std::nullopt;
  }
  std::optional<RecordTime> Time(std::string_view name) const {
    const auto count = Count<std::int64_t>(name);
    return count ? std::optional(RecordTime(std::chrono::milliseconds(*count))) : std::nullopt;
  }

 private:
  std::array<std::pair<std::string_view, std::string_view>, kMaxFields> fields_{};
  std::size_t count_ = 0;
};

std::string JobNumbersText(const std::vector<std::int64_t>& numbers) {
  std::string text;
  for (const auto number : numbers) {
    if (!text.empty()) text += ',';
    text += std::to_string(number);
  }
  return text;
}

std::optional<std::vector<std::int64_t>> JobNumbersOf(std::string_view text) {
  std::vector<std::int64_t> numbers;
  while (!text.empty()) {
    const auto comma = text.find(',');
    const auto number = NumberOf<std::int64_t>(text.substr(0, comma));
    if (!number) return std::nullopt;
    numbers.push_back(*number);
    text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    if (comma != std::string_view::npos && text.empty()) return std::nullopt;
  }
  return numbers;
}

}  // namespace

std::string RecordLine::Listed(const RecordEntry& entry) {
  return LineWriter(Kind::Listed)
      .Field("id", entry.id)
      .Number("at", Milliseconds(entry.listedAt))
      .Field("from", NameOf(kOrigins, entry.origin))
      .Field("name", entry.name)
      .Field("printer", entry.printer)
      .Field("ticket", entry.ticketPath)
      .Field("data", entry.dataPath)
      .Unsigned("volume", entry.data.identity.volume)
      .Unsigned("file", entry.data.identity.file)
      .Unsigned("size", entry.data.size)
      .Number("modified", entry.data.modified)
      .Number("asked", entry.copiesAsked)
      .Finish();
}

std::string RecordLine::CopyHanded(const std::string& id, std::int64_t spoolerJob, RecordTime at) {
  return CopyLine(Kind::CopyHanded, id, spoolerJob, at);
}

std::string RecordLine::CopySent(const std::string& id, std::int64_t spoolerJob, RecordTime at) {
  return CopyLine(Kind::CopySent, id, spoolerJob, at);
}

std::string RecordLine::CopyLine(Kind kind, const std::string& id, std::int64_t spoolerJob,
                                 RecordTime at) {
  return LineWriter(kind)
      .Field("id", id)
      .Number("at", Milliseconds(at))
      .Number("job", spoolerJob)
      .Finish();
}

std::string RecordLine::Ended(const std::string& id, const PressEnd& end) {
  return LineWriter(Kind::Ended)
      .Field("id", id)
      .Number("at",
              Milliseconds(std::chrono::time_point_cast<std::chrono::milliseconds>(end.ended)))
      .Number("started",
              Milliseconds(std::chrono::time_point_cast<std::chrono::milliseconds>(end.started)))
      .Field("outcome", NameOf(kPressOutcomes, end.outcome))
      .Field("reason", end.reason)
      .Field("cause", end.cause)
      .Number("asked", end.copiesAsked)
      .Number("printed", end.copiesPrinted)
      .Field("jobs", JobNumbersText({end.spoolerJobs.begin(), end.spoolerJobs.end()}))
      .Finish();
}

std::string RecordLine::Deleted(const std::string& id, RecordTime at) {
  return LineWriter(Kind::Deleted).Field("id", id).Number("at", Milliseconds(at)).Finish();
}

std::string RecordLine::WebSent(const WebSending& job) {
  return LineWriter(Kind::WebSent)
      .Field("id", job.id)
      .Number("at", Milliseconds(job.at))
      .Field("site", job.site)
      .Field("key", job.key)
      .Field("ticket", job.ticketPath)
      .Field("name", job.name)
      .Field("printer", job.printer)
      .Number("asked", job.copies)
      .Finish();
}

std::optional<RecordLine> RecordLine::Parse(std::string_view line) {
  // The marker, the kind, and the checksum over all before the last tab.
  const auto lastTab = line.rfind('\t');
  if (lastTab == std::string_view::npos || line.substr(lastTab + 1, kSumField.size()) != kSumField)
    return std::nullopt;
  const std::string_view body = line.substr(0, lastTab);
  if (line.substr(lastTab + 1 + kSumField.size()) != Hex8(Checksum(body))) return std::nullopt;
  const auto markerEnd = body.find('\t');
  if (body.substr(0, markerEnd) != kRecordLineMarker || markerEnd == std::string_view::npos)
    return std::nullopt;
  const std::string_view rest = body.substr(markerEnd + 1);
  const auto kindEnd = rest.find('\t');
  const auto kind = ValueOf(kKinds, rest.substr(0, kindEnd));
  if (!kind || kindEnd == std::string_view::npos) return std::nullopt;
  FieldList fields;
  for (std::string_view left = rest.substr(kindEnd + 1);;) {
    const auto tab = left.find('\t');
    if (!fields.Add(left.substr(0, tab))) return std::nullopt;
    if (tab == std::string_view::npos) break;
    left = left.substr(tab + 1);
  }

  // Every kind names its job and its time.
  RecordLine parsed(*kind);
  const auto id = fields.Text("id");
  const auto at = fields.Time("at");
  if (!id || id->empty() || !at) return std::nullopt;
  parsed.entry_.id = *id;
  parsed.at_ = *at;
  switch (*kind) {
    case Kind::Listed: {
      const auto origin = ValueOf(kOrigins, fields.Text("from").value_or(""));
      const auto name = fields.Text("name"), printer = fields.Text("printer");
      const auto ticket = fields.Text("ticket"), data = fields.Text("data");
      const auto volume = fields.Count<std::uint64_t>("volume");
      const auto file = fields.Count<std::uint64_t>("file");
      const auto size = fields.Count<std::uint64_t>("size");
      const auto modified = fields.Count<std::int64_t>("modified");
      const auto asked = fields.Count<int>("asked");
      if (!origin || !name || !printer || !ticket || !data || !volume || !file || !size ||
          !modified || !asked)
        return std::nullopt;
      RecordEntry& entry = parsed.entry_;
      entry.origin = *origin;
      entry.name = *name;
      entry.printer = *printer;
      entry.ticketPath = *ticket;
      entry.dataPath = *data;
      entry.data = {{*volume, *file}, *size, *modified};
      entry.copiesAsked = *asked;
      entry.listedAt = *at;
      break;
    }
    case Kind::CopyHanded:
    case Kind::CopySent: {
      const auto job = fields.Count<std::int64_t>("job");
      if (!job) return std::nullopt;
      parsed.spoolerJob_ = *job;
      break;
    }
    case Kind::Ended: {
      const auto started = fields.Time("started");
      const auto outcome = ValueOf(kEndOutcomes, fields.Text("outcome").value_or(""));
      const auto reason = fields.Text("reason");
      // Written since the spooler's words were kept: an older end has none.
      std::string cause = fields.Text("cause").value_or("");
      const auto asked = fields.Count<int>("asked");
      const auto printed = fields.Count<int>("printed");
      const auto jobsText = fields.Text("jobs");
      const auto jobs = jobsText ? JobNumbersOf(*jobsText) : std::nullopt;
      if (!started || !outcome || !reason || !asked || !printed || !jobs) return std::nullopt;
      parsed.end_ = {*outcome, *reason, std::move(cause), *asked, *printed, *jobs, *started, *at};
      break;
    }
    case Kind::Deleted:
      break;
    case Kind::WebSent: {
      const auto site = fields.Text("site"), key = fields.Text("key");
      const auto ticket = fields.Text("ticket"), name = fields.Text("name");
      const auto printer = fields.Text("printer");
      const auto asked = fields.Count<int>("asked");
      if (!site || site->empty() || !key || !ticket || !name || !printer || !asked)
        return std::nullopt;
      RecordEntry& entry = parsed.entry_;
      entry.origin = JobOrigin::kWeb;
      entry.site = *site;
      entry.key = *key;
      entry.ticketPath = *ticket;
      entry.name = *name;
      entry.printer = *printer;
      entry.siteCopies = *asked;
      break;
    }
  }
  return parsed;
}

template <typename Line>
void RecordLine::Fold(Line&& line, RecordEntry& entry) {
  const RecordEntry& listing = line.entry_;
  const End& end = line.end_;
  const RecordTime at = line.at_;
  if (entry.id.empty()) entry.id = listing.id;
  if (at > entry.lastAt) entry.lastAt = at;
  switch (line.kind_) {
    case Kind::Listed:
      // Listed again (a later run's scan): what the job is now; what became of it stays.
      entry.origin = listing.origin;
      entry.name = std::forward<Line>(line).entry_.name;
      entry.printer = std::forward<Line>(line).entry_.printer;
      entry.ticketPath = std::forward<Line>(line).entry_.ticketPath;
      entry.dataPath = std::forward<Line>(line).entry_.dataPath;
      entry.data = listing.data;
      entry.copiesAsked = listing.copiesAsked;
      entry.listedAt = listing.listedAt;
      break;
    case Kind::CopyHanded:
      if (!entry.copiesOutstanding) {
        entry.spoolerJobs.clear();
        entry.wholeJobs.clear();
        entry.startedAt = at;
      }
      entry.copiesOutstanding = true;
      entry.spoolerJobs.push_back(line.spoolerJob_);
      break;
    case Kind::CopySent:
      if (std::find(entry.spoolerJobs.begin(), entry.spoolerJobs.end(), line.spoolerJob_) !=
          entry.spoolerJobs.end())
        entry.wholeJobs.push_back(line.spoolerJob_);
      break;
    case Kind::Ended:
      entry.outcome = end.outcome;
      entry.reason = std::forward<Line>(line).end_.reason;
      entry.cause = std::forward<Line>(line).end_.cause;
      entry.copiesAsked = end.copiesAsked;
      entry.copiesPrinted = end.copiesPrinted;
      entry.spoolerJobs = std::forward<Line>(line).end_.spoolerJobs;
      // A copy of the end is whole as its own line said, whatever the end: a start that follows
      // a press which left copies with the spooler still asks about them.
      std::erase_if(entry.wholeJobs, [&entry](std::int64_t job) {
        return std::find(entry.spoolerJobs.begin(), entry.spoolerJobs.end(), job) ==
               entry.spoolerJobs.end();
      });
      entry.startedAt = end.started;
      entry.endedAt = end.ended;
      entry.copiesOutstanding = false;
      break;
    case Kind::Deleted:
      entry.filesDeleted = true;
      entry.deletedAt = at;
      if (entry.outcome == JobOutcome::ListedOnly) entry.outcome = JobOutcome::Deleted;
      break;
    case Kind::WebSent:
      // What the page sent stands for the job until it is listed; its origin and key stay.
      entry.origin = JobOrigin::kWeb;
      entry.site = std::forward<Line>(line).entry_.site;
      entry.key = std::forward<Line>(line).entry_.key;
      entry.siteCopies = listing.siteCopies;
      entry.siteName = listing.name;
      if (!entry.EverListed()) {
        entry.name = std::forward<Line>(line).entry_.name;
        entry.printer = std::forward<Line>(line).entry_.printer;
        entry.ticketPath = std::forward<Line>(line).entry_.ticketPath;
        entry.copiesAsked = listing.siteCopies;
      }
      break;
  }
}

void RecordLine::ApplyTo(RecordEntry& entry) const& { Fold(*this, entry); }

void RecordLine::ApplyTo(RecordEntry& entry) && { Fold(std::move(*this), entry); }

}  // namespace quillaven
