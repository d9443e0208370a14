// The job record's line format: every field read back as written, awkward text included, and every
// line that is not whole passed over.
#include "record/record_line.h"
#include "press_end_of.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillaven {
namespace {

RecordTime At(std::int64_t milliseconds) {
  return RecordTime(std::chrono::milliseconds(milliseconds));
}

RecordEntry Entry(const std::string& text) {
  RecordEntry entry;
  entry.id = "id-" + text;
  entry.origin = JobOrigin::kWatch;
  entry.name = text;
  entry.printer = text + " printer";
  entry.ticketPath = "/jobs/" + text + ".job";
  entry.dataPath = "/jobs/" + text + ".prn";
  entry.data = {{18446744073709551615u, 42}, 1234567890123u, -5};
  entry.copiesAsked = 3;
  entry.listedAt = At(1798940000123);
  return entry;
}

// The line without its line feed, as a reader sees it.
std::string_view Body(const std::string& line) {
  return std::string_view(line).substr(0, line.size() - 1);
}

RecordEntry Folded(const std::vector<std::string>& lines) {
  RecordEntry entry;
  for (const auto& line : lines) {
    const auto parsed = RecordLine::Parse(Body(line));
    EXPECT_TRUE(parsed) << line;
    if (parsed) parsed->ApplyTo(entry);
  }
  return entry;
}

inline const std::vector<std::string> kAwkwardTexts = {
    "",
    "plain",
    "tab\there",
    "line\nfeed and\r\nreturn",
    "back\\slash \\t not a tab \\n \\x41",
    "name=value=more",
    "Этикетка №4711 — 日本語 ✓ \xF0\x9F\x96\xA8",
    std::string("nul\0and\x01\x1f\x7f bytes", sizeof("nul\0and\x01\x1f\x7f bytes") - 1),
    "trailing backslash\\",
    "sum=00000000\tsum=ffffffff",
    "rec1\tlisted\tid=x",
};

TEST(RecordLineTest, AListingReadsBackWithEveryFieldWhateverItsText) {
  for (const auto& text : kAwkwardTexts) {
    const RecordEntry written = Entry(text);
    const std::string line = RecordLine::Listed(written);
    ASSERT_EQ(line.back(), '\n');
    // One line: nothing of the text ends it early.
    EXPECT_EQ(line.find('\n'), line.size() - 1) << text;
    const RecordEntry read = Folded({line});
    EXPECT_EQ(read.id, written.id);
    EXPECT_EQ(read.origin, written.origin);
    EXPECT_EQ(read.name, written.name);
    EXPECT_EQ(read.printer, written.printer);
    EXPECT_EQ(read.ticketPath, written.ticketPath);
    EXPECT_EQ(read.dataPath, written.dataPath);
    EXPECT_EQ(read.data, written.data);
    EXPECT_EQ(read.copiesAsked, 3);
    EXPECT_EQ(read.listedAt, written.listedAt);
    EXPECT_EQ(read.lastAt, written.listedAt);
    EXPECT_EQ(read.outcome, JobOutcome::ListedOnly);
  }
}

TEST(RecordLineTest, EveryOriginAndOutcomeReadsBack) {
  for (const auto origin : {JobOrigin::kScan, JobOrigin::kHandOff, JobOrigin::kWatch}) {
    RecordEntry entry = Entry("a");
    entry.origin = origin;
    EXPECT_EQ(Folded({RecordLine::Listed(entry)}).origin, origin);
  }
  const std::pair<PressOutcome, JobOutcome> outcomes[] = {
      {PressOutcome::kPrinted, JobOutcome::Printed},
      {PressOutcome::kFailed, JobOutcome::Failed},
      {PressOutcome::kCancelled, JobOutcome::Cancelled},
      {PressOutcome::kLeftWithSpooler, JobOutcome::LeftWithSpooler},
  };
  for (const auto& [told, outcome] : outcomes) {
    const PressEnd end = testing::PressEndOf(told, "Error: StartDocPrinter()\tand\nmore", 3, 2,
                                             {7, 8}, At(10), At(20));
    const RecordEntry read =
        Folded({RecordLine::Listed(Entry("a")), RecordLine::Ended("id-a", end)});
    EXPECT_EQ(read.outcome, outcome);
    EXPECT_EQ(read.reason, end.reason);
    EXPECT_EQ(read.copiesAsked, 3);
    EXPECT_EQ(read.copiesPrinted, 2);
    EXPECT_EQ(read.spoolerJobs, (std::vector<std::int64_t>{7, 8}));
    EXPECT_EQ(read.startedAt, At(10));
    EXPECT_EQ(read.endedAt, At(20));
    EXPECT_FALSE(read.copiesOutstanding);
  }
}

TEST(RecordLineTest, LinesThatAreNotWholeArePassedOver) {
  const std::string whole(Body(RecordLine::Listed(Entry("label"))));
  std::string flipped = whole;
  flipped[whole.find("label")] = 'L';
  std::string otherVersion = whole;
  otherVersion[3] = '2';
  const struct {
    const char* what;
    std::string line;
  } cases[] = {
      {"empty", ""},
      {"cut short", whole.substr(0, whole.size() / 2)},
      {"cut in its checksum", whole.substr(0, whole.size() - 3)},
      {"a byte changed", flipped},
      {"another version's", otherVersion},
      {"garbage", std::string("\0\0\0\xff\xfe garbage\t=\t", 16)},
      {"a carriage return at its end", whole + "\r"},
      {"two lines run together", whole + whole},
  };
  for (const auto& each : cases) EXPECT_FALSE(RecordLine::Parse(each.line)) << each.what;
  EXPECT_TRUE(RecordLine::Parse(whole));
}

// A line whose checksum holds but that this format cannot have written: an escape it never makes,
// a number that is none, a field without a name's "=", a kind it does not know.
TEST(RecordLineTest, AWellSummedLineOfMalformedFieldsIsPassedOver) {
  const auto summed = [](std::string body) {
    std::uint32_t hash = 2166136261u;
    for (const char c : body) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    char sum[9];
    std::snprintf(sum, sizeof sum, "%08x", hash);
    return body + "\tsum=" + sum;
  };
  ASSERT_TRUE(RecordLine::Parse(summed("rec1\tdeleted\tid=a\tat=5")));
  for (const char* body :
       {"rec1\tdeleted\tid=a\\q\tat=5", "rec1\tdeleted\tid=a\tat=5x", "rec1\tdeleted\tid=a\tat",
        "rec1\tdeleted\tat=5", "rec1\tdeleted\tid=\tat=5", "rec1\tpurged\tid=a\tat=5",
        "rec1\tcopy\tid=a\tat=5\tjob=",
        "rec1\tend\tid=a\tat=5\tstarted=1\toutcome=printed\treason=\tasked=1"
        "\tprinted=1\tjobs=1,,2",
        "rec1\tdeleted\tid=a\\x4\tat=5"})
    EXPECT_FALSE(RecordLine::Parse(summed(body))) << body;
}

TEST(RecordLineTest, FoldingKeepsTheLatestStateOfEachPress) {
  RecordEntry first = Entry("a");
  first.listedAt = At(50);
  const std::string listed = RecordLine::Listed(first);
  const PressEnd failed = testing::PressEndOf(PressOutcome::kFailed, "Error: OpenPrinter()", 3, 0,
                                              {}, At(100), At(110));
  const PressEnd printed =
      testing::PressEndOf(PressOutcome::kPrinted, "", 2, 2, {9, 10}, At(200), At(230));

  // Copies handed and no end: they are the spooler's to tell about.
  RecordEntry entry = Folded({listed, RecordLine::CopyHanded("id-a", 5, At(101)),
                              RecordLine::CopyHanded("id-a", 6, At(102))});
  EXPECT_TRUE(entry.copiesOutstanding);
  EXPECT_EQ(entry.spoolerJobs, (std::vector<std::int64_t>{5, 6}));
  EXPECT_EQ(entry.startedAt, At(101));
  EXPECT_EQ(entry.outcome, JobOutcome::ListedOnly);

  // A press's end, then another press: the last one's copies and outcome.
  entry = Folded({listed, RecordLine::CopyHanded("id-a", 5, At(101)),
                  RecordLine::Ended("id-a", failed), RecordLine::CopyHanded("id-a", 9, At(201))});
  EXPECT_EQ(entry.outcome, JobOutcome::Failed);
  EXPECT_EQ(entry.reason, "Error: OpenPrinter()");
  EXPECT_TRUE(entry.copiesOutstanding);
  EXPECT_EQ(entry.spoolerJobs, (std::vector<std::int64_t>{9}));
  entry =
      Folded({listed, RecordLine::Ended("id-a", failed), RecordLine::CopyHanded("id-a", 9, At(201)),
              RecordLine::CopyHanded("id-a", 10, At(202)), RecordLine::Ended("id-a", printed)});
  EXPECT_EQ(entry.outcome, JobOutcome::Printed);
  EXPECT_EQ(entry.reason, "");
  EXPECT_EQ(entry.copiesAsked, 2);
  EXPECT_EQ(entry.copiesPrinted, 2);
  EXPECT_FALSE(entry.copiesOutstanding);
  EXPECT_EQ(entry.lastAt, At(230));

  // Deleted after printing stays printed, its files gone; deleted unpressed is deleted.
  entry =
      Folded({listed, RecordLine::Ended("id-a", printed), RecordLine::Deleted("id-a", At(300))});
  EXPECT_EQ(entry.outcome, JobOutcome::Printed);
  EXPECT_TRUE(entry.filesDeleted);
  EXPECT_EQ(entry.deletedAt, At(300));
  entry = Folded({listed, RecordLine::Deleted("id-a", At(300))});
  EXPECT_EQ(entry.outcome, JobOutcome::Deleted);

  // Listed again by a later run: what it is now, what became of it kept.
  RecordEntry again = Entry("a");
  again.origin = JobOrigin::kScan;
  again.listedAt = At(400);
  entry = Folded({listed, RecordLine::Ended("id-a", printed), RecordLine::Listed(again)});
  EXPECT_EQ(entry.outcome, JobOutcome::Printed);
  EXPECT_EQ(entry.origin, JobOrigin::kScan);
  EXPECT_EQ(entry.listedAt, At(400));
}

}  // namespace
}  // namespace quillaven
