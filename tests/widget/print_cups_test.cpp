// Job panels printing through a private CUPS scheduler, with capturing and failing queues: a large
// job cancelled half way, a stopped queue that holds the job until it is started again, a queue
// that aborts the job, and the printer state following cupsreject and cupsaccept. Run by
// tests/system/print_panel_test.sh, which starts the scheduler; skipped without it.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>

#include "app/settings.h"
#include "log_registry.h"
#include "logs/strings_log.h"
#include "scripted_print_service.h"
#include "ui/qt/frmjobframe.h"
#include "wait_until.h"
#include "window_fixture.h"

namespace quillaven {
namespace {

using testing::WaitUntil;

// Passed to WaitUntil in place of its default limit, because these tests wait for a real scheduler
// to take, print or refuse a job.
inline constexpr std::chrono::seconds kSchedulerLimit{30};

// The real CUPS spooler, whose press pauses once it has handed pauseAfter bytes over, until the
// test releases it.
class PausingSpooler : public Spooler {
 public:
  // Owns the real spooler but borrows the gate, so the gate must outlive the press that writes
  // through it.
  PausingSpooler(std::unique_ptr<Spooler> real, testing::PrintScript& gate)
      : real_(std::move(real)), gate_(gate) {}
  bool OpenPrinter(const std::string& name) override { return real_->OpenPrinter(name); }
  bool StartDocument(const std::string& title) override { return real_->StartDocument(title); }
  bool StartPage() override { return real_->StartPage(); }
  bool Write(const char* data, std::size_t size) override {
    {
      // The lock covers the gate's fields and ends before the real write, so the test can read the
      // gate while the spooler is busy.
      std::unique_lock lock(gate_.mutex);
      // The check comes before this block is counted: with pauseAfter at 16777216, the write that
      // finds written already there stops with none of its own bytes passed on. paused stays true
      // afterwards, so a gate stops the press once. A pauseAfter of 0 would stop the very first
      // write.
      if (gate_.written >= gate_.pauseAfter && !gate_.paused) {
        gate_.paused = true;
        gate_.changed.notify_all();
        // Waiting gives up the mutex, which lets the test read paused and release the gate. The
        // predicate covers spurious wakeups, and returns at once if the release came first.
        gate_.changed.wait(lock, [this] { return gate_.released; });
      }
      gate_.written += size;
    }
    return real_->Write(data, size);
  }
  void EndPage() override { real_->EndPage(); }
  bool EndDocument() override { return real_->EndDocument(); }
  int DocumentId() const override { return real_->DocumentId(); }
  void CancelDocument() override { real_->CancelDocument(); }
  void ClosePrinter() override { real_->ClosePrinter(); }

 private:
  std::unique_ptr<Spooler> real_;
  testing::PrintScript& gate_;
};

// The real CUPS status reader, counting the questions about jobs it has answered.
class CountingStatus : public SpoolerStatus {
 public:
  CountingStatus(std::unique_ptr<SpoolerStatus> real, testing::PrintScript& gate)
      : real_(std::move(real)), gate_(gate) {}
  PrinterStatus QueryPrinter(const std::string& name) override { return real_->QueryPrinter(name); }
  SpoolJobState QueryJob(int id) override {
    const SpoolJobState state = real_->QueryJob(id);
    gate_.Change([this] { ++gate_.jobQueries; });
    return state;
  }
  bool CancelJob(int id) override { return real_->CancelJob(id); }
  void CutOffAt(std::chrono::steady_clock::time_point deadline) override {
    real_->CutOffAt(deadline);
  }

 private:
  std::unique_ptr<SpoolerStatus> real_;
  testing::PrintScript& gate_;
};

class PausingPrintService : public PrintService {
 public:
  explicit PausingPrintService(const PrintService& real) : real_(real) {}
  std::unique_ptr<Spooler> NewSpooler() const override {
    return std::make_unique<PausingSpooler>(real_.NewSpooler(), gate);
  }
  std::unique_ptr<SpoolerStatus> NewStatus() const override {
    return std::make_unique<CountingStatus>(real_.NewStatus(), gate);
  }
  mutable testing::PrintScript gate;

