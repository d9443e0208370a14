// The window's and the panels' behaviour in the core, without a front end: a manual event loop,
// a print service that prints at once, and views that record what they are told.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/settings.h"
#include "fake_environment.h"
#include "fake_front_end.h"
#include "fake_spooler.h"
#include "intake/job_list.h"
#include "intake/job_rows.h"
#include "interfaces/exception.h"
#include "interfaces/file_system_directories.h"
#include "log_registry.h"
#include "platform/posix/file_locks_posix.h"
#include "platform/posix/iconv_text_converter.h"
#include "test_folder.h"

namespace quillaven {
namespace {

using testing::TestFolder;

class NoEnvironment : public ProcessEnvironment {
 public:
  std::vector<std::string> Variables() const override { return {}; }
};

class NoPrinters : public PrinterCatalog {
 public:
  bool EnumPrinters(std::vector<std::string>& names, int&) override {
    names.clear();
    return true;
  }
  std::optional<std::string> QueryPrinter(const std::string&) override { return std::nullopt; }
};

class WindowModelsTest : public testing::LogRegistryTest {
 protected:
  void SetUp() override {
    SetLog(&log_);
    SettingsList().Clear();
    std::filesystem::create_directories(folder_ / "jobs");
  }
  // A ticket in the jobs folder for a data file of its own; its path.
  std::string Ticket(const std::string& name, const std::string& extra = "") {
    const std::string data = folder_ / ("jobs/" + name);
    testing::WriteBytes(data, "data of " + name);
    testing::WriteBytes(data + ".job",
                        "file=" + data + "\nname=" + name + "\nprinter=cap\n" + extra);
    return data + ".job";
  }
  std::vector<std::string> Logged() const {
    std::vector<std::string> lines;
    for (const auto& entry : transcript_) lines.push_back(entry.substr(4));
    return lines;
  }
  bool Has(const std::vector<std::string>& notices, const std::string& notice) const {
    return std::find(notices.begin(), notices.end(), notice) != notices.end();
  }

