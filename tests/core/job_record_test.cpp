// The job record's store: what it appends is read back by the next run, lines cut short or
// garbage hide nothing around them, jobs past their days go at the start, and 100,000 are read.
#include "record/job_record.h"
#include "press_end_of.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "interfaces/exception.h"
#include "record/record_line.h"
#include "system_services.h"
#include "test_folder.h"

namespace quillaven {
namespace {

using namespace std::chrono_literals;
using testing::ReadBytes;
using testing::TestFolder;
using testing::WriteBytes;

inline constexpr RecordTime kNow{std::chrono::milliseconds(1798940000000)};

RecordEntry Listing(const std::string& id, RecordTime at, std::uint64_t file = 1) {
  RecordEntry entry;
  entry.id = id;
  entry.origin = JobOrigin::kHandOff;
  entry.name = "label " + id;
  entry.printer = "cap";
  entry.ticketPath = "/q/jobs/" + id + ".job";
  entry.dataPath = "/q/jobs/" + id + ".prn";
  entry.data = {{7, file}, 100, 1234};
  entry.copiesAsked = 1;
  entry.listedAt = at;
  return entry;
}

PressEnd Printed(RecordTime at) {
  return testing::PressEndOf(PressOutcome::kPrinted, "", 1, 1, {3}, at - 1s, at);
}

// An appender that writes only the first half of a line and fails, as a full disk would.
class HalfWritingAppender : public SyncedFileAppender {
 public:
  void AppendSynced(const std::string& path, const std::string& text) const override {
    if (!failing) return testing::SystemSyncedFileAppender().AppendSynced(path, text);
    testing::SystemSyncedFileAppender().AppendSynced(path, text.substr(0, text.size() / 2));
    throw EInOutError(28, "No space left on device");
  }
  bool failing = false;
};

class JobRecordTest : public ::testing::Test {
 protected:
  // The record as the next run reads it.
  std::unique_ptr<JobRecord> Reopened(int keepDays = kDefaultKeepHistoryDays,
                                      RecordTime now = kNow) {
    auto record = std::make_unique<JobRecord>(path_, testing::SystemSyncedFileAppender(),
                                              testing::SystemFileReplacer());
    record->Open(now, keepDays);
    return record;
  }
  std::vector<std::string> Ids(const std::unique_ptr<JobRecord>& record) { return Ids(*record); }
  std::vector<std::string> Ids(const JobRecord& record) {
    std::vector<std::string> ids;
    for (const auto& entry : record.Entries()) ids.push_back(entry.id);
    return ids;
  }

