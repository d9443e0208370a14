// A press of a job on real files through a recording spooler and a scripted spooler status:
// copies, progress over all of them, following each copy to its end, and stopping at each stage.
#include "jobs/print_press.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "fake_file_locks.h"
#include "fake_spooler.h"
#include "fake_spooler_status.h"
#include "fake_text_converter.h"
#include "log_registry.h"
#include "test_folder.h"

namespace quillaven {
namespace {

using testing::FakeSpooler;
using testing::FakeSpoolerStatus;
using testing::TestFolder;
using testing::Transcript;
using testing::TranscriptLog;
using State = SpoolJobState;
using Handed = std::pair<std::uint64_t, std::uint64_t>;

// Records what the press tells, each notice also as an event; a hook may act on each event.
class RecordingListener : public PressListener {
 public:
  // The "LOG " mark lets lines() pick the logged lines out again, while the shared list keeps
  // their order among the Sending and Following notices.
  void Log(const std::string& line) override { Event("LOG " + line); }
  // Kept out of events, and so out of the hook's reach: tests that compare whole event lists need
  // not spell out a pair for each block.
  void Progress(std::uint64_t handed, std::uint64_t total) override {
    progress.emplace_back(handed, total);
  }
  void Sending(int copy, int copies) override {
    Event("Sending " + std::to_string(copy) + "/" + std::to_string(copies));
  }
  void Following(int waiting, int handed) override {
    Event("Following " + std::to_string(waiting) + "/" + std::to_string(handed));
  }

  std::vector<std::string> events;
  // rfind with position 0 can match only at the start, so this is a prefix test; substr(4) then
  // drops the four characters of "LOG ".
  std::vector<std::string> lines() const {
    std::vector<std::string> logged;
    for (const auto& event : events)
      if (event.rfind("LOG ", 0) == 0) logged.push_back(event.substr(4));
    return logged;
  }
  std::vector<Handed> progress;
  // Empty unless a test sets it, and Event checks for that, since calling an empty std::function
  // throws. It runs inside the press's own call, so what it changes is in place before the press
  // goes on.
  std::function<void(const std::string&)> hook;

 private:
  void Event(const std::string& event) {
    events.push_back(event);
    if (hook) hook(event);
  }
};

// The recording spooler, whose n-th write may raise the stop or be refused.
class PressSpooler : public FakeSpooler {
 public:
  using FakeSpooler::FakeSpooler;
  // Writes are counted from 1 and across copies, so the default 0 in stopAtWrite or refuseWrite
  // matches no write. With three blocks to a copy, write 5 is 3 + 2.
  bool Write(const char* data, std::size_t size) override {
    ++writes;
    // The stop comes before the refusal: when both name the same write, the press sees its failure
    // with the flag already up. A refused write does not reach the base class.
    if (writes == stopAtWrite) stop->Raise(stopKind);
    if (writes == refuseWrite) return false;
    return FakeSpooler::Write(data, size);
  }
  std::size_t writes = 0;
  std::size_t stopAtWrite = 0;
  std::size_t refuseWrite = 0;
  StopKind stopKind = StopKind::kCancel;
  // Not owned; SetUp points it at the fixture's flag. It is followed only when stopAtWrite
  // matches, so it must be set by then.
  StopFlag* stop = nullptr;
};

std::string Bytes(std::size_t size) { return std::string(size, 'q'); }

class PrintPressTest : public testing::LogRegistryTest {
 protected:
  void SetUp() override {
    SetLog(&log_);
    spooler_.stop = &stop_;
    // Accepted copies are numbered from here, and the tests script status_.jobs under the same
    // numbers.
    spooler_.firstId = 101;
  }
  // A listed job whose data file holds bytes, its files locked.
  void MakeJob(const std::string& bytes) {
    data_ = folder_ / "labels.prn";
    testing::WriteBytes(data_, bytes);
    testing::WriteBytes(data_ + ".job", "file=" + data_ + "\nname=Labels\nprinter=cap\n");
    job_ = std::make_unique<Job>(data_ + ".job", services_);
    job_->LockFiles();
    // Drops anything recorded while the job was made and locked, so an expected transcript can
    // start at the press's own OpenPrinter.
    transcript_.clear();
  }
  // The press is a temporary and is gone when Run returns, so a test can check what a later stop
  // no longer reaches. MakeJob must come first, since job_ is null until then.
  PressReport Run(int copies) {
    return PrintPress(*job_, copies, spooler_, status_, listener_, stop_,
                      std::chrono::milliseconds(1))
        .Run();
  }
  // Spooler calls of one whole copy of a file of blocks writes.
  static Transcript Copy(std::vector<std::string> writes) {
    Transcript calls = {"OpenPrinter(cap)", "StartDocument", "StartPage"};
    calls.insert(calls.end(), writes.begin(), writes.end());
    calls.insert(calls.end(), {"EndPage", "EndDocument", "ClosePrinter"});
    return calls;
  }

