// A job panel's Print, Cancel and outcome through the real window, with a scripted print service:
// the press off the window's thread, progress, Cancel, deletion only once every copy printed,
// the run log's lines in order from the window's thread, closing while printing, and the
// printer's state.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <filesystem>
#include <thread>

#include "app/settings.h"
#include "log_registry.h"
#include "scripted_print_service.h"
#include "ui/qt/frmjobframe.h"
#include "wait_until.h"
#include "window_fixture.h"

namespace quillaven {
namespace {

using testing::PrintScript;
using testing::WaitUntil;
using State = SpoolJobState;

// The press writes in blocks of this size, as the expected Write(65536) calls show, so jobs sized
// in multiples of it pause and progress at exact fractions.
inline constexpr std::size_t kBlock = 65536;

// Each line with the thread that wrote it.
class ThreadLog : public TLog {
 public:
  ThreadLog() : TLog({kLogChannel}) {}
  std::vector<std::string> lines;
  // Runs parallel to lines: entry i is the thread that wrote line i, so the two are filled and
  // cleared together.
  std::vector<std::thread::id> threads;

 protected:
  // Takes no lock, because the lines are expected from the window's thread, where the tests also
  // read them.
  void InternalToLog(std::uint8_t, const std::string& message) override {
    lines.push_back(message);
    threads.push_back(std::this_thread::get_id());
  }
};

class PrintPanelTest : public testing::NamedLogTest {
 protected:
  void SetUp() override {
    // The sink is in place before a window is built, so log_ also holds lines from opening it;
    // tests that count lines note the size first.
    Register(log_);
    SettingsList().Clear();
    std::filesystem::create_directories(folder_ / "jobs");
  }
  // A press a failed check left paused goes on, so the window can go.
  void TearDown() override {
    Script().Release();
    window_.reset();
    testing::NamedLogTest::TearDown();
  }
  // A job of size bytes in the jobs folder, then the window that lists it.
  TfrmJobs& Open(std::size_t size, int copies = 1) {
    data_ = folder_ / "jobs/labels.prn";
    testing::WriteBytes(data_, std::string(size, 'L'));
    testing::WriteBytes(data_ + ".job", "file=" + data_ + "\nname=Labels\nprinter=cap\ncopies=" +
                                            std::to_string(copies) + "\n");
    auto services = platform_.Services();
    // Set before the window is built, since the window takes its services when constructed.
    // service_ outlives the window.
    services.jobs.printing = &service_;
    window_ = std::make_unique<TfrmQuillaven>(folder_ / "quillaven", services);
    // The folder holds one job when the window opens, so its panel is the first. The reference
    // ends with window_.
    return *window_->JobPanels()[0];
  }
  PrintScript& Script() { return service_.script; }
  bool Paused() {
    return Script().Read<bool>([this] { return Script().paused; });
  }
  // The lambda returns a copy taken through Read, so the test compares a snapshot while the press
  // may still be adding calls.
  std::vector<std::string> Calls() {
    return Script().Read<std::vector<std::string>>([this] { return Script().calls; });
  }
  std::vector<int> Cancelled() {
    return Script().Read<std::vector<int>>([this] { return Script().cancelled; });
  }
  // Counts whole lines that match exactly, not lines that contain the text.
  std::size_t Count(const std::string& line) const {
    return std::count(log_.lines.begin(), log_.lines.end(), line);
  }
  static bool FilesExist(const std::string& data) {
    return std::filesystem::exists(data) && std::filesystem::exists(data + ".job");
  }
  // Goes through a real click, which a disabled button ignores; tests that want to reach the
  // handler regardless call btnSendToPrinterClick.
  static void Print(TfrmJobs& panel) { QTest::mouseClick(panel.btnSendToPrinter, Qt::LeftButton); }
  static bool Idle(TfrmJobs& panel) {
    return WaitUntil([&panel] { return !panel.Printing(); });
  }