 private:
  const PrintService& real_;
};

// The exit status of a shell command, run outside the jobs folder the window went into.
int Shell(const std::string& command) { return std::system(("cd / && " + command).c_str()); }

// The output of a shell command.
std::string Output(const std::string& command) {
  std::string output;
  // Reads standard output alone; the result stays empty if the pipe cannot be opened.
  if (FILE* pipe = popen(("cd / && " + command).c_str(), "r")) {
    char buffer[4096];
    // fread returns 0 at the end of the output, which ends the loop; the last, shorter block is
    // appended by its real length.
    while (const std::size_t got = std::fread(buffer, 1, sizeof(buffer), pipe))
      output.append(buffer, got);
    pclose(pipe);
  }
  return output;
}

class CupsPrintPanelTest : public testing::WindowLogTest {
 protected:
  // The skip returns before captures_ is set, and TearDown, which still runs after a skip, takes
  // the empty string as the sign that there is no scheduler to restore.
  void SetUp() override {
    const char* scheduler = std::getenv("QUILLAVEN_TEST_CUPSD");
    if (scheduler == nullptr) GTEST_SKIP() << "needs the private scheduler of print_panel_test.sh";
    captures_ = std::string(scheduler) + "/out/cap/";
    WindowLogTest::SetUp();
    std::filesystem::create_directories(folder_ / "jobs");
  }
  void TearDown() override {
    // A press still paused by a failed check has to go on first, since destroying the window waits
    // for it.
    pausing_.gate.Release();
    window_.reset();
    // Undoes a cupsdisable or cupsreject that a failed test left behind, so the next test finds
    // the queue started and accepting.
    if (!captures_.empty()) Shell("cupsenable cap; cupsaccept cap");
    testing::WindowLogTest::TearDown();
  }
  // A job of size bytes for printer in the jobs folder, then the window that lists it.
  TfrmJobs& Open(const std::string& printer, std::size_t size, int copies = 1,
                 const PrintService* service = nullptr) {
    window_.reset();  // one window at a time: each opens the hand-off port
    data_ = folder_ / "jobs/labels.prn";
    std::string bytes(size, '\0');
    // The values repeat every 256 bytes, but shift by one after each 4093, so blocks of the job
    // differ. Byte 4092 is 132, and byte 4093 is 164 rather than 163.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 31 + i / 4093);
    testing::WriteBytes(data_, bytes);
    // Both files are in place before the window is built, and they have the same names on each
    // call, so a later Open overwrites what an earlier one left.
    testing::WriteBytes(data_ + ".job", "file=" + data_ + "\nname=Labels\nprinter=" + printer +
                                            "\ncopies=" + std::to_string(copies) + "\n");
    auto services = platform_.Services();
    // The window keeps using this service, so it must outlive the window; null leaves the
    // platform's own.
    if (service != nullptr) services.jobs.printing = service;
    window_ = std::make_unique<TfrmQuillaven>(folder_ / "quillaven", services);
    // The reference is good until the window is reset, which the next Open also does.
    return *window_->JobPanels()[0];
  }
  // False as soon as one of the two is gone, so tests of deletion look at the files separately.
  bool FilesExist() const {
    return std::filesystem::exists(data_) && std::filesystem::exists(data_ + ".job");
  }
  bool Logged(const std::string& line) const {
    for (std::size_t i = 0; i < logged_.Count(); ++i)
      if (logged_[i] == line) return true;
    return false;
  }
  // Captures pile up from test to test and come in no fixed order, so tests compare counts taken
  // before and after.
  std::vector<std::string> Captures() const {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(captures_))
      if (entry.path().extension() == ".data") files.push_back(entry.path());
    return files;
  }
  static bool StateIs(TfrmJobs& panel, const QString& text) {
    return WaitUntil([&] { return panel.lbPrinterState->text() == text; }, kSchedulerLimit);
  }

