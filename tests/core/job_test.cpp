// A job on real files: ticket loading, its log lines, the locks, and printing through what it
// holds.
#include "jobs/job.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fake_file_locks.h"
#include "fake_spooler.h"
#include "fake_text_converter.h"
#include "interfaces/exception.h"
#include "log_registry.h"
#include "logs/strings_log.h"
#include "recording_print_listener.h"
#include "test_folder.h"

namespace quillaven {
namespace {

using testing::FakeSpooler;
using testing::RecordingPrintListener;
using testing::TestFolder;
using testing::Transcript;
using testing::WriteBytes;

// Each test writes a ticket, usually with its data file, into a folder of its own, builds a Job
// from the ticket and checks it from outside. What the job reports comes back through its getters,
// the captured log and the fake spooler. LogLines empties the captured log as it returns it, so
// each expectation covers only what was logged since the previous call. A job holds no file until
// LockFiles, and printing reads the file held there rather than opening the path again.
std::vector<std::string> Lines(const StringList& list) {
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < list.Count(); ++i) lines.push_back(list[i]);
  return lines;
}

class JobTest : public testing::LogRegistryTest {
 protected:
  void SetUp() override { SetLog(&log_); }

  // Writes data file name with bytes and its ticket with the lines given; returns the data path.
  std::string MakeJob(const std::string& name, const std::string& bytes,
                      const std::string& ticketText) {
    // The ticket's own name follows from name, whatever path its "file" line gives, so a test can
    // point the ticket at another data file.
    WriteBytes(folder_ / name, bytes);
    WriteBytes(TicketFileNameOf(folder_ / name), ticketText);
    return folder_ / name;
  }
  // The extra text comes after the three fixed lines, so a key repeated in it loses to the first
  // one.
  std::string Ticket(const std::string& dataPath, const std::string& more = "") {
    return "file=" + dataPath + "\r\nname=Report\r\nprinter=cap\r\n" + more;
  }
  // The lines are copied out before the list is cleared. A call whose result is dropped just
  // throws away what the set-up logged.
  std::vector<std::string> LogLines() {
    auto lines = Lines(logged_);
    logged_.Clear();
    return lines;
  }

  TestFolder folder_;
  StringList logged_;
  TStringsLog log_{{kLogChannel}, logged_};
  testing::FakeFileLocks locks_;
  testing::Utf8TextConverter text_;
  Transcript transcript_;
  FakeSpooler spooler_{transcript_};
  JobServices services_{locks_, text_};
};

TEST_F(JobTest, TakesItsValuesFromTheTicket) {
  const std::string data = MakeJob("a.prn", "x",
                                   "file=/elsewhere/b.prn\nNAME=R\xC3\xA9sum\xC3\xA9"
                                   "\nprinter=Office 2\ncopies= 3\nextra=1");
  const Job job(TicketFileNameOf(data), services_);
  EXPECT_EQ(job.TicketFileName(), data + ".job");
  EXPECT_EQ(job.DataFileName(), "/elsewhere/b.prn");
  EXPECT_EQ(job.ConvertedName(), "R\xC3\xA9sum\xC3\xA9   ");
  EXPECT_EQ(job.PrinterName(), "Office 2");
  EXPECT_EQ(job.Copies(), 3);
  EXPECT_EQ(job.CopiesText(), " 3");
  EXPECT_FALSE(job.DataFileHeld());
  EXPECT_FALSE(job.TicketFileHeld());
  EXPECT_TRUE(LogLines().empty()) << "reading the ticket logs nothing";
}

TEST_F(JobTest, LogsItsParametersInOrder) {
  const std::string data = MakeJob("a.prn", "x", "file=/d/a.prn\nname=Report\nprinter=cap\n");
  // The temporary job ends with this statement. It holds no file, so its destructor adds no unlock
  // lines to those checked next.
  Job(TicketFileNameOf(data), services_).LogParameters();
  EXPECT_EQ(LogLines(),
            (std::vector<std::string>{"Job parameter:", "\tfile: /d/a.prn", "\tname: Report   ",
                                      "\tprinter: cap", "\tcopies: "}));
  // A lone E9 byte is not valid UTF-8, so the converted name is logged empty. The copies are
  // logged as the ticket writes them, "$10", not as the number 16.
  const std::string bad = MakeJob("b.prn", "x", "name=\xE9\ncopies=$10");
  Job(TicketFileNameOf(bad), services_).LogParameters();
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"Job parameter:", "\tfile: ", "\tname: ",
                                                  "\tprinter: ", "\tcopies: $10"}));
}