  testing::TestFolder folder_;
  testing::WindowPlatform platform_;
  testing::ScriptedPrintService service_;
  ThreadLog log_;
  std::string data_;
  // Declared last, so it is destroyed before the service, platform and log it works with.
  std::unique_ptr<TfrmQuillaven> window_;
};

TEST_F(PrintPanelTest, ThePressRunsOffTheWindowsThreadShowingProgressWithPrintAndDeleteTakenAway) {
  TfrmJobs& panel = Open(4 * kBlock);
  EXPECT_FALSE(panel.BitBtn2->isEnabled()) << "nothing to cancel yet";
  // Two of four blocks, 131072 of 262144 bytes, puts the bar at 50.
  Script().pauseAfter = 2 * kBlock;
  Print(panel);
  ASSERT_TRUE(WaitUntil([&] { return Paused() && panel.pbPrinting->value() == 50; }))
      << "the window kept running while the press was half way";
  EXPECT_FALSE(panel.btnSendToPrinter->isEnabled());
  EXPECT_FALSE(panel.BitBtn1->isEnabled());
  EXPECT_TRUE(panel.BitBtn2->isEnabled());
  EXPECT_EQ(panel.lbStatus->text(), "Sending copy 1 of 1");
  EXPECT_EQ(panel.lbStatus->accessibleName(), panel.lbStatus->text());
  // Called directly, past the disabled buttons, to show that the handlers themselves refuse while
  // a job prints.
  panel.BitBtn1Click();
  panel.btnSendToPrinterClick();
  EXPECT_TRUE(std::filesystem::exists(data_)) << "Delete does nothing while the job prints";
  // The test's own thread runs the window, so the press must have been recorded under another id.
  EXPECT_NE(Script().threads.front(), std::this_thread::get_id());

  Script().Release();
  ASSERT_TRUE(WaitUntil([&] { return panel.isHidden(); }));
  EXPECT_FALSE(panel.Printing());
  EXPECT_EQ(panel.pbPrinting->value(), 100);
  EXPECT_FALSE(std::filesystem::exists(data_));
  EXPECT_FALSE(std::filesystem::exists(data_ + ".job"));
  // A second press started by the direct btnSendToPrinterClick above would add to these six calls.
  EXPECT_EQ(Calls().size(), 6u) << "one document: open, four blocks, end";
  // rfind with position 0 is a prefix test: no line may start with Delete, so the refused
  // BitBtn1Click left no trace in the log.
  for (const auto& line : log_.lines) EXPECT_EQ(line.rfind("Delete", 0), std::string::npos);
}

// The copies box keeps what is typed; Print brings it to the count that prints, read with the
// box's own thousands separator alone, shows it, and prints that many.
TEST_F(PrintPanelTest, TypedCopiesStayAsTypedAndPrintTheCountTheBoxShows) {
  TfrmJobs& panel = Open(10, 3);
  panel.chbDelAfterPrinting->setChecked(false);
  panel.edCopies->setFocus();
  panel.edCopies->selectAll();
  QTest::keyClicks(panel.edCopies, "1234");
  EXPECT_EQ(panel.edCopies->text(), "1234") << "no separator is put in while the count is typed";
  EXPECT_EQ(panel.edCopies->cursorPosition(), 4) << "the caret stays where typing left it";
  panel.edCopies->setText("2");
  panel.edCopies->setText("2.5");  // as a screen reader's text arrives: whole, unchecked
  Print(panel);
  EXPECT_EQ(panel.edCopies->text(), "2") << "a decimal point is no thousands separator";
  ASSERT_TRUE(WaitUntil([&] { return !panel.Printing(); })) << "waited for the press to end";
  EXPECT_EQ(panel.lbStatus->text(), "Printed: 2 of 2 copies completed.");
  const QString separator = panel.udCopies->locale().groupSeparator();
  panel.edCopies->setText("1" + separator + "0" + separator + "001");
  Print(panel);
  EXPECT_EQ(panel.edCopies->text(), panel.udCopies->locale().toString(kMaxCopies))
      << "the locale's own separator is skipped, and the count comes into range";
  panel.BitBtn2Click();
  ASSERT_TRUE(WaitUntil([&] { return !panel.Printing(); })) << "waited for the cancelled press";
}

TEST_F(PrintPanelTest, CancelStopsThePressWithOneLineAndKeepsTheFilesAndThePanel) {
  TfrmJobs& panel = Open(2 * kBlock, 3);
  // Keeps the first copy unfinished in the queue after it is handed over, so that Cancel has an
  // accepted copy to withdraw as well.
  Script().holdJobs = true;
  // Three copies of two blocks make six, so three blocks are 50 per cent of the whole job.
  Script().pauseAfter = 3 * kBlock;  // half way through the second copy
  Print(panel);
  ASSERT_TRUE(WaitUntil([&] { return Paused() && panel.pbPrinting->value() == 50; }));
  EXPECT_EQ(panel.lbStatus->text(), "Sending copy 2 of 3");
  QTest::mouseClick(panel.BitBtn2, Qt::LeftButton);
  // Shown straight after the click, while the press is still held at the gate and cannot have
  // stopped yet.
  EXPECT_EQ(panel.lbStatus->text(), "Cancelling\u2026");
  EXPECT_FALSE(panel.BitBtn2->isEnabled());
  Script().Release();
  ASSERT_TRUE(Idle(panel));

  // The block held at the gate still goes out after the release, hence the second Write of the
  // second copy before Cancel.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"Open", "Write(65536)", "Write(65536)", "End(101)",
                                               "Open", "Write(65536)", "Write(65536)", "Cancel"}))
      << "the copy being sent is cancelled and the third is never sent";
  EXPECT_EQ(Cancelled(), std::vector<int>{101}) << "the copy handed over is cancelled too";
  EXPECT_EQ(Count("Print cancelled: " + data_), 1u);
  EXPECT_EQ(log_.lines.back(), "Print cancelled: " + data_);
  EXPECT_TRUE(FilesExist(data_));
  // The job must keep hold of its data file, not merely leave it on disk, so that it can be
  // printed again.
  EXPECT_TRUE(panel.TheJob().DataFileHeld());
  EXPECT_FALSE(panel.isHidden());
  EXPECT_EQ(panel.lbStatus->text(), "Printing cancelled. The job's files are kept.");
  EXPECT_TRUE(panel.btnSendToPrinter->isEnabled());
  EXPECT_TRUE(panel.BitBtn1->isEnabled());
  EXPECT_FALSE(panel.BitBtn2->isEnabled());
  // Four of six blocks were written: 400 / 6 is 66.67, shown as 66.
  EXPECT_EQ(panel.pbPrinting->value(), 66) << "with the block that was on its way, no more";
}

