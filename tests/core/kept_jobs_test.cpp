// Printed jobs kept in the "printed" folder: moved with their ticket rewritten, never under a name
// taken, removed once older than their days, and listed again as new jobs.
#include "jobs/kept_jobs.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "fake_file_locks.h"
#include "fake_text_converter.h"
#include "interfaces/exception.h"
#include "jobs/job.h"
#include "log_registry.h"
#include "logs/strings_log.h"
#include "test_folder.h"

namespace quillaven {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::TestFolder;
using testing::WriteBytes;

class KeptJobsTest : public testing::LogRegistryTest {
 protected:
  void SetUp() override {
    SetLog(&log_);
    fs::create_directory(jobs_);
    kept_.SetFolder(printed_);
    kept_.SetDays(7);
  }
  // Writes data file name into the jobs folder with bytes, and its ticket; returns the data path.
  std::string MakeJob(const std::string& name, const std::string& bytes,
                      const std::string& copies = "2") {
    const std::string data = jobs_ + name;
    WriteBytes(data, bytes);
    WriteBytes(TicketFileNameOf(data),
               "name=Label\r\nfile=" + data + "\r\nprinter=cap\r\ncopies=" + copies + "\r\n");
    return data;
  }
  // Lists the job of data, locks its files and deletes them as printing with deletion does.
  void PrintAndDelete(const std::string& data) {
    Job job(TicketFileNameOf(data), services_);
    job.LockFiles();
    job.UnlockFiles();  // its lines are the job's own
    logged_.Clear();
    job.DeleteFiles(false);
  }
  std::vector<std::string> LogLines() {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < logged_.Count(); ++i) lines.push_back(logged_[i]);
    logged_.Clear();
    return lines;
  }
  std::vector<std::string> KeptNames() {
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(printed_, ignored))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  TestFolder folder_;
  std::string jobs_ = folder_ / "jobs/";
  std::string printed_ = folder_ / "printed/";
  StringList logged_;
  TStringsLog log_{{kLogChannel}, logged_};
  testing::FakeFileLocks locks_;
  testing::Utf8TextConverter text_;
  KeptJobs kept_{locks_};
  JobServices services_{locks_, text_, nullptr, &kept_};
};

TEST_F(KeptJobsTest, PrintingWithDeletionMovesBothFilesAndPointsTheTicketAtTheMovedData) {
  const std::string data = MakeJob("a.prn", "label bytes");
  PrintAndDelete(data);
  const std::string keptData = printed_ + "a.prn";
  EXPECT_EQ(LogLines(), (std::vector<std::string>{
                            "Delete file " + data + ".job. Moved to " + keptData + ".job.",
                            "Delete file " + data + ". Moved to " + keptData + ".",
                        }));
  EXPECT_FALSE(fs::exists(data));
  EXPECT_FALSE(fs::exists(data + ".job"));
  EXPECT_EQ(ReadBytes(keptData), "label bytes");
  EXPECT_EQ(ReadBytes(keptData + ".job"),
            "name=Label\r\nfile=" + keptData + "\r\nprinter=cap\r\ncopies=2\r\n")
      << "only the file value changes, the line ends kept";
  EXPECT_EQ(kept_.Find(*locks_.IdentityOf(keptData)), keptData);
}

TEST_F(KeptJobsTest, KeptNamesNeverClash) {
  for (const char* bytes : {"first", "second", "third"}) PrintAndDelete(MakeJob("a.prn", bytes));
  // A file of the name a ticket would take is passed over too.
  WriteBytes(printed_ + "a~4.prn.job", "not ours");
  PrintAndDelete(MakeJob("a.prn", "fourth"));
  EXPECT_EQ(KeptNames(),
            (std::vector<std::string>{"a.prn", "a.prn.job", "a~2.prn", "a~2.prn.job", "a~3.prn",
                                      "a~3.prn.job", "a~4.prn.job", "a~5.prn", "a~5.prn.job"}));
  EXPECT_EQ(ReadBytes(printed_ + "a.prn"), "first");
  EXPECT_EQ(ReadBytes(printed_ + "a~3.prn"), "third");
  EXPECT_EQ(ReadBytes(printed_ + "a~4.prn.job"), "not ours");
  EXPECT_EQ(ReadBytes(printed_ + "a~5.prn"), "fourth");
}

TEST_F(KeptJobsTest, ADataFileReplacedSinceItWasHeldIsLeftWhereItIs) {
  const std::string data = MakeJob("a.prn", "old");
  Job job(TicketFileNameOf(data), services_);
  job.LockFiles();
  job.UnlockFiles();
  fs::remove(data);
  WriteBytes(data, "a new job's data");
  logged_.Clear();
  job.DeleteFiles(false);
  const std::vector<std::string> lines = LogLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1],
            "Delete file " + data + ". Left: the name leads to another file than the job's.");
  EXPECT_EQ(ReadBytes(data), "a new job's data");
  EXPECT_FALSE(fs::exists(printed_ + "a.prn"));
}