TEST_F(JobTest, ATicketThatCannotBeLoadedRaisesTheFileOpenError) {
  const std::string missing = folder_ / "missing.prn.job";
  try {
    Job job(missing, services_);
    ADD_FAILURE() << "loaded a missing ticket";
  } catch (const EFOpenError& error) {
    EXPECT_EQ(error.Message(), "Cannot open file " + missing);
  }
  // The same ticket added twice: the first job holds it.
  const std::string data = MakeJob("a.prn", "x", Ticket(folder_ / "a.prn"));
  // Loading works here because nothing holds the ticket yet; only LockFiles on the next line makes
  // the second load fail.
  Job first(TicketFileNameOf(data), services_);
  first.LockFiles();
  try {
    Job second(TicketFileNameOf(data), services_);
    ADD_FAILURE() << "loaded a held ticket";
  } catch (const EFOpenError& error) {
    EXPECT_EQ(error.Message(), "Cannot open file " + TicketFileNameOf(data));
  }
  // The failed second job must not disturb what the first one holds.
  EXPECT_TRUE(first.DataFileHeld());
  EXPECT_TRUE(first.TicketFileHeld());
}

TEST_F(JobTest, LocksAndUnlocksBothFilesWithOneLineEach) {
  const std::string data = MakeJob("a.prn", "x", Ticket(folder_ / "a.prn"));
  const std::string ticket = TicketFileNameOf(data);
  {
    Job job(ticket, services_);
    job.LockFiles();
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"Lock file successfully: " + data,
                                                    "Lock file successfully: " + ticket}));
    // A null result means the lock was refused: both paths are taken while the job holds them.
    EXPECT_EQ(locks_.LockFile(data), nullptr);
    EXPECT_EQ(locks_.LockFile(ticket), nullptr);
    job.UnlockFiles();
    EXPECT_EQ(LogLines(),
              (std::vector<std::string>{"Unlock file " + data, "Unlock file " + ticket}));
    // After the unlock the same path can be locked again, which shows that the file was really
    // freed and not just logged as such.
    EXPECT_NE(locks_.LockFile(data), nullptr);
    job.UnlockFiles();
    EXPECT_TRUE(LogLines().empty()) << "a second unlock finds nothing held";
  }
  EXPECT_TRUE(LogLines().empty()) << "nothing left for the destructor";
  {
    Job job(ticket, services_);
    job.LockFiles();
    // Drops the two lock lines, so the check after the block sees only what the destructor logs.
    LogLines();
  }
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"Unlock file " + data, "Unlock file " + ticket}))
      << "the destructor frees what is held; the files stay";
  EXPECT_TRUE(std::filesystem::exists(data));
  EXPECT_TRUE(std::filesystem::exists(ticket));
}

// Printing deletes without a line for a file deleted, but a file that cannot be deleted has its
// line, as Delete writes it (here the data file went before the job could delete it); the job
// then knows its files are not gone.
TEST_F(JobTest, AFileThatCannotBeDeletedAfterPrintingHasItsLineAndTheFilesAreNotTakenForGone) {
  const std::string data = MakeJob("a.prn", "x", Ticket(folder_ / "a.prn"));
  const std::string ticket = TicketFileNameOf(data);
  Job job(ticket, services_);
  job.LockFiles();
  std::filesystem::remove(data);
  LogLines();
  EXPECT_FALSE(job.DeleteFiles(false));
  EXPECT_FALSE(job.FilesDeleted());
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"Unlock file " + data, "Unlock file " + ticket,
                                                  "Delete File " + data + ". Error."}));
  EXPECT_FALSE(std::filesystem::exists(ticket)) << "the ticket went";

  const std::string other = MakeJob("b.prn", "y", Ticket(folder_ / "b.prn"));
  Job whole(TicketFileNameOf(other), services_);
  whole.LockFiles();
  LogLines();
  EXPECT_TRUE(whole.DeleteFiles(false));
  EXPECT_TRUE(whole.FilesDeleted());
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"Unlock file " + other,
                                                  "Unlock file " + TicketFileNameOf(other)}));
}