TEST_F(PrintPanelTest, TheFilesGoOnlyWhenEveryCopyHasPrintedWithTheBoxTicked) {
  const struct {
    const char* what;
    bool ticked;
    // Keyed by document id; a copy with no entry counts as printed, so an empty map means that
    // both copies succeed.
    std::map<int, SpoolJobState> endings;
    bool deleted;
    std::string status;
    std::string line;  // followed by the data file's name
  } cases[] = {
      {"all printed", true, {}, true, "", ""},
      {"one aborted",
       true,
       {{102, State::kAborted}},
       false,
       "The printer aborted 1 of 2 copies. The job's files are kept.",
       "Print aborted by the printer: "},
      {"one cancelled in the queue",
       true,
       {{101, State::kCancelled}},
       false,
       "Cancelled in the queue: 1 of 2 copies. The job's files are kept.",
       "Print cancelled in the queue: "},
      {"one gone from the queue's history",
       true,
       {{101, State::kGone}},
       false,
       "Outcome unknown for 1 of 2 copies. The job's files are kept.",
       "Print outcome unknown: "},
      {"all printed, box not ticked", false, {}, false, "Printed: 2 of 2 copies completed.", ""},
  };
  for (const auto& c : cases) {
    TfrmJobs& panel = Open(100, 2);
    Script().Change([&] {
      // Ids start at 101 again for each case, so its two copies are 101 and 102 and the endings
      // hit the copy meant: {102, kAborted} aborts the second one.
      Script().nextId = 101;
      Script().endings = c.endings;
    });
    panel.chbDelAfterPrinting->setChecked(c.ticked);
    // Taken after the window has opened, so the comparison below sees just what printing logged.
    const std::size_t before = log_.lines.size();
    Print(panel);
    ASSERT_TRUE(Idle(panel)) << c.what;
    // FilesExist needs both files, so its negation is already true when one is gone.
    EXPECT_EQ(!FilesExist(data_), c.deleted) << c.what;
    EXPECT_EQ(panel.isHidden(), c.deleted) << c.what;
    if (!c.deleted) {
      EXPECT_EQ(panel.lbStatus->text().toStdString(), c.status) << c.what;
      EXPECT_TRUE(panel.TheJob().DataFileHeld()) << c.what;
    }
    const std::vector<std::string> lines(log_.lines.begin() + before, log_.lines.end());
    std::vector<std::string> expected;
    // Both files are unlocked when they are deleted, the data file logged by its full path and the
    // job file by its bare name.
    if (c.deleted) expected = {"Unlock file " + data_, "Unlock file labels.prn.job"};
    if (!c.line.empty()) expected = {c.line + data_};
    // Compares the complete list, so an extra line or a wrong order fails as well.
    EXPECT_EQ(lines, expected) << c.what;
    // Open assigns the new window over the old one, so without this the old window would still
    // exist while the next is built.
    window_.reset();
  }
}

