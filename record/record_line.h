// One line of the job record: made from what the record is told, read back into what it says.
//
// A line is "rec1", its kind and its fields, each separated by a tab, and a checksum last:
//   rec1<TAB>listed<TAB>id=...<TAB>at=...<TAB>...<TAB>sum=0a1b2c3d<LF>
// "rec1" is the format's version: a later format starts its lines otherwise, and this reader
// passes them over. A field is name=value; in a value a backslash, a tab, a line feed, a carriage
// return and any other control byte are written as \\, \t, \n, \r and \xHH, so a value holds no
// tab or line end of its own and "=" needs no escape (a field's name ends at its first "=").
// Other bytes, UTF-8 among them, stay as they are. The checksum is FNV-1a (32 bits, eight lower-
// case hex digits) of every byte before the tab in front of "sum=", so a line that a crash cut
// short or a stretch of garbage is told from a whole line. Times are milliseconds since
// 1970-01-01 UTC.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "record/record_entry.h"
#include "record/web_job_record.h"

namespace quillaven {

// The marker that starts every line of this format.
inline constexpr std::string_view kRecordLineMarker = "rec1";

class RecordLine {
 public:
  enum class Kind { Listed, CopyHanded, CopySent, Ended, Deleted, WebSent };

  // The line (with its line feed) for a job listed, as entry describes it (its id, origin, name,
  // printer, paths, data file, copies asked and listedAt).
  static std::string Listed(const RecordEntry& entry);
  // The line for one copy of job id handed to the spooler as its job spoolerJob, before the
  // copy's document is sent.
  static std::string CopyHanded(const std::string& id, std::int64_t spoolerJob, RecordTime at);
  // The line for that copy ended whole: the spooler has all of its document.
  static std::string CopySent(const std::string& id, std::int64_t spoolerJob, RecordTime at);
  // The line for the end of a press of job id (its job's own fields are the listing's).
  static std::string Ended(const std::string& id, const PressEnd& end);
  // The line for job id's files deleted.
  static std::string Deleted(const std::string& id, RecordTime at);
  // The line for a job a web page sent, written before its files: its origin, its key, its
  // ticket's path and what the page asked for.
  static std::string WebSent(const WebSending& job);

  // What a line says (without its line feed); none when it is not a whole line of this format:
  // another version's, cut short, its checksum wrong, a field missing or malformed.
  static std::optional<RecordLine> Parse(std::string_view line);

  // The line's kind, the job it is about and when it was written.
  Kind LineKind() const { return kind_; }
  const std::string& Id() const { return entry_.id; }
  RecordTime At() const { return at_; }

  // Folds this line into entry, the latest state of its job: a listing sets what the job is, a
  // copy handed after an end starts a new press, an end sets the press's outcome, a deletion marks
  // the files gone (and the job deleted when it was never pressed), a web page's sending names the
  // page's origin and key (and what the job is, until it is listed).
  void ApplyTo(RecordEntry& entry) const&;
  // The same, its texts moved into entry.
  void ApplyTo(RecordEntry& entry) &&;

 private:
  explicit RecordLine(Kind kind) : kind_(kind) {}
  static std::string CopyLine(Kind kind, const std::string& id, std::int64_t spoolerJob,
                              RecordTime at);
  template <typename Line>
  static void Fold(Line&& line, RecordEntry& entry);

  // What an end line says.
  struct End {
    JobOutcome outcome = JobOutcome::Printed;  // Printed, Failed, Cancelled or LeftWithSpooler
    std::string reason;
    std::string cause;
    int copiesAsked = 0;
    int copiesPrinted = 0;
    std::vector<std::int64_t> spoolerJobs;
    RecordTime started{};
    RecordTime ended{};
  };

  Kind kind_;
  RecordTime at_{};
  RecordEntry entry_;  // the listing's fields, and the id of every kind
  End end_;
  std::int64_t spoolerJob_ = 0;
};

}  // namespace quillaven