TEST_F(JobTest, AFileThatCannotBeLockedStaysFreeAndTheJobStaysUsable) {
  // Only the ticket is written; later.prn never exists. The data file is tried first, and its
  // failure must not keep the ticket from being locked.
  const std::string ticket = TicketFileNameOf(folder_ / "later.prn");
  WriteBytes(ticket, Ticket(folder_ / "later.prn"));
  Job job(ticket, services_);
  job.LockFiles();
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"Lock file error: " + folder_ / "later.prn",
                                                  "Lock file successfully: " + ticket}));
  EXPECT_FALSE(job.DataFileHeld());
  EXPECT_TRUE(job.TicketFileHeld());
  // Only a file that is held gets an unlock line, so the data file is not mentioned.
  job.UnlockFiles();
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"Unlock file " + ticket}));
  // Without a "file" line the path is empty.
  WriteBytes(ticket, "name=x");
  // The first job is still alive but has unlocked the ticket; a ticket still held could not be
  // loaded here.
  Job nameless(ticket, services_);
  nameless.LockFiles();
  EXPECT_EQ(LogLines(),
            (std::vector<std::string>{"Lock file error: ", "Lock file successfully: " + ticket}));
}

TEST_F(JobTest, ATicketAnotherReaderSharesIsStillReadButNotLocked) {
  const std::string data = MakeJob("shared.prn", "x", Ticket(folder_ / "shared.prn", "copies=3"));
  const std::string ticket = TicketFileNameOf(data);
  locks_.ShareWithAnotherReader(ticket);
  Job job(ticket, services_);
  EXPECT_EQ(job.Copies(), 3);
  job.LockFiles();
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"Lock file successfully: " + data,
                                                  "Lock file error: " + ticket}));
  EXPECT_TRUE(job.DataFileHeld());
  EXPECT_FALSE(job.TicketFileHeld());
}

TEST_F(JobTest, PrintsThroughTheHeldFileEachTimeFromItsStart) {
  const std::string data = MakeJob("a.prn", std::string(70000, 'q'), Ticket(folder_ / "a.prn"));
  Job job(TicketFileNameOf(data), services_);
  job.LockFiles();
  // The file's name may change on disk; the job still prints what it holds.
  std::filesystem::rename(data, folder_ / "moved.prn");
  RecordingPrintListener listener;
  EXPECT_EQ(job.PrintRaw(spooler_, listener), RawPrintResult::kPrinted);
  EXPECT_EQ(job.PrintRaw(spooler_, listener), RawPrintResult::kPrinted);
  EXPECT_EQ(listener.handed,
            (std::vector<std::size_t>{65536, 70000 - 65536, 65536, 70000 - 65536}));
  EXPECT_EQ(spooler_.documents, (std::vector<std::string>(2, std::string(70000, 'q'))));
  EXPECT_EQ(spooler_.titles, (std::vector<std::string>(2, "Report   ")));
  EXPECT_EQ(transcript_.front(), "OpenPrinter(cap)");
}

TEST_F(JobTest, WithoutItsDataFileEveryPrintFailsAsNotOpen) {
  const std::string ticket = TicketFileNameOf(folder_ / "none.prn");
  WriteBytes(ticket, Ticket(folder_ / "none.prn") + "name=ignored");
  Job job(ticket, services_);
  job.LockFiles();
  LogLines();
  RecordingPrintListener listener;
  EXPECT_EQ(job.PrintRaw(spooler_, listener), RawPrintResult::kFailed);
  EXPECT_EQ(job.PrintRaw(spooler_, listener), RawPrintResult::kFailed);
  EXPECT_EQ(listener.lines, (std::vector<std::string>(2, "ERROR: RAW file not open.")));
  EXPECT_TRUE(LogLines().empty()) << "the lines are the listener's to log";
}

TEST_F(JobTest, AMalformedNameGivesADocumentWithoutName) {
  const std::string data = MakeJob("a.prn", "x", "file=" + folder_ / "a.prn" + "\nname=\xE9t\xE9");
  Job job(TicketFileNameOf(data), services_);
  job.LockFiles();
  RecordingPrintListener listener;
  EXPECT_EQ(job.PrintRaw(spooler_, listener), RawPrintResult::kPrinted);
  EXPECT_EQ(spooler_.titles, std::vector<std::string>{""});
}

}  // namespace
}  // namespace quillaven