TEST_F(PrintPanelTest, WhileTheQueueHoldsTheJobThePanelWaitsWithItsFiles) {
  TfrmJobs& panel = Open(100);
  Script().holdJobs = true;
  Print(panel);
  ASSERT_TRUE(WaitUntil([&] {
    return panel.lbStatus->text() == "Sent; waiting for the printer to print 1 of 1 copies";
  }));
  const int asked = Script().Read<int>([this] { return Script().jobQueries; });
  ASSERT_TRUE(WaitUntil([&] {
    return Script().Read<bool>([&] { return Script().jobQueries >= asked + 2; });
  })) << "waited for two more questions to the queue";
  EXPECT_TRUE(panel.Printing());
  EXPECT_TRUE(FilesExist(data_));
  EXPECT_FALSE(panel.btnSendToPrinter->isEnabled());
  EXPECT_EQ(panel.pbPrinting->value(), 100);
  Script().Change([&] { Script().holdJobs = false; });
  ASSERT_TRUE(WaitUntil([&] { return panel.isHidden(); }));
  EXPECT_FALSE(FilesExist(data_));
}

TEST_F(PrintPanelTest, FailedCopiesAreLoggedInOrderByTheWindowsThreadAndKeepTheFiles) {
  TfrmJobs& panel = Open(100, 3);
  Script().refuseOpen = true;
  const std::size_t before = log_.lines.size();
  Print(panel);
  ASSERT_TRUE(Idle(panel));
  const std::vector<std::string> lines(log_.lines.begin() + before, log_.lines.end());
  // One line for each of the three copies: a copy that cannot be opened does not stop the ones
  // after it.
  EXPECT_EQ(lines, std::vector<std::string>(3, "Error: OpenPrinter()"));
  // Covers the lines from opening the window too, not just those of the failed press.
  for (const auto& thread : log_.threads) EXPECT_EQ(thread, std::this_thread::get_id());
  EXPECT_EQ(panel.lbStatus->text(), "Printing failed: see the run log. The job's files are kept.");
  EXPECT_TRUE(FilesExist(data_));
  EXPECT_FALSE(panel.isHidden());
}

// Ending cancels only a copy still being sent; one the spooler has accepted stays with it.
TEST_F(PrintPanelTest, ClosingTheWindowWhileAJobPrintsLeavesAcceptedCopiesAndKeepsTheFiles) {
  for (const bool sending : {true, false}) {
    TfrmJobs& panel = Open(2 * kBlock);
    Script().Change([&] {
      Script().holdJobs = true;
      Script().pauseAfter = sending ? kBlock : 0;
      Script().paused = Script().released = false;
      Script().written = 0;
      Script().cancelled.clear();
      Script().calls.clear();
    });
    Print(panel);
    ASSERT_TRUE(
        WaitUntil([&] { return sending ? Paused() : panel.lbStatus->text().startsWith("Sent;"); }));
    // The press cannot go on before this releases it, once the window's end has cut its calls
    // off.
    std::thread releaser([this] {
      EXPECT_TRUE(
          service_.WaitFor([this] { return Script().cutOffs > 0; }, std::chrono::seconds(5)))
          << "waited for the end to cut the press's calls off";
      Script().Release();
    });
    window_.reset();
    releaser.join();
    const std::string outcome =
        (sending ? "Print cancelled: " : "Print left with the spooler: ") + data_;
    const auto last = std::find(log_.lines.begin(), log_.lines.end(), outcome);
    ASSERT_NE(last, log_.lines.end()) << sending;
    EXPECT_EQ(
        std::vector<std::string>(last, log_.lines.end()),
        (std::vector<std::string>{outcome, "Unlock file " + data_, "Unlock file labels.prn.job"}))
        << sending;
    EXPECT_EQ(Calls().back(), sending ? "Cancel" : "End(101)") << sending;
    EXPECT_EQ(Cancelled(), std::vector<int>{}) << "no accepted copy is cancelled";
    EXPECT_TRUE(FilesExist(data_)) << sending;
    log_.lines.clear();
    log_.threads.clear();
  }
}