  TestFolder folder_;
  testing::Transcript transcript_;
  testing::TranscriptLog log_{transcript_};
  PosixFileLocks locks_;
  IconvTextConverter text_{"UTF-8"};
  testing::Transcript spooled_;
  testing::FakeSpooler spooler_{spooled_};
  testing::InstantPrintService printing_;
  testing::ManualEventLoop loop_;
  PanelServices services_{{locks_, text_, spooler_, &printing_}, loop_};
  testing::RecordingJobListView jobsView_;
};

// Construction in its order; a failed one is counted too, so its number is skipped.
TEST_F(WindowModelsTest, APanelIsCountedNamedAndLogsItsParametersThenItsLocks) {
  JobList jobs(services_, jobsView_);
  const std::string ticket = Ticket("a.prn", "copies=3\n");
  const std::int32_t before = JobCounter();
  EXPECT_THROW(jobs.AddJob(folder_ / "missing.job"), EFOpenError);
  jobs.AddJob(ticket);
  ASSERT_EQ(jobs.Count(), 1u);
  EXPECT_EQ(jobs[0].Name(), "frmJobs" + std::to_string(before + 2));
  EXPECT_EQ(jobsView_.notices, std::vector<std::string>{"added " + jobs[0].Name()});
  const std::string data = folder_ / "jobs/a.prn";
  EXPECT_EQ(Logged(), (std::vector<std::string>{
                          "Add Job: " + folder_ / "missing.job", "Add Job: " + ticket,
                          "Job parameter:", "\tfile: " + data, "\tname: a.prn   ", "\tprinter: cap",
                          "\tcopies: 3", "Lock file successfully: " + data,
                          "Lock file successfully: " + ticket}));
  EXPECT_EQ(jobs[0].GetCopies(), 3);
  EXPECT_EQ(jobs[0].PrinterStateText(), "Checking the printer\u2026");
  ASSERT_TRUE(
      loop_.RunUntil([&] { return jobs[0].PrinterStateText() != "Checking the printer\u2026"; }));
  EXPECT_EQ(jobs[0].PrinterStateText(), "Printer idle, accepting jobs");
  EXPECT_TRUE(Has(jobsView_.notices, "changed " + jobs[0].Name() + " printer state"));
}

// The rows a scroll box shows: tops as running sums of each row's height, the rows a viewport
// shows in part or whole, a row brought on screen, and rows measured again once one grows.
TEST_F(WindowModelsTest, JobRowsGiveTheRowsAViewportShowsAndBringARowOnScreen) {
  JobList jobs(services_, jobsView_);
  for (int i = 0; i < 5; ++i) jobs.AddJob(Ticket("r" + std::to_string(i)));
  std::map<const JobPanel*, int> heights;
  JobRows rows([&](const JobPanel& panel) { return heights[&panel]; });
  for (std::size_t i = 0; i < jobs.Count(); ++i) {
    heights[&jobs[i]] = 73;
    rows.Add(jobs[i]);
  }
  heights[&jobs[2]] = 100;  // a row with its status line
  rows.Invalidate();
  EXPECT_EQ(rows.Total(), 4 * 73 + 100);
  EXPECT_EQ(rows.Top(3), 2 * 73 + 100);

  const struct {
    int top, height;
    std::size_t first, end;
  } viewports[] = {
      {0, 73, 0, 1},      // exactly the first row
      {0, 74, 0, 2},      // a pixel of the second
      {72, 2, 0, 2},      // the last pixel of one and the first of the next
      {146, 100, 2, 3},   // exactly the tall row
      {300, 1000, 3, 5},  // past the end
      {0, 0, 0, 0},       // nothing high shows nothing
  };
  for (const auto& v : viewports) {
    const auto [first, end] = rows.Shown(v.top, v.height);
    EXPECT_EQ(first, v.first) << v.top << "+" << v.height;
    EXPECT_EQ(end, v.end) << v.top << "+" << v.height;
  }

  EXPECT_EQ(rows.TopShowing(4, 0, 150), 4 * 73 + 100 - 150) << "scrolled down to the last";
  EXPECT_EQ(rows.TopShowing(0, 200, 150), 0) << "scrolled up to the first";
  EXPECT_EQ(rows.TopShowing(1, 50, 150), 50) << "already whole on screen";
  EXPECT_EQ(rows.TopShowing(2, 0, 50), 146) << "a row higher than the viewport shows its top";

  heights[&jobs[0]] = 90;
  EXPECT_TRUE(rows.Resized(jobs[0]));
  EXPECT_FALSE(rows.Resized(jobs[1]));
  EXPECT_EQ(rows.Top(1), 90);
  rows.Remove(jobs[0]);
  EXPECT_EQ(rows.RowOf(&jobs[0]), rows.Count());
  EXPECT_EQ(rows.At(0), &jobs[1]);
  EXPECT_EQ(rows.Total(), 3 * 73 + 100);
}

TEST_F(WindowModelsTest, CopiesStayInTheSpinBoxRangeAndTypedCharactersAboveNineAreRefused) {
  const struct {
    const char* copies;
    int shown;
  } cases[] = {{"", 1},          {"5", 5},         {"0", 1},        {"-3", 1},
               {"10000", 10000}, {"20000", 10000}, {"70000", 4464}, {"x", 1}};
  JobList jobs(services_, jobsView_);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const std::string extra =
        *cases[i].copies ? std::string("copies=") + cases[i].copies + "\n" : "";
    jobs.AddJob(Ticket("c" + std::to_string(i), extra));
    EXPECT_EQ(jobs[i].GetCopies(), cases[i].shown) << cases[i].copies;
  }
  jobs[0].SetCopies(0);
  EXPECT_EQ(jobs[0].GetCopies(), 1);
  jobs[0].SetCopies(10001);
  EXPECT_EQ(jobs[0].GetCopies(), 10000);
  for (const char key : {'0', '9', '-', ' ', '\b', '+'})
    EXPECT_TRUE(JobPanel::edCopiesKeyPress(key)) << key;
  for (const char key : {':', 'a', 'Z', '\xE9'})
    EXPECT_FALSE(JobPanel::edCopiesKeyPress(key)) << key;
}

TEST_F(WindowModelsTest, PrintWithDeletionTakesTheFilesAndHidesThePanel) {
  JobList jobs(services_, jobsView_);
  jobs.AddJob(Ticket("a.prn", "copies=2\n"));
  JobPanel& panel = jobs[0];
  panel.btnSendToPrinterClick();
  EXPECT_TRUE(panel.Printing());
  EXPECT_TRUE(Has(jobsView_.notices, "changed " + panel.Name() + " printing"));
  ASSERT_TRUE(loop_.RunUntil([&] { return !panel.Printing(); }));
  EXPECT_EQ(printing_.Documents(), 2);
  EXPECT_TRUE(panel.Hidden());
  EXPECT_TRUE(Has(jobsView_.notices, "changed " + panel.Name() + " hidden"));
  EXPECT_FALSE(std::filesystem::exists(folder_ / "jobs/a.prn"));
  EXPECT_FALSE(std::filesystem::exists(folder_ / "jobs/a.prn.job"));
  EXPECT_EQ(jobs.Count(), 1u) << "a hidden panel stays listed";
}

TEST_F(WindowModelsTest, PrintWithoutDeletionSaysWhatPrintedAndKeepsTheFiles) {
  JobList jobs(services_, jobsView_);
  jobs.AddJob(Ticket("a.prn"));
  JobPanel& panel = jobs[0];
  panel.SetDeleteAfterPrinting(false);
  panel.SetCopies(3);
  panel.btnSendToPrinterClick();
  ASSERT_TRUE(loop_.RunUntil([&] { return !panel.Printing(); }));
  EXPECT_EQ(panel.StatusText(), "Printed: 3 of 3 copies completed.");
  EXPECT_FALSE(panel.StatusIsProblem());
  EXPECT_EQ(panel.Progress(), 100);
  EXPECT_FALSE(panel.Hidden());
  EXPECT_TRUE(std::filesystem::exists(folder_ / "jobs/a.prn.job"));
  EXPECT_TRUE(panel.TheJob().DataFileHeld());
}

TEST_F(WindowModelsTest, TheScanListsTicketsInNameOrderOnceAndFindsPanelsByTheirExactPath) {
  JobList jobs(services_, jobsView_);
  for (const char* name : {"b", "A", "c"}) Ticket(name);
  std::filesystem::rename(folder_ / "jobs/A.job", folder_ / "jobs/A.JOB");
  JobFileList list;
  list.SetDirectory(folder_ / "jobs/");
  list.SetMask("*.job");
  jobs.ScanJobsDirectory(list);
  jobs.ScanJobsDirectory(list);
  ASSERT_EQ(jobs.Count(), 3u) << "a ticket with a panel is not added again";
  EXPECT_EQ(jobs[0].GetTicketFileName(), "A.JOB");
  EXPECT_EQ(jobs[1].GetTicketFileName(), "b.job");
  EXPECT_EQ(jobs[2].GetTicketFileName(), "c.job");
  EXPECT_EQ(jobs.FindJobPanel("b.job"), &jobs[1]);
  EXPECT_EQ(jobs.FindJobPanel("B.job"), nullptr);
  EXPECT_EQ(jobs.FindJobPanel(folder_ / "jobs/b.job"), nullptr);
}

TEST_F(WindowModelsTest, DeleteLogsEachFileAndRemovesThePanelOnceTheClickIsHandled) {
  JobList jobs(services_, jobsView_);
  jobs.AddJob(Ticket("a.prn"));
  const std::string data = folder_ / "jobs/a.prn";
  std::filesystem::remove(data + ".job");
  const std::string name = jobs[0].Name();
  transcript_.clear();
  jobs.BitBtn1Click(jobs[0]);
  EXPECT_EQ(Logged(), (std::vector<std::string>{"Unlock file " + data,
                                                "Unlock file " + folder_ / "jobs/a.prn.job",
                                                "Delete file " + data + ".job. Error.",
                                                "Delete file " + data + ". Successfully."}));
  EXPECT_EQ(jobs.Count(), 0u);
  EXPECT_EQ(jobsView_.notices.back(), "removed " + name);
  EXPECT_EQ(jobs.FindJobPanel(data + ".job"), nullptr);
  EXPECT_TRUE(loop_.RunOne()) << "the panel itself goes once the click has been handled";
}

class MainWindowModelTest : public WindowModelsTest {
 protected:
  std::unique_ptr<MainWindow> Open(const std::string& settings) {
    SettingsList().SetText(settings);
    auto window =
        std::make_unique<MainWindow>(folder_ / "quillaven", services(), loop_, view_, jobsView_);
    window->Start();
    return window;
  }
  WindowServices services() {
    return {services_.jobs, store_, notifier_, environment_, directories_, printers_};
  }

