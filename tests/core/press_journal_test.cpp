// A press tells its journal each copy's spooler number once the spooler has given it and before
// any of the copy's bytes are sent; a number the journal cannot keep cancels that copy unsent and
// sends no more.
#include "jobs/press_journal.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fake_file_locks.h"
#include "fake_spooler.h"
#include "fake_spooler_status.h"
#include "fake_text_converter.h"
#include "jobs/print_press.h"
#include "log_registry.h"
#include "test_folder.h"

namespace quillaven {
namespace {

using testing::Transcript;

// Writes each number it is told into the spooler's transcript, so the order shows; refuses from
// the refuseFrom-th number on (counting from 1; 0: never).
class TranscriptJournal : public PressJournal {
 public:
  explicit TranscriptJournal(Transcript& transcript) : transcript_(transcript) {}
  bool CopyHanded(int spoolerJob) override {
    ++told;
    transcript_.push_back("CopyHanded(" + std::to_string(spoolerJob) + ")");
    return refuseFrom == 0 || told < refuseFrom;
  }
  void CopySent(int spoolerJob) override {
    transcript_.push_back("CopySent(" + std::to_string(spoolerJob) + ")");
  }
  int refuseFrom = 0;
  int told = 0;

 private:
  Transcript& transcript_;
};

class Listener : public PressListener {
 public:
  void Log(const std::string& line) override { lines.push_back(line); }
  void Progress(std::uint64_t, std::uint64_t) override {}
  void Sending(int, int) override {}
  void Following(int, int) override {}
  std::vector<std::string> lines;
};

class PressJournalTest : public testing::LogRegistryTest {
 protected:
  void SetUp() override {
    const std::string data = folder_ / "labels.prn";
    testing::WriteBytes(data, "label");
    testing::WriteBytes(data + ".job", "file=" + data + "\nname=Labels\nprinter=cap\n");
    job_ = std::make_unique<Job>(data + ".job", services_);
    job_->LockFiles();
    spooler_.firstId = 101;
    for (const int id : {101, 102, 103}) status_.jobs[id] = {SpoolJobState::kCompleted};
  }
  PressReport Run(int copies) {
    return PrintPress(*job_, copies, spooler_, status_, listener_, stop_,
                      std::chrono::milliseconds(1), &journal_)
        .Run();
  }
  static Transcript Copy(int id) {
    return {"OpenPrinter(cap)", "StartDocument", "CopyHanded(" + std::to_string(id) + ")",
            "StartPage",        "Write(5)",      "EndPage",
            "EndDocument",      "ClosePrinter",  "CopySent(" + std::to_string(id) + ")"};
  }

  testing::TestFolder folder_;
  Transcript transcript_;
  testing::FakeFileLocks locks_;
  testing::Utf8TextConverter text_;
  JobServices services_{locks_, text_};
  testing::FakeSpooler spooler_{transcript_};
  testing::FakeSpoolerStatus status_;
  TranscriptJournal journal_{transcript_};
  Listener listener_;
  StopFlag stop_;
  std::unique_ptr<Job> job_;
};

// And that it was ended whole once the spooler has all of it.
TEST_F(PressJournalTest, EachCopysNumberIsToldBeforeAnyOfItsBytesAreSent) {
  const PressReport report = Run(2);
  EXPECT_TRUE(report.AllCompleted());
  Transcript expected = Copy(101);
  const Transcript second = Copy(102);
  expected.insert(expected.end(), second.begin(), second.end());
  EXPECT_EQ(transcript_, expected);
  EXPECT_TRUE(listener_.lines.empty());
}

// The second copy's number cannot be kept: that copy is cancelled before its first byte, the
// third is never started, and the run log says why.
TEST_F(PressJournalTest, ANumberThatCannotBeKeptCancelsItsCopyUnsentAndSendsNoMore) {
  journal_.refuseFrom = 2;
  const PressReport report = Run(3);
  Transcript expected = Copy(101);
  expected.insert(expected.end(), {"OpenPrinter(cap)", "StartDocument", "CopyHanded(102)",
                                   "CancelDocument", "ClosePrinter"});
  EXPECT_EQ(transcript_, expected);
  EXPECT_EQ(spooler_.documents.size(), 1u);
  EXPECT_EQ(report.completed, 1);
  EXPECT_EQ(report.notSent, 2);
  EXPECT_FALSE(report.AllCompleted());
  EXPECT_EQ(listener_.lines, std::vector<std::string>{kCopyNotRecorded});
}

// A spooler that numbers no document leaves nothing to tell: the copy goes as before.
TEST_F(PressJournalTest, ASpoolerWithoutNumbersTellsTheJournalNothing) {
  spooler_.firstId = 0;
  EXPECT_TRUE(Run(1).AllCompleted());
  EXPECT_EQ(journal_.told, 0);
  EXPECT_EQ(spooler_.documents.size(), 1u);
}

}  // namespace
}  // namespace quillaven