TEST_F(PrintPanelTest, ExitWhileAJobPrintsEndsThePressBeforeTheEventLoopEnds) {
  TfrmJobs& panel = Open(100);
  Script().holdJobs = true;
  // Shown first, so that isVisible being false after the exit means something.
  window_->show();
  Print(panel);
  ASSERT_TRUE(WaitUntil([&] { return panel.lbStatus->text().startsWith("Sent;"); }));
  // trigger runs the exit handler before it returns, and the checks below do not wait, so the
  // press must have ended inside the handler.
  window_->cmdExit->trigger();
  EXPECT_FALSE(window_->isVisible());
  EXPECT_FALSE(panel.Printing()) << "waited for before the window is gone";
  EXPECT_EQ(log_.lines.back(), "Print left with the spooler: " + data_);
  // The accepted copy stays in the queue: exit leaves it to the spooler, unlike the Cancel button.
  EXPECT_EQ(Cancelled(), std::vector<int>{});
  EXPECT_EQ(panel.lbStatus->text(),
            "Left with the print service: 1 of 1 copies. The job's files are kept.");
  EXPECT_TRUE(FilesExist(data_));
}

TEST_F(PrintPanelTest, ThePrinterStateIsShownReadablyAndFollowsTheSpooler) {
  using Presence = PrinterStatus::Presence;
  using PrinterState = PrinterStatus::State;
  TfrmJobs& panel = Open(10);
  // For a missing or unreachable printer the accepting flag and the state are filled in but do not
  // show in the text.
  const struct {
    PrinterStatus status;
    const char* text;
  } cases[] = {
      {{Presence::kPresent, true, PrinterState::kIdle}, "Printer idle, accepting jobs"},
      {{Presence::kPresent, false, PrinterState::kIdle}, "Printer idle, not accepting jobs"},
      {{Presence::kPresent, true, PrinterState::kPrinting}, "Printer printing, accepting jobs"},
      {{Presence::kPresent, true, PrinterState::kStopped}, "Printer stopped, accepting jobs"},
      {{Presence::kMissing, false, PrinterState::kIdle}, "No such printer"},
      {{Presence::kUnreachable, false, PrinterState::kIdle}, "The print service does not answer"},
  };
  for (const auto& c : cases) {
    // The panel is not told of the change; the wait lasts until its own poll picks the new status
    // up.
    Script().Change([&] { Script().printer = c.status; });
    EXPECT_TRUE(WaitUntil([&] { return panel.lbPrinterState->text() == c.text; })) << c.text;
    EXPECT_EQ(panel.lbPrinterState->accessibleName(), c.text);
  }
}

TEST_F(PrintPanelTest, ManyPanelsShareOnePollThatAsksOncePerPrinter) {
  TfrmJobs& first = Open(10);
  // With the first job this makes four panels on two printers: three on cap, and d on other.
  for (const char* name : {"b", "c", "d"}) {
    testing::WriteBytes(folder_ / ("jobs/" + std::string(name)), "x");
    // name is a plain char pointer, so it is compared through std::string; comparing it with a
    // literal directly would compare addresses.
    testing::WriteBytes(folder_ / ("jobs/" + std::string(name) + ".job"),
                        "file=" + (folder_ / ("jobs/" + std::string(name))) +
                            "\nprinter=" + (name == std::string("d") ? "other" : "cap") + "\n");
    window_->AddJob(folder_ / ("jobs/" + std::string(name) + ".job"));
  }
  // Six questions are three rounds over the two printers.
  ASSERT_TRUE(WaitUntil(
      [&] { return Script().Read<bool>([&] { return Script().printerQueries.size() >= 6; }); }));
  const auto queries =
      Script().Read<std::vector<std::string>>([&] { return Script().printerQueries; });
  // Steps through the questions in pairs and leaves out a round still under way: of seven, the
  // last is not compared. Starting at index 0 also requires that no round ran before the added
  // jobs were there.
  for (std::size_t i = 0; i + 1 < queries.size(); i += 2)
    EXPECT_EQ(std::vector<std::string>(queries.begin() + i, queries.begin() + i + 2),
              (std::vector<std::string>{"cap", "other"}))
        << "each round asks about each printer once";
  // The single answer for cap has to reach the three panels that share it.
  for (auto* panel : window_->JobPanels())
    EXPECT_EQ(panel->lbPrinterState->text(), "Printer idle, accepting jobs");
  EXPECT_EQ(first.lbPrinterState->text(), "Printer idle, accepting jobs");
}

}  // namespace
}  // namespace quillaven