  TestFolder folder_;
  const std::string path_ = RecordPathIn(folder_.Path());
};

TEST_F(JobRecordTest, LivesBesideTheSettingsInTheProgramsFolder) {
  EXPECT_EQ(path_, folder_.Path() + "history.rec");
}

TEST_F(JobRecordTest, AMissingFileIsAnEmptyRecordAndTheFirstLineMakesIt) {
  const auto record = Reopened();
  EXPECT_TRUE(record->Entries().empty());
  record->Listed(Listing("a", kNow));
  EXPECT_EQ(ReadBytes(path_), RecordLine::Listed(Listing("a", kNow)));
}

TEST_F(JobRecordTest, EveryLineIsOnDiskWhenTheCallReturnsAndTheNextRunFoldsThem) {
  {
    const auto record = Reopened();
    record->Listed(Listing("a", kNow - 10s));
    record->CopyHanded("a", 41, kNow - 9s);
    record->CopySent("a", 41, kNow - 9s);
    PressEnd failed =
        testing::PressEndOf(PressOutcome::kFailed, "Printing failed: see the run log.", 2, 1, {41},
                            kNow - 9s, kNow - 8s);
    failed.cause = "Error: EndDocPrinter()";
    record->Ended("a", failed);
    record->Listed(Listing("b", kNow - 7s, 2));
    record->CopyHanded("b", 42, kNow - 6s);
    record->CopySent("b", 42, kNow - 6s);
    record->CopyHanded("b", 43, kNow - 6s);
    record->CopySent("b", 44, kNow - 6s);  // no copy of b: passed over
    record->Listed(Listing("c", kNow - 5s, 3));
    record->Deleted("c", kNow - 4s);
    // Each call's line is in the file as it returns, read by another reader at once.
    EXPECT_EQ(Ids(Reopened()), (std::vector<std::string>{"a", "b", "c"}));
  }
  const auto record = Reopened();
  const auto a = record->Find("a");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->outcome, JobOutcome::Failed);
  EXPECT_EQ(a->reason, "Printing failed: see the run log.");
  EXPECT_EQ(a->cause, "Error: EndDocPrinter()");
  EXPECT_EQ(a->copiesAsked, 2);
  EXPECT_EQ(a->copiesPrinted, 1);
  EXPECT_EQ(a->spoolerJobs, (std::vector<std::int64_t>{41}));
  EXPECT_EQ(a->wholeJobs, (std::vector<std::int64_t>{41})) << "through the end";
  EXPECT_EQ(a->origin, JobOrigin::kHandOff);
  EXPECT_EQ(a->name, "label a");
  EXPECT_EQ(a->endedAt, kNow - 8s);
  const auto b = record->Find("b");
  ASSERT_TRUE(b);
  EXPECT_TRUE(b->copiesOutstanding);
  EXPECT_EQ(b->spoolerJobs, (std::vector<std::int64_t>{42, 43}));
  EXPECT_EQ(b->wholeJobs, (std::vector<std::int64_t>{42})) << "43 was being sent";
  EXPECT_EQ(record->Find("c")->outcome, JobOutcome::Deleted);
  EXPECT_FALSE(record->Find("d"));
}

TEST_F(JobRecordTest, TheSameFileIsTheSameJobAndANewFileOfTheSameNameANewOne) {
  const auto record = Reopened();
  record->Listed(Listing("a", kNow));
  record->Ended("a", Printed(kNow + 1s));
  RecordEntry sameName = Listing("b", kNow + 2s, 2);
  sameName.name = "label a";
  sameName.dataPath = "/q/jobs/a.prn";
  record->Listed(sameName);
  const auto read = Reopened();
  EXPECT_EQ(read->SameFile({{7, 1}, 100, 1234})->id, "a");
  EXPECT_EQ(read->SameFile({{7, 1}, 100, 1234})->outcome, JobOutcome::Printed);
  EXPECT_EQ(read->SameFile({{7, 2}, 100, 1234})->id, "b");
  // Grown or touched since: another file.
  EXPECT_FALSE(read->SameFile({{7, 1}, 101, 1234}));
  EXPECT_FALSE(read->SameFile({{7, 1}, 100, 1235}));
}

TEST_F(JobRecordTest, ALastLineCutShortIsSkippedAndTheNextLineStartsOnItsOwn) {
  {
    const auto record = Reopened();
    record->Listed(Listing("a", kNow));
    record->Ended("a", Printed(kNow + 1s));
  }
  const std::string torn = RecordLine::Listed(Listing("b", kNow + 2s));
  WriteBytes(path_, ReadBytes(path_) + torn.substr(0, torn.size() - 20));
  {
    const auto record = Reopened();
    EXPECT_EQ(Ids(record), (std::vector<std::string>{"a"}));
    EXPECT_EQ(record->Find("a")->outcome, JobOutcome::Printed);
    // The cut line is gone from the file, and what follows is whole.
    EXPECT_EQ(ReadBytes(path_).find("label b"), std::string::npos);
    record->Listed(Listing("c", kNow + 3s));
  }
  EXPECT_EQ(Ids(Reopened()), (std::vector<std::string>{"a", "c"}));
}

TEST_F(JobRecordTest, ALineCutShortByAFailedWriteNeverSwallowsTheNextOne) {
  HalfWritingAppender appender;
  JobRecord direct(path_, appender, testing::SystemFileReplacer());
  direct.Open(kNow, kDefaultKeepHistoryDays);
  direct.Listed(Listing("a", kNow));
  appender.failing = true;
  EXPECT_THROW(direct.Ended("a", Printed(kNow + 1s)), EInOutError);
  // What the record holds is what is whole in the file: the failed end is not in it.
  EXPECT_EQ(direct.Find("a")->outcome, JobOutcome::ListedOnly);
  appender.failing = false;
  direct.Listed(Listing("b", kNow + 2s));
  const auto read = Reopened();
  EXPECT_EQ(Ids(read), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(read->Find("a")->outcome, JobOutcome::ListedOnly);
}

TEST_F(JobRecordTest, GarbageBetweenLinesHidesNeitherTheLinesBeforeNorThoseAfter) {
  const std::string garbage = std::string(512, '\0') + "\xff\xfe\x01 rec1\tend\tid=a\tat=1\n\n\r\n";
  WriteBytes(path_, RecordLine::Listed(Listing("a", kNow)) + garbage +
                        RecordLine::Ended("a", Printed(kNow + 1s)) + std::string(40, '\0') + "\n" +
                        RecordLine::Listed(Listing("b", kNow + 2s)));
  const auto record = Reopened();
  EXPECT_EQ(Ids(record), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(record->Find("a")->outcome, JobOutcome::Printed);
  // The garbage is gone from the file; the whole lines stay as they were.
  EXPECT_EQ(ReadBytes(path_), RecordLine::Listed(Listing("a", kNow)) +
                                  RecordLine::Ended("a", Printed(kNow + 1s)) +
                                  RecordLine::Listed(Listing("b", kNow + 2s)));
}

TEST_F(JobRecordTest, JobsPastTheirDaysGoAtTheStartAndTheOthersStay) {
  const auto ended = [](const std::string& id, RecordTime at) {
    return RecordLine::Listed(Listing(id, at - 1min)) + RecordLine::Ended(id, Printed(at));
  };
  const std::string outstanding = RecordLine::Listed(Listing("handed", kNow - 90 * 24h)) +
                                  RecordLine::CopyHanded("handed", 7, kNow - 90 * 24h);
  const std::string left =
      RecordLine::Listed(Listing("left", kNow - 90 * 24h)) +
      RecordLine::Ended("left", testing::PressEndOf(PressOutcome::kLeftWithSpooler, "", 1, 0, {8},
                                                    kNow - 90 * 24h, kNow - 90 * 24h));
  const std::string kept = ended("today", kNow - 1h) + ended("29 days", kNow - 29 * 24h) +
                           ended("30 days less a minute", kNow - 30 * 24h + 1min);
  // A job listed long ago whose last line is recent ages from its last line.
  const std::string lateEnd = RecordLine::Listed(Listing("late end", kNow - 40 * 24h)) +
                              RecordLine::Ended("late end", Printed(kNow - 2 * 24h));
  const std::string dropped = ended("31 days", kNow - 31 * 24h) +
                              ended("a year", kNow - 365 * 24h) +
                              RecordLine::Listed(Listing("listed long ago", kNow - 40 * 24h));
  WriteBytes(path_, dropped + outstanding + kept + left + lateEnd);

  const auto record = Reopened(30);
  EXPECT_EQ(Ids(record), (std::vector<std::string>{"handed", "today", "29 days",
                                                   "30 days less a minute", "left", "late end"}));
  // The kept lines, as they were and in their order, in a file that replaced the old one.
  EXPECT_EQ(ReadBytes(path_), outstanding + kept + left + lateEnd);
  EXPECT_EQ(Ids(Reopened(30)), Ids(record));
}

// A count below 0 (a settings file's slip) keeps no more than 0 does.
TEST_F(JobRecordTest, KeepingNoDaysKeepsOnlyCopiesTheSpoolerMayStillHave) {
  for (const int days : {0, -3}) {
    std::filesystem::remove(path_);
    {
      const auto record = Reopened(days);
      record->Listed(Listing("printed", kNow - 2s));
      record->Ended("printed", Printed(kNow - 1s));
      record->Listed(Listing("handed", kNow - 2s));
      record->CopyHanded("handed", 7, kNow - 1s);
      record->Listed(Listing("waiting", kNow - 1s));
    }
    EXPECT_EQ(Ids(Reopened(days, kNow + 1ms)), (std::vector<std::string>{"handed"})) << days;
    EXPECT_EQ(ReadBytes(path_), RecordLine::Listed(Listing("handed", kNow - 2s)) +
                                    RecordLine::CopyHanded("handed", 7, kNow - 1s));
  }
}

TEST_F(JobRecordTest, NothingToDropLeavesTheFileUntouched) {
  const std::string lines =
      RecordLine::Listed(Listing("a", kNow)) + RecordLine::Ended("a", Printed(kNow + 1s));
  WriteBytes(path_, lines);
  class NoReplacer : public FileReplacer {
   public:
    void Replace(const std::string&, const std::string&) const override {
      throw std::logic_error("the record was rewritten with nothing to drop");
    }
  } noReplacer;
  JobRecord direct(path_, testing::SystemSyncedFileAppender(), noReplacer);
  direct.Open(kNow, 30);
  EXPECT_EQ(Ids(direct), (std::vector<std::string>{"a"}));
  EXPECT_EQ(ReadBytes(path_), lines);
}

// The folder cannot take the new file: the record stays whole, in the file and as read, and a line
// cut short at its end still never swallows the next.
TEST_F(JobRecordTest, ARecordThatCannotBeReplacedStaysWhole) {
  const std::string old = RecordLine::Listed(Listing("old", kNow - 90 * 24h)) +
                          RecordLine::Ended("old", Printed(kNow - 90 * 24h));
  const std::string torn = RecordLine::Listed(Listing("torn", kNow));
  WriteBytes(path_, old + torn.substr(0, 30));
  class RefusingReplacer : public FileReplacer {
   public:
    void Replace(const std::string& path, const std::string&) const override {
      throw EFCreateError(path);
    }
  } refusing;
  JobRecord direct(path_, testing::SystemSyncedFileAppender(), refusing);
  EXPECT_THROW(direct.Open(kNow, 30), EFCreateError);
  EXPECT_EQ(Ids(direct), (std::vector<std::string>{"old"}));
  direct.Listed(Listing("new", kNow));
  EXPECT_EQ(ReadBytes(path_),
            old + torn.substr(0, 30) + "\n" + RecordLine::Listed(Listing("new", kNow)));
  EXPECT_EQ(Ids(Reopened(1000)), (std::vector<std::string>{"old", "new"}));
}

TEST_F(JobRecordTest, AHundredThousandJobsAreReadWithTheirLatestState) {
  constexpr int kJobs = 100000;
  std::string text;
  text.reserve(kJobs * 420);
  for (int i = 0; i < kJobs; ++i) {
    const std::string id = "job-" + std::to_string(i);
    RecordEntry entry = Listing(id, kNow - 1h + std::chrono::milliseconds(i), 1000 + i);
    entry.name = "Этикетка\t" + std::to_string(i);
    text += RecordLine::Listed(entry);
    if (i % 3 == 0) text += RecordLine::CopyHanded(id, i, entry.listedAt + 1ms);
    if (i % 3 != 2)
      text += RecordLine::Ended(id, testing::PressEndOf(PressOutcome::kPrinted, "", 1, 1, {i},
                                                        entry.listedAt, entry.listedAt + 2ms));
  }
  WriteBytes(path_, text);
  const auto record = Reopened();
  const auto entries = record->Entries();
  ASSERT_EQ(entries.size(), static_cast<std::size_t>(kJobs));
  std::set<std::string> ids;
  for (int i = 0; i < kJobs; ++i) {
    const RecordEntry& entry = entries[static_cast<std::size_t>(i)];
    ids.insert(entry.id);
    ASSERT_EQ(entry.id, "job-" + std::to_string(i));
    ASSERT_EQ(entry.name, "Этикетка\t" + std::to_string(i));
    ASSERT_EQ(entry.outcome, i % 3 == 2 ? JobOutcome::ListedOnly : JobOutcome::Printed) << i;
  }
  EXPECT_EQ(ids.size(), static_cast<std::size_t>(kJobs));
  EXPECT_EQ(record->SameFile({{7, 1000 + 99999}, 100, 1234})->id, "job-99999");
  // Read, nothing was dropped or skipped: the file stays as written.
  EXPECT_EQ(ReadBytes(path_).size(), text.size());
}

TEST_F(JobRecordTest, NewIdsAreUniqueEvenWithinOneMillisecond) {
  const auto record = Reopened();
  std::set<std::string> ids;
  for (int i = 0; i < 1000; ++i) ids.insert(record->NewId(kNow));
  EXPECT_EQ(ids.size(), 1000u);
  for (const auto& id : ids) EXPECT_EQ(id.find_first_of("\t\n\\="), std::string::npos) << id;
}

TEST_F(JobRecordTest, ARecordThatCannotBeReadIsAClearError) {
  std::filesystem::create_directory(path_);
  JobRecord direct(path_, testing::SystemSyncedFileAppender(), testing::SystemFileReplacer());
  EXPECT_THROW(direct.Open(kNow, 30), Exception);
}

WebSending Sending(const std::string& id, const std::string& key, RecordTime at) {
  return {id, "https://shop.example", key, "/q/jobs/web-" + id + ".job", "Label\t4711", "cap", 3,
          at};
}

// A web page's job is written down before its files, with its origin and key: the next run
// finds it by key and by ticket, and the page's name and copies stand beside the listing's.
TEST_F(JobRecordTest, AWebPagesJobAndItsKeyAreReadBackByTheNextRun) {
  {
    const auto record = Reopened();
    EXPECT_TRUE(record->WebJobSent(Sending("w1", "order-1", kNow)).first);
    RecordEntry listed = Listing("w1", kNow + 1s);
    listed.origin = JobOrigin::kWeb;
    listed.ticketPath = "/q/jobs/web-w1.job";
    listed.name = "Label\t4711   ";
    record->Listed(listed);
    record->Ended("w1", testing::PressEndOf(PressOutcome::kPrinted, "", 3, 3, {4, 5, 6}, kNow + 2s,
                                            kNow + 3s));
    // Sent again in the same run: the first job, nothing written.
    const auto again = record->WebJobSent(Sending("w2", "order-1", kNow + 4s));
    EXPECT_FALSE(again.first);
    EXPECT_FALSE(again.pending);
    EXPECT_EQ(again.id, "w1");
  }
  const auto record = Reopened();
  EXPECT_EQ(Ids(record), std::vector<std::string>{"w1"});
  const auto again = record->WebJobSent(Sending("w3", "order-1", kNow + 5s));
  EXPECT_FALSE(again.first);
  EXPECT_EQ(again.id, "w1");
  const auto entry = record->WebJobOfTicket("/q/jobs/web-w1.job");
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->origin, JobOrigin::kWeb);
  EXPECT_EQ(entry->site, "https://shop.example");
  EXPECT_EQ(entry->key, "order-1");
  EXPECT_EQ(entry->siteName, "Label\t4711");
  EXPECT_EQ(entry->siteCopies, 3);
  EXPECT_EQ(entry->name, "Label\t4711   ");
  EXPECT_EQ(entry->outcome, JobOutcome::Printed);
  // Another origin's key of the same text is its own.
  WebSending other = Sending("w4", "order-1", kNow + 6s);
  other.site = "https://other.example";
  EXPECT_TRUE(record->WebJobSent(other).first);
}

// A key whose job is still on its way into the list is pending; one whose job an earlier run
// never listed (its files were not whole) names no job: the job is marked deleted and the key
// names the new one. A job whose files could not be written frees its key.
TEST_F(JobRecordTest, AKeyWhoseJobNeverReachedTheListNamesTheNextJob) {
  {
    const auto record = Reopened();
    EXPECT_TRUE(record->WebJobSent(Sending("w1", "order-1", kNow)).first);
    const auto meanwhile = record->WebJobSent(Sending("w2", "order-1", kNow + 1s));
    EXPECT_FALSE(meanwhile.first);
    EXPECT_TRUE(meanwhile.pending);
    EXPECT_EQ(meanwhile.id, "w1");
    EXPECT_TRUE(record->WebJobSent(Sending("d1", "order-2", kNow)).first);
    record->WebJobDropped("d1", kNow + 1s);
    const auto freed = record->WebJobSent(Sending("d2", "order-2", kNow + 2s));
    EXPECT_TRUE(freed.first);
    EXPECT_EQ(freed.id, "d2");
  }
  const auto record = Reopened();
  const auto next = record->WebJobSent(Sending("w3", "order-1", kNow + 5s));
  EXPECT_TRUE(next.first);
  EXPECT_EQ(next.id, "w3");
  EXPECT_EQ(record->Find("w1")->outcome, JobOutcome::Deleted);
  EXPECT_TRUE(record->WebJobSent(Sending("w4", "order-1", kNow + 6s)).pending);
}

// Keys outlive the days the record keeps, up to a day at the least.
TEST_F(JobRecordTest, AWebPagesKeyIsKeptADayWhateverTheDays) {
  {
    const auto record = Reopened(0);
    record->WebJobSent(Sending("keyed", "order-1", kNow - 23h));
    record->WebJobSent(Sending("old", "order-2", kNow - 25h));
    record->WebJobSent(Sending("unkeyed", "", kNow - 1h));
  }
  EXPECT_EQ(Ids(Reopened(0)), std::vector<std::string>{"keyed"});
}

}  // namespace
}  // namespace quillaven