  testing::FakeEnvironmentStore store_;
  testing::FakeEnvironmentNotifier notifier_{store_.journal};
  NoEnvironment environment_;
  FileSystemDirectories directories_;
  NoPrinters printers_;
  testing::RecordingWindowView view_;
};

TEST_F(MainWindowModelTest, MinimizeOnExitFollowsTheSettingAndATrueOneIsWrittenBackAsTrue) {
  const struct {
    const char* settings;
    bool ticked;
    const char* after;
  } cases[] = {
      {"MiniToExit=TRUE", true, "MiniToExit=true\r\n"},
      {"minitoexit=1", true, "MiniToExit=true\r\n"},
      {"MiniToExit=0", false, "MiniToExit=0\r\n"},
      {"MiniToExit=no", false, "MiniToExit=no\r\n"},
      {"", false, ""},
  };
  for (const auto& c : cases) {
    view_.calls.clear();
    auto window = Open(c.settings);
    EXPECT_EQ(window->MinimizeOnExit(), c.ticked) << c.settings;
    EXPECT_EQ(view_.calls.front(), "jobs page") << "always opens on the Jobs page";
    EXPECT_EQ(std::count(view_.calls.begin(), view_.calls.end(), "tick"), c.ticked ? 1 : 0);
    EXPECT_EQ(SettingsList().Text(), c.after) << c.settings;
  }
}

TEST_F(MainWindowModelTest, TheCloseDecisionSendsToTheTrayUntilExit) {
  auto window = Open("");
  EXPECT_TRUE(window->FormCloseQuery()) << "box unticked: any close ends the program";
  window->cbMinOnExitClick(true);
  EXPECT_EQ(SettingsList().Text(), "MiniToExit=true\r\n");
  EXPECT_FALSE(window->FormCloseQuery());
  EXPECT_EQ(view_.calls.back(), "to tray");
  window->cmdExitClick();
  EXPECT_EQ(view_.calls.back(), "close");
  EXPECT_TRUE(window->FormCloseQuery()) << "Exit closes whatever the box says";
}

TEST_F(MainWindowModelTest, StartUpFillsTheMemoReportsAndListsWaitingJobsLast) {
  Ticket("a.prn");
  auto window = Open("");
  ASSERT_EQ(view_.memo.size(), 9u);
  EXPECT_EQ(view_.memo[0], "Set Environment Variables:");
  EXPECT_EQ(window->Paths().JobsDir, folder_ / "jobs/");
  const auto lines = Logged();
  const auto report = std::find(lines.begin(), lines.end(), "Found Printers:");
  const auto added = std::find(lines.begin(), lines.end(), "Add Job: a.prn.job");
  ASSERT_NE(report, lines.end());
  ASSERT_NE(added, lines.end());
  EXPECT_LT(report, added) << "the reports come before any job";
  EXPECT_EQ(window->Jobs().Count(), 1u);
  window->btnSetEnvClick(false);
  EXPECT_EQ(notifier_.changes.size(), 2u) << "Install announces its two passes";
}

}  // namespace
}  // namespace quillaven
