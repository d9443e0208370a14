// The main window's model without a front end: "Minimize on exit", the close decision, and the
// start-up in its order.
#include "app/main_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/settings.h"
#include "fake_environment.h"
#include "interfaces/directories.h"
#include "job_list_fixture.h"
#include "stand_in_services.h"
#include "system_services.h"
#include "test_folder.h"
#include "views/history_rows.h"

namespace quillaven {
namespace {

using testing::NoEnvironment;
using testing::NoPrinters;

class MainWindowTest : public testing::JobListFixture {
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
  // Built on the store's journal, so store_ has to be declared first.
  testing::FakeEnvironmentNotifier notifier_{store_.journal};
  NoEnvironment environment_;
  FileSystemDirectories directories_;
  NoPrinters printers_;
  testing::RecordingWindowView view_;
};

TEST_F(MainWindowTest, MinimizeOnExitFollowsTheSettingAndATrueOneIsWrittenBackAsTrue) {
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
    EXPECT_EQ(view_.calls.front(), "jobs page") << "always opens on the Jobs page";
    EXPECT_EQ(std::count(view_.calls.begin(), view_.calls.end(), "tick"), c.ticked ? 1 : 0);
    EXPECT_EQ(SettingsList().Text(), c.after) << c.settings;
    // The box, ticked, keeps the window from closing.
    EXPECT_EQ(window->MayClose(), !c.ticked) << c.settings;
  }
}

TEST_F(MainWindowTest, TheCloseDecisionSendsToTheTrayUntilExit) {
  auto window = Open("");
  EXPECT_TRUE(window->MayClose()) << "box unticked: any close ends the program";
  window->SetMinimizeOnExit(true);
  EXPECT_EQ(SettingsList().Text(), "MiniToExit=true\r\n");
  EXPECT_FALSE(window->MayClose());
  EXPECT_EQ(view_.calls.back(), "to tray");
  window->Exit();
  EXPECT_EQ(view_.calls.back(), "close");
  EXPECT_TRUE(window->MayClose()) << "Exit closes whatever the box says";
}

TEST_F(MainWindowTest, StartUpFillsTheMemoReportsAndListsWaitingJobsLast) {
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
  window->InstallEnvironment(false);
  EXPECT_EQ(notifier_.changes.size(), 2u) << "Install announces its two passes";
}

// A hand-off of a ticket listed already, however its path is spelt, also once the job printed and
// went, is a line in the run log, not an error; nothing is listed twice. New files under its
// name are a new job.
TEST_F(MainWindowTest, AHandOffOfAListedTicketIsALineAndNewFilesUnderItsNameAreANewJob) {
  Ticket("a.prn");
  auto window = Open("");
  ASSERT_EQ(window->Jobs().Count(), 1u);
  for (const std::string& text : {folder_ / "jobs/a.prn.job", folder_ / "jobs/./a.prn.job",
                                  folder_ / "jobs//a.prn.job", std::string("a.prn.job")}) {
    transcript_.clear();
    EXPECT_NO_THROW(window->TextHandedOver(text)) << text;
    EXPECT_EQ(Logged(), std::vector<std::string>{"Hand-off of a job listed already: " + text});
  }
  EXPECT_EQ(window->Jobs().Count(), 1u);

  JobPanel& panel = window->Jobs()[0];
  panel.Print();
  ASSERT_TRUE(loop_.RunUntil([&] { return !panel.Printing(); }));
  ASSERT_TRUE(panel.Hidden());
  transcript_.clear();
  EXPECT_NO_THROW(window->TextHandedOver(folder_ / "jobs/a.prn.job"));
  EXPECT_EQ(Logged(), std::vector<std::string>{"Hand-off of a job listed already: " +
                                               folder_ / "jobs/a.prn.job"});

  Ticket("a.prn", "copies=3\n");
  window->TextHandedOver(folder_ / "jobs/a.prn.job");
  ASSERT_EQ(window->Jobs().Count(), 2u);
  EXPECT_EQ(window->Jobs()[1].GetCopies(), 3);
  EXPECT_EQ(window->Jobs()[0].Origin(), JobOrigin::kScan);
  EXPECT_EQ(window->Jobs()[1].Origin(), JobOrigin::kHandOff);
}

// With KeepPrinted, a job printed with "Delete afte printing" goes into "printed", from where
// "Print again" lists it anew with the copies printed last; the History page's rows hear of it.
TEST_F(MainWindowTest, KeptPrintedJobsArePrintedAgainAsNewJobsAndGoAfterTheirDays) {
  Ticket("a.prn", "copies=2\n");
  auto window = Open("KeepPrinted=5");
  HistoryRows rows(window->Record(), window->Kept());
  struct Told : HistoryView {
    void HistoryRowsChanged() override { ++count; }
    int count = 0;
  } told;
  rows.SetView(&told);
  rows.SetShown(true);
  window->Jobs().AddObserver(rows);
  JobPanel& panel = window->Jobs()[0];
  panel.Print();
  ASSERT_TRUE(loop_.RunUntil([&] { return !panel.Printing(); }));
  ASSERT_TRUE(panel.Hidden());
  EXPECT_EQ(told.count, 2) << "shown, then read again at the press's end";
  const std::string kept = folder_ / "printed/a.prn";
  EXPECT_EQ(testing::ReadBytes(kept), "data of a.prn");
  EXPECT_FALSE(std::filesystem::exists(folder_ / "jobs/a.prn"));

  RecordEntry entry;
  entry.data.identity = *locks_.IdentityOf(kept);
  entry.copiesAsked = 2;
  entry.copiesPrinted = 2;
  window->PrintAgain(entry);
  ASSERT_EQ(window->Jobs().Count(), 2u);
  JobPanel& again = window->Jobs()[1];
  EXPECT_EQ(again.Origin(), JobOrigin::kAgain);
  EXPECT_EQ(again.GetCopies(), 2);
  EXPECT_EQ(again.TheJob().DataFileName(), folder_ / "jobs/a.prn");
  EXPECT_EQ(testing::ReadBytes(folder_ / "jobs/a.prn"), "data of a.prn");
  EXPECT_EQ(told.count, 3) << "the new job's listing";
  window->Jobs().RemoveObserver(rows);

  RecordEntry notKept;
  notKept.data.identity = *locks_.IdentityOf(folder_ / "jobs/a.prn.job");
  window->PrintAgain(notKept);
  EXPECT_EQ(window->Jobs().Count(), 2u) << "a job not kept is not listed again";
  window.reset();

  // KeepPrinted 0: what was kept goes at the next start.
  window = Open("KeepPrinted=0");
  EXPECT_FALSE(std::filesystem::exists(kept));
  EXPECT_FALSE(std::filesystem::exists(kept + ".job"));
}

// The window keeps the job record: a job printed in an earlier run whose files stayed is listed
// at the next start with what became of it once the record is read, and "Print new jobs at once"
// does not print it again. Print pressed as the window starts is recorded all the same.
TEST_F(MainWindowTest, AJobPrintedInAnEarlierRunIsNotPrintedAgainOnItsOwn) {
  WindowServices kept = services();
  kept.recordAppender = &testing::SystemSyncedFileAppender();
  kept.recordReplacer = &testing::SystemFileReplacer();
  Ticket("a.prn");
  {
    SettingsList().SetText("");
    MainWindow window(folder_ / "quillaven", kept, loop_, view_, jobsView_);
    window.Start();
    ASSERT_NE(window.Record(), nullptr);
    ASSERT_EQ(window.Jobs().Count(), 1u);
    JobPanel& panel = window.Jobs()[0];
    panel.SetDeleteAfterPrinting(false);
    panel.Print();
    ASSERT_TRUE(loop_.RunUntil([&] { return !panel.Printing(); }))
        << "the press did not end within 20 s";
  }
  ASSERT_EQ(printing_.Documents(), 1);
  SettingsList().SetText("AutoPrint=true");
  MainWindow window(folder_ / "quillaven", kept, loop_, view_, jobsView_);
  window.Start();
  ASSERT_EQ(window.Jobs().Count(), 1u);
  // The window stands with its jobs listed before the record is read, beside it.
  EXPECT_EQ(window.Jobs()[0].StatusText(), "") << "the start waited for the record";
  loop_.RunUntil([] { return false; }, std::chrono::milliseconds(200));
  EXPECT_FALSE(window.Jobs()[0].Printing());
  EXPECT_EQ(printing_.Documents(), 1) << "printed again on its own";
  EXPECT_EQ(window.Jobs()[0].StatusText().rfind("Printed on ", 0), 0u)
      << window.Jobs()[0].StatusText();
}

}  // namespace
}  // namespace quillaven