  TestFolder folder_;
  std::string data_;
  Transcript transcript_;
  TranscriptLog log_{transcript_};  // the run log: the press itself never writes to it
  testing::FakeFileLocks locks_;
  testing::Utf8TextConverter text_;
  PressSpooler spooler_{transcript_};
  JobServices services_{locks_, text_};
  FakeSpoolerStatus status_;
  RecordingListener listener_;
  // GoogleTest builds a new fixture for each test, so a raised stop does not carry over to the
  // next one.
  StopFlag stop_;
  // Declared last, so it is destroyed first, while the services it was built with still exist.
  std::unique_ptr<Job> job_;
};

// Each round asks once about each copy not yet ended, then tells how many remain. Rounds one and
// two leave both waiting (2/2 twice), round three ends 101 (1/2), and round four ends 102 with no
// further notice. The 70000 bytes go as 65536 + 4464.
TEST_F(PrintPressTest, SendsEachCopyThenFollowsThemUntilEachIsPrinted) {
  MakeJob(Bytes(70000));
  status_.jobs[101] = {State::kWaiting, State::kPrinting, State::kCompleted};
  status_.jobs[102] = {State::kWaiting, State::kWaiting, State::kWaiting, State::kCompleted};
  const PressReport report = Run(2);
  EXPECT_TRUE(report.AllCompleted());
  EXPECT_EQ(report.completed, 2);
  EXPECT_FALSE(report.stopped);
  Transcript expected = Copy({"Write(65536)", "Write(4464)"});
  // A separate copy, because a vector's insert may not take its range from the vector itself.
  const Transcript second = expected;
  expected.insert(expected.end(), second.begin(), second.end());
  EXPECT_EQ(transcript_, expected) << "two documents, and nothing in the run log";
  EXPECT_EQ(listener_.events,
            (std::vector<std::string>{"Sending 1/2", "Sending 2/2", "Following 2/2",
                                      "Following 2/2", "Following 1/2"}));
  EXPECT_EQ(spooler_.documents, (std::vector<std::string>{Bytes(70000), Bytes(70000)}));
}

// One copy is 131077 bytes, so the total is 262154. The pairs start at 0, then grow with each
// block. The end of a copy tells its full share once more, which is why 131077 and 262154 each
// appear twice.
TEST_F(PrintPressTest, ProgressIsTheShareOfBytesHandedOverAcrossAllCopies) {
  MakeJob(Bytes(2 * 65536 + 5));
  const std::uint64_t size = 2 * 65536 + 5;
  Run(2);
  const std::vector<Handed> expected = {{0, 2 * size},
                                        {65536, 2 * size},
                                        {131072, 2 * size},
                                        {size, 2 * size},
                                        {size, 2 * size},
                                        {size + 65536, 2 * size},
                                        {size + 131072, 2 * size},
                                        {2 * size, 2 * size},
                                        {2 * size, 2 * size}};
  EXPECT_EQ(listener_.progress, expected);
}

TEST_F(PrintPressTest, AnEmptyDataFileCountsItsCopiesForProgress) {
  MakeJob("");
  spooler_.refuseEmpty = true;
  const PressReport report = Run(2);
  EXPECT_EQ(listener_.progress, (std::vector<Handed>{{0, 2}}));
  EXPECT_EQ(report.empty, 2);
  EXPECT_FALSE(report.AllCompleted()) << "nothing was printed, so nothing may be deleted";
  EXPECT_TRUE(status_.calls.empty()) << "a cancelled empty document has no number to follow";
  EXPECT_EQ(listener_.lines(),
            (std::vector<std::string>{kRawFileEmptyRefused, kRawFileEmptyRefused}));
}

TEST_F(PrintPressTest, AnEmptyDataFileTheSpoolerEndsIsPrinted) {
  MakeJob("");
  status_.jobs[101] = {State::kCompleted};
  status_.jobs[102] = {State::kCompleted};
  const PressReport report = Run(2);
  EXPECT_EQ(listener_.progress, (std::vector<Handed>{{0, 2}, {1, 2}, {2, 2}}));
  EXPECT_EQ(report.empty, 0);
  EXPECT_TRUE(report.AllCompleted());
}

TEST_F(PrintPressTest, AFailedCopyIsLoggedAndTheNextOneStillGoes) {
  MakeJob(Bytes(100));
  spooler_.refuseWrite = 1;
  status_.jobs[101] = {State::kCompleted};
  const PressReport report = Run(2);
  EXPECT_EQ(report.notSent, 1);
  EXPECT_EQ(report.completed, 1);
  EXPECT_FALSE(report.AllCompleted());
  EXPECT_EQ(listener_.lines(), std::vector<std::string>{"Error: WritePrinter()"});
  EXPECT_EQ(report.cause, "Error: WritePrinter()") << "the press's end says why in those words";
  EXPECT_EQ(spooler_.documents.size(), 1u);
}

// A copy the spooler did not answer for is not sent, counted apart among those, and the press goes
// on as after any failed copy; a press held back by nothing else is a passing outage.
TEST_F(PrintPressTest, ACopyTheSpoolerDidNotAnswerForIsCountedAsUnanswered) {
  MakeJob(Bytes(100));
  spooler_.refuseWrite = 2;
  spooler_.meets = SpoolerFailure::kNoAnswer;
  status_.jobs[101] = {State::kCompleted};
  status_.jobs[102] = {State::kCompleted};
  const PressReport report = Run(3);
  EXPECT_EQ(report.notSent, 1);
  EXPECT_EQ(report.unanswered, 1);
  EXPECT_EQ(report.completed, 2);
  EXPECT_TRUE(report.OnlyUnanswered());
  EXPECT_EQ(listener_.lines(), std::vector<std::string>{"Error: WritePrinter()"});
  EXPECT_EQ(spooler_.documents.size(), 2u);
}

// Only a press whose every copy printed or met a silent service waits for it: anything that may
// have printed, or that the spooler refused, keeps it from waiting.
TEST(PressReportTest, OnlyCopiesTheServiceNeverHadMakeAPassingOutage) {
  const auto report = [](auto change) {
    PressReport r;
    r.copies = 3;
    r.completed = 1;
    r.notSent = 2;
    r.unanswered = 2;
    change(r);
    return r;
  };
  const struct {
    const char* what;
    PressReport report;
    bool outage;
  } cases[] = {
      {"two unanswered, one printed", report([](PressReport&) {}), true},
      {"all unanswered",
       report([](PressReport& r) { r.completed = 0, r.notSent = r.unanswered = 3; }), true},
      {"one refused as well", report([](PressReport& r) { r.completed = 0, r.notSent = 3; }),
       false},
      {"one aborted", report([](PressReport& r) { r.completed = 0, r.aborted = 1; }), false},
      {"one cancelled in the queue",
       report([](PressReport& r) { r.completed = 0, r.cancelled = 1; }), false},
      {"one of unknown fate", report([](PressReport& r) { r.completed = 0, r.unknown = 1; }),
       false},
      {"one empty", report([](PressReport& r) { r.completed = 0, r.empty = 1; }), false},
      {"stopped", report([](PressReport& r) { r.stopped = true; }), false},
      {"all printed", report([](PressReport& r) { r.completed = 3, r.notSent = r.unanswered = 0; }),
       false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.report.OnlyUnanswered(), c.outage) << c.what;
}

// The copy cut off while being sent is counted neither as cancelled nor as completed; cancelled
// holds just the copy already handed over, which needs CancelJob. Both share a single log line.
TEST_F(PrintPressTest, StoppingWhileACopyIsSentCancelsItAndWhatWasHandedOverAndSendsNoMore) {
  MakeJob(Bytes(3 * 65536));
  spooler_.stopAtWrite = 5;  // the second block of the second copy
  status_.jobs[101] = {State::kWaiting};
  const PressReport report = Run(3);
  EXPECT_TRUE(report.stopped);
  EXPECT_EQ(report.cancelled, 1) << "the first copy, handed over and not printed yet";
  EXPECT_EQ(report.completed, 0);
  EXPECT_EQ(spooler_.documents.size(), 1u);
  Transcript expected = Copy({"Write(65536)", "Write(65536)", "Write(65536)"});
  // Write 5 itself still succeeds, so it is in the list; the stop takes effect before the next
  // block, and the document is cancelled without EndPage or EndDocument.
  expected.insert(expected.end(), {"OpenPrinter(cap)", "StartDocument", "StartPage", "Write(65536)",
                                   "Write(65536)", "CancelDocument", "ClosePrinter"});
  EXPECT_EQ(transcript_, expected) << "nothing after the stop, and no third copy";
  EXPECT_EQ(status_.calls, std::vector<std::string>{"CancelJob(101)"});
  EXPECT_EQ(listener_.lines(), std::vector<std::string>{"Print cancelled: " + data_});
}

// Round one ends 101 and leaves two copies, and the hook stops the press there. 102 is cancelled.
// The cancel of 103 is refused, so the press asks once more and learns that it was printed:
// completed is 2, cancelled 1.
TEST_F(PrintPressTest, StoppingWhileFollowingCancelsTheCopiesThatHaveNotEnded) {
  MakeJob(Bytes(10));
  status_.jobs[101] = {State::kCompleted};
  status_.jobs[102] = {State::kWaiting};
  status_.jobs[103] = {State::kPrinting};
  status_.refuseCancel = {103};
  listener_.hook = [this](const std::string& event) {
    if (event == "Following 2/3") {
      stop_.Raise();
      status_.jobs[103] = {State::kCompleted};  // it ended before the cancel reached it
    }
  };
  const PressReport report = Run(3);
  EXPECT_TRUE(report.stopped);
  EXPECT_EQ(report.completed, 2);
  EXPECT_EQ(report.cancelled, 1);
  EXPECT_EQ(status_.calls,
            (std::vector<std::string>{"QueryJob(101)", "QueryJob(102)", "QueryJob(103)",
                                      "CancelJob(102)", "CancelJob(103)", "QueryJob(103)"}));
  EXPECT_EQ(listener_.lines(), std::vector<std::string>{"Print cancelled: " + data_});
}

// The flag is checked before anything is opened, so a stop raised before the press exists is not
// lost and the printer is not even opened.
TEST_F(PrintPressTest, AStopBeforeTheFirstCopySendsNothing) {
  MakeJob(Bytes(10));
  stop_.Raise();
  const PressReport report = Run(2);
  EXPECT_TRUE(report.stopped);
  EXPECT_TRUE(transcript_.empty());
  EXPECT_EQ(listener_.lines(), std::vector<std::string>{"Print cancelled: " + data_});
  EXPECT_EQ(spooler_.cutOffs.size(), 1u) << "cut off as the press starts";
  EXPECT_EQ(status_.cutOffs.size(), 1u);
}

// A stop gives every wait of the press on the spooler, in progress or to come, kStopBound.
TEST_F(PrintPressTest, AStopCutsThePressWaitsOnTheSpoolerShort) {
  MakeJob(Bytes(10));
  status_.jobs[101] = {State::kWaiting};
  StopFlag::Clock::time_point raised;
  listener_.hook = [&](const std::string& event) {
    // Skips "Sending 1/1", so that raised is taken just before the stop.
    if (event != "Following 1/1") return;
    raised = StopFlag::Clock::now();
    stop_.Raise();
  };
  Run(1);
  ASSERT_EQ(spooler_.cutOffs.size(), 1u);
  ASSERT_EQ(status_.cutOffs.size(), 1u);
  // The cut-off is worked out somewhere between raised and now, so it is checked against both ends
  // instead of one exact time. The spooler and its status must get the very same time point.
  EXPECT_GE(status_.cutOffs[0], raised + kStopBound);
  EXPECT_LE(status_.cutOffs[0], StopFlag::Clock::now() + kStopBound);
  EXPECT_EQ(spooler_.cutOffs[0], status_.cutOffs[0]);
  const auto cutOffs = status_.cutOffs.size();
  // The press inside Run has been destroyed by now, so this second stop must add no cut-off.
  stop_.Raise();
  EXPECT_EQ(status_.cutOffs.size(), cutOffs) << "an ended press is not reached";
}

// Write 2 raises the stop and then fails. The press has to look at the flag before blaming the
// spooler: no "Error: WritePrinter()" line, and notSent stays 0.
TEST_F(PrintPressTest, AStepCutShortByTheStopIsAStoppedCopyNotAFailedOne) {
  MakeJob(Bytes(2 * 65536));
  spooler_.stopAtWrite = spooler_.refuseWrite = 2;
  const PressReport report = Run(1);
  EXPECT_TRUE(report.stopped);
  EXPECT_EQ(report.notSent, 0);
  EXPECT_EQ(listener_.lines(), std::vector<std::string>{"Print cancelled: " + data_});
}

// When the program ends, only a copy still being sent is cancelled: so no part of it prints.
TEST_F(PrintPressTest, EndingCancelsTheCopyBeingSentAndLeavesAcceptedCopiesWithTheSpooler) {
  MakeJob(Bytes(3 * 65536));
  spooler_.stopAtWrite = 5;  // the second block of the second copy
  // The same write as in the cancel test, so only the kind of stop differs: 101 is counted as left
  // instead of going through CancelJob. Two lines follow, one for the copy cut off and one for the
  // copy left.
  spooler_.stopKind = StopKind::kLeave;
  status_.jobs[101] = {State::kWaiting};
  const PressReport report = Run(3);
  EXPECT_TRUE(report.stopped);
  EXPECT_EQ(report.left, 1);
  EXPECT_EQ(report.cancelled, 0);
  EXPECT_EQ(transcript_.back(), "ClosePrinter");
  EXPECT_EQ(transcript_[transcript_.size() - 2], "CancelDocument") << "the copy being sent";
  EXPECT_TRUE(status_.calls.empty()) << "the accepted copy is neither cancelled nor asked about";
  EXPECT_EQ(listener_.lines(), (std::vector<std::string>{"Print cancelled: " + data_,
                                                         "Print left with the spooler: " + data_}));
}

// Round one ends 101 and leaves 102 waiting. The stop then counts 102 as left without asking about
// it again. No copy was being sent, so there is no "Print cancelled" line.
TEST_F(PrintPressTest, EndingWhileFollowingLeavesEveryCopyWithTheSpoolerAndCancelsNothing) {
  MakeJob(Bytes(10));
  status_.jobs[101] = {State::kCompleted};
  status_.jobs[102] = {State::kWaiting};
  listener_.hook = [this](const std::string& event) {
    if (event == "Following 1/2") stop_.Raise(StopKind::kLeave);
  };
  const PressReport report = Run(2);
  EXPECT_EQ(report.completed, 1);
  EXPECT_EQ(report.left, 1);
  EXPECT_FALSE(report.AllCompleted()) << "the files stay";
  EXPECT_EQ(status_.calls, (std::vector<std::string>{"QueryJob(101)", "QueryJob(102)"}));
  EXPECT_EQ(listener_.lines(), std::vector<std::string>{"Print left with the spooler: " + data_});
}

// A spooler that leaves one question unanswered leaves the others too: each would cost a bound.
TEST_F(PrintPressTest, AQuestionLeftUnansweredEndsTheRound) {
  MakeJob(Bytes(10));
  // Round one gets no answer for 101 and ends before 102 is asked. Round two asks 101 again, then
  // 102. No answer is not an end, so both copies still count as completed.
  status_.jobs[101] = {State::kUnknown, State::kCompleted};
  status_.jobs[102] = {State::kCompleted};
  EXPECT_TRUE(Run(2).AllCompleted());
  EXPECT_EQ(status_.calls,
            (std::vector<std::string>{"QueryJob(101)", "QueryJob(101)", "QueryJob(102)"}));
}

TEST_F(PrintPressTest, EachWayACopyEndsIsCountedAndAnyButPrintingIsLoggedOnce) {
  const struct {
    const char* what;
    // Answers for copy 102; copy 101 is printed in each case, so completed is at least 1. An empty
    // list means the job is no longer known, unlike kUnknown, after which the press asks again.
    std::vector<State> second;
    int completed, aborted, cancelled, unknown;
    // Labels without the path, which is known only once MakeJob has set data_; the loop below
    // appends it.
    std::vector<std::string> lines;
  } cases[] = {
      {"printed", {State::kCompleted}, 2, 0, 0, 0, {}},
      {"aborted",
       {State::kPrinting, State::kAborted},
       1,
       1,
       0,
       0,
       {"Print aborted by the printer: "}},
      {"cancelled in the queue",
       {State::kCancelled},
       1,
       0,
       1,
       0,
       {"Print cancelled in the queue: "}},
      {"gone from the history", {}, 1, 0, 0, 1, {"Print outcome unknown: "}},
      {"no answer for a while",
       {State::kUnknown, State::kUnknown, State::kCompleted},
       2,
       0,
       0,
       0,
       {}},
  };
  for (const auto& c : cases) {
    MakeJob(Bytes(10));
    spooler_.documents.clear();
    // Scripted afresh for each case, whose two copies are again followed as 101 and 102.
    status_.jobs = {{101, {State::kCompleted}}, {102, c.second}};
    listener_.events.clear();
    const PressReport report = Run(2);
    EXPECT_EQ(report.completed, c.completed) << c.what;
    EXPECT_EQ(report.aborted, c.aborted) << c.what;
    EXPECT_EQ(report.cancelled, c.cancelled) << c.what;
    EXPECT_EQ(report.unknown, c.unknown) << c.what;
    EXPECT_EQ(report.AllCompleted(), c.completed == 2) << c.what;
    std::vector<std::string> lines;
    for (const auto& label : c.lines) lines.push_back(label + data_);
    EXPECT_EQ(listener_.lines(), lines) << c.what;
    // Lets the old job go before MakeJob writes the same two files again; assigning the new job
    // would destroy the old one only after the new one was built.
    job_.reset();
  }
}

// A first number of 0 stands for no number: such a copy cannot be asked about, so handing it over
// is the last the press can know of it.
TEST_F(PrintPressTest, ASpoolerThatNumbersNothingCountsEachCopyHandedOverAsPrinted) {
  MakeJob(Bytes(10));
  spooler_.firstId = 0;
  const PressReport report = Run(3);
  EXPECT_TRUE(report.AllCompleted());
  EXPECT_TRUE(status_.calls.empty());
}

// Nothing failed here, yet AllCompleted() must not hold merely because there was nothing to
// complete.
TEST_F(PrintPressTest, NoCopiesPrintNothingAndCountAsNotPrinted) {
  MakeJob(Bytes(10));
  const PressReport report = Run(0);
  EXPECT_FALSE(report.AllCompleted());
  EXPECT_TRUE(transcript_.empty());
}

TEST(StopFlagTest, AWaitEndsWhenTheFlagIsRaisedFromAnotherThread) {
  StopFlag stop;
  EXPECT_FALSE(stop.WaitFor(std::chrono::milliseconds(1)));
  std::thread raiser([&stop] { stop.Raise(); });
  // The long limit makes a missed wake-up show as a hang, not as a lucky pass. The raise may come
  // before or during the wait; the flag stays up, so both end it.
  EXPECT_TRUE(stop.WaitFor(std::chrono::hours(1)));
  raiser.join();
  EXPECT_TRUE(stop.Raised());
}

}  // namespace
}  // namespace quillaven