  // Built from the inherited platform_, which exists by then. Declared before window_, so it is
  // destroyed after the window that may use it.
  PausingPrintService pausing_{platform_.printService};
  std::string captures_;
  std::string data_;
  std::unique_ptr<TfrmQuillaven> window_;
};

TEST_F(CupsPrintPanelTest, CopiesThatAllPrintGoWholeToTheQueueAndTakeTheFilesWithThem) {
  const std::size_t before = Captures().size();
  TfrmJobs& panel = Open("cap", 200000, 3);
  ASSERT_TRUE(StateIs(panel, "Printer idle, accepting jobs"));
  QTest::mouseClick(panel.btnSendToPrinter, Qt::LeftButton);
  ASSERT_TRUE(WaitUntil([&] { return panel.isHidden(); }, kSchedulerLimit));
  EXPECT_FALSE(std::filesystem::exists(data_));
  ASSERT_EQ(Captures().size(), before + 3);
  EXPECT_EQ(Output("lpstat -o"), "");
}

TEST_F(CupsPrintPanelTest, ALargeJobShowsProgressAndCancelledHalfWayLeavesNothingInTheQueue) {
  const std::size_t size = 32 * 1024 * 1024;
  const std::size_t before = Captures().size();
  pausing_.gate.pauseAfter = size / 2;
  TfrmJobs& panel = Open("cap", size, 1, &pausing_);
  QTest::mouseClick(panel.btnSendToPrinter, Qt::LeftButton);
  std::vector<int> shown;
  ASSERT_TRUE(WaitUntil(
      [&] {
        if (shown.empty() || shown.back() != panel.pbPrinting->value())
          shown.push_back(panel.pbPrinting->value());
        return pausing_.gate.Read<bool>([&] { return pausing_.gate.paused; }) &&
               panel.pbPrinting->value() == 50;
      },
      kSchedulerLimit));
  EXPECT_GT(shown.size(), 1u) << "the bar moved on its way to half";
  QTest::mouseClick(panel.BitBtn2, Qt::LeftButton);
  pausing_.gate.Release();
  ASSERT_TRUE(WaitUntil([&] { return !panel.Printing(); }, kSchedulerLimit));

  EXPECT_EQ(panel.lbStatus->text(), "Printing cancelled. The job's files are kept.");
  EXPECT_TRUE(Logged("Print cancelled: " + data_));
  EXPECT_TRUE(FilesExist());
  EXPECT_FALSE(panel.isHidden());
  // Nothing is left in the queue, so no backend runs for it any more.
  EXPECT_EQ(Output("lpstat -o"), "") << "nothing left in the queue";
  EXPECT_EQ(Captures().size(), before) << "nothing of it printed";
}

TEST_F(CupsPrintPanelTest, AStoppedQueueHoldsThePanelWithItsFilesUntilItIsStartedAgain) {
  ASSERT_EQ(Shell("cupsdisable cap"), 0);
  pausing_.gate.pauseAfter = std::numeric_limits<std::uint64_t>::max();  // no pause
  TfrmJobs& panel = Open("cap", 1000, 1, &pausing_);
  ASSERT_TRUE(StateIs(panel, "Printer stopped, accepting jobs"));
  QTest::mouseClick(panel.btnSendToPrinter, Qt::LeftButton);
  ASSERT_TRUE(WaitUntil(
      [&] {
        return panel.lbStatus->text() == "Sent; waiting for the printer to print 1 of 1 copies";
      },
      kSchedulerLimit));
  const int asked = pausing_.gate.Read<int>([&] { return pausing_.gate.jobQueries; });
  ASSERT_TRUE(WaitUntil(
      [&] {
        return pausing_.gate.Read<bool>([&] { return pausing_.gate.jobQueries >= asked + 3; });
      },
      kSchedulerLimit))
      << "waited for three more questions about the job while the queue is stopped";
  EXPECT_TRUE(panel.Printing());
  EXPECT_TRUE(FilesExist());
  EXPECT_FALSE(panel.isHidden());
  EXPECT_NE(Output("lpstat -o cap"), "") << "the job waits in the queue";

  ASSERT_EQ(Shell("cupsenable cap"), 0);
  ASSERT_TRUE(WaitUntil([&] { return panel.isHidden(); }, kSchedulerLimit));
  EXPECT_FALSE(std::filesystem::exists(data_));
  EXPECT_FALSE(std::filesystem::exists(data_ + ".job"));
}

TEST_F(CupsPrintPanelTest, AQueueThatAbortsTheJobKeepsTheFilesAndThePanelSaysSo) {
  TfrmJobs& panel = Open("broken", 1000);
  QTest::mouseClick(panel.btnSendToPrinter, Qt::LeftButton);
  ASSERT_TRUE(WaitUntil([&] { return !panel.Printing(); }, kSchedulerLimit));
  EXPECT_EQ(panel.lbStatus->text(), "The printer aborted 1 of 1 copies. The job's files are kept.");
  EXPECT_TRUE(Logged("Print aborted by the printer: " + data_));
  EXPECT_TRUE(FilesExist());
  EXPECT_FALSE(panel.isHidden());
  // Print is offered again, so the kept files can be sent once more.
  EXPECT_TRUE(panel.btnSendToPrinter->isEnabled());
}

TEST_F(CupsPrintPanelTest, ThePrinterStateFollowsRejectAndAccept) {
  // Nothing is printed here; the label has to change by itself after each command.
  TfrmJobs& panel = Open("cap", 10);
  EXPECT_TRUE(StateIs(panel, "Printer idle, accepting jobs"));
  ASSERT_EQ(Shell("cupsreject cap"), 0);
  EXPECT_TRUE(StateIs(panel, "Printer idle, not accepting jobs"));
  ASSERT_EQ(Shell("cupsaccept cap"), 0);
  EXPECT_TRUE(StateIs(panel, "Printer idle, accepting jobs"));
  EXPECT_EQ(panel.lbPrinterState->accessibleName(), "Printer idle, accepting jobs");
}

// What the panel says of its printer is what Print meets: a printer the spooler cannot open.
TEST_F(CupsPrintPanelTest, APrinterPrintCannotOpenIsNoSuchPrinter) {
  // One name has no queue at all; the other names an instance that the existing queue cap does not
  // have.
  for (const char* printer : {"nosuch", "cap/nosuchinstance"}) {
    TfrmJobs& panel = Open(printer, 10);
    const std::size_t captured = Captures().size();
    EXPECT_TRUE(StateIs(panel, "No such printer")) << printer;
    QTest::mouseClick(panel.btnSendToPrinter, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return !panel.Printing(); }, kSchedulerLimit)) << printer;
    EXPECT_TRUE(Logged("Error: OpenPrinter()")) << printer;
    EXPECT_EQ(Captures().size(), captured) << printer;
    // Otherwise the second printer's check could pass on the line logged for the first.
    logged_.Clear();
  }
}

}  // namespace
}  // namespace quillaven