// A job whose files are on another volume (a ticket handed over from anywhere): the data file is
// copied over, then removed, and found by the job's own identity as well as by the copy's.
TEST_F(KeptJobsTest, ADataFileOnAnotherVolumeIsCopiedThenRemoved) {
  std::error_code ignored;
  const fs::path other = "/dev/shm";
  if (!fs::is_directory(other, ignored) || testing::kSeparator != '/')
    GTEST_SKIP() << "no second volume here";
  // Named after the test's own folder, whose name is a new one.
  const fs::path folder = other / fs::path(folder_.Path()).parent_path().filename();
  fs::create_directories(folder);
  const std::string data = (folder / "far.prn").string();
  WriteBytes(data, "far bytes");
  WriteBytes(data + ".job", "file=" + data + "\nprinter=cap\n");
  Job job(data + ".job", services_);
  job.LockFiles();
  const FileIdentity held = *locks_.IdentityOf(data);
  job.UnlockFiles();
  logged_.Clear();
  job.DeleteFiles(false);
  EXPECT_EQ(LogLines(), (std::vector<std::string>{
                            "Delete file " + data + ".job. Moved to " + printed_ + "far.prn.job.",
                            "Delete file " + data + ". Moved to " + printed_ + "far.prn.",
                        }));
  EXPECT_FALSE(fs::exists(data));
  EXPECT_FALSE(fs::exists(data + ".job"));
  EXPECT_EQ(ReadBytes(printed_ + "far.prn"), "far bytes");
  EXPECT_EQ(kept_.Find(held), printed_ + "far.prn");
  fs::remove_all(folder, ignored);
}

TEST_F(KeptJobsTest, WithNoDaysPrintedFilesAreDeletedAndNothingIsFound) {
  kept_.SetDays(0);
  const std::string data = MakeJob("a.prn", "x");
  PrintAndDelete(data);
  EXPECT_FALSE(fs::exists(data));
  EXPECT_FALSE(fs::exists(printed_));
  EXPECT_TRUE(LogLines().empty()) << "the deletion after printing is as quiet as before";
}

TEST_F(KeptJobsTest, StartUpRemovesWhatIsOlderThanItsDaysByItsTicketsAge) {
  PrintAndDelete(MakeJob("old.prn", "old"));
  PrintAndDelete(MakeJob("new.prn", "new"));
  WriteBytes(printed_ + "stray.bin", "no ticket");
  const auto now = fs::file_time_type::clock::now();
  fs::last_write_time(printed_ + "old.prn.job", now - std::chrono::hours(24 * 8));
  fs::last_write_time(printed_ + "stray.bin", now - std::chrono::hours(24 * 8));
  // The data files keep their own (old) times: the ticket's, written when kept, is the age.
  fs::last_write_time(printed_ + "new.prn", now - std::chrono::hours(24 * 100));
  LogLines();
  KeptJobs restarted(locks_);
  restarted.SetFolder(printed_);
  restarted.SetDays(7);
  restarted.RemoveOld();
  EXPECT_EQ(KeptNames(), (std::vector<std::string>{"new.prn", "new.prn.job"}));
  std::vector<std::string> lines = LogLines();
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "Delete file " + printed_ + "old.prn. Successfully.",
                       "Delete file " + printed_ + "old.prn.job. Successfully.",
                       "Delete file " + printed_ + "stray.bin. Successfully.",
                   }));
  EXPECT_EQ(restarted.Find(*locks_.IdentityOf(printed_ + "new.prn")), printed_ + "new.prn");

  KeptJobs none(locks_);
  none.SetFolder(printed_);
  none.SetDays(0);
  none.RemoveOld();
  EXPECT_TRUE(KeptNames().empty()) << "0 days keeps nothing";
}

TEST_F(KeptJobsTest, ListingAgainCopiesTheJobBackUnderANewNameWithItsCopies) {
  PrintAndDelete(MakeJob("a.prn", "label bytes", "3"));
  MakeJob("a.prn", "a job listed meanwhile");
  const std::string ticket = kept_.ListAgain(printed_ + "a.prn", 2, jobs_);
  EXPECT_EQ(ticket, jobs_ + "a~2.prn.job");
  EXPECT_EQ(ReadBytes(jobs_ + "a~2.prn"), "label bytes");
  EXPECT_EQ(ReadBytes(ticket),
            "name=Label\r\nfile=" + jobs_ + "a~2.prn\r\nprinter=cap\r\ncopies=2\r\n");
  EXPECT_EQ(ReadBytes(printed_ + "a.prn"), "label bytes") << "the kept job stays kept";
  EXPECT_EQ(ReadBytes(jobs_ + "a.prn"), "a job listed meanwhile");
  EXPECT_THROW(kept_.ListAgain(printed_ + "gone.prn", 1, jobs_), EFOpenError);
}

TEST(TicketWithValueTest, ReplacesTheFirstLineOfTheKeyOrAddsOne) {
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"file=a\nname=n\n", "file=NEW\nname=n\n"},
      {"name=n\r\nFILE=a\r\nfile=b\r\n", "name=n\r\nFILE=NEW\r\nfile=b\r\n"},
      {"name=n\nfile=a", "name=n\nfile=NEW"},
      {"files=a\nname=n", "files=a\nname=n\nfile=NEW\n"},
      {"", "file=NEW\n"},
      {"name=x=file\n", "name=x=file\nfile=NEW\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TicketWithValue(c.text, "file", "NEW"), c.expected) << c.text;
}

}  // namespace
}  // namespace quillaven
