// Job panels and the job list driven through the real window by component names: construction and
// its log lines, the copies box, Delete, the start-up scan and handing the same ticket in twice.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <filesystem>

#include "app/settings.h"
#include "interfaces/exception.h"
#include "log_registry.h"
#include "logs/strings_log.h"
#include "ui/qt/frmjobframe.h"
#include "ui/qt/job_scroll_box.h"
#include "window_fixture.h"

namespace quillaven {
namespace {

using testing::ReadBytes;
using testing::WriteBytes;

// Writes tickets and data files into a real jobs folder, opens the window on it and checks the
// panels, the files and the log lines that result. Tickets written before the window opens are
// found by its start-up scan; later ones are handed in with AddJob. The window makes the jobs
// folder the current one, so scanned tickets go by bare names such as "a.job". The log collects
// lines from the whole start-up, which is why tests pick them by prefix or compare only the last
// few.
class JobListTest : public testing::WindowLogTest {
 protected:
  void SetUp() override {
    // The base class goes first, as in every gtest fixture that extends another; only then is the
    // jobs folder added.
    WindowLogTest::SetUp();
    std::filesystem::create_directories(folder_ / "jobs");
  }
  // A data file in the jobs folder and its ticket; returns the ticket's bare name.
  std::string Ticket(const std::string& data, const std::string& lines) {
    // Ticket("a.prn", ...) makes a.prn and a.prn.job, and the ticket's first line holds the full
    // path of a.prn. Calling it again with the same name overwrites both files.
    WriteBytes(folder_ / ("jobs/" + data), "DATA " + data);
    WriteBytes(folder_ / ("jobs/" + data + ".job"),
               "file=" + (folder_ / ("jobs/" + data)) + "\n" + lines);
    return data + ".job";
  }
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < logged_.Count(); ++i) lines.push_back(logged_[i]);
    return lines;
  }
  // Keeps the order in which the lines were logged, so results can be compared with a list. rfind
  // with position 0 looks at the start of the line only and does not search the rest.
  std::vector<std::string> LinesStartingWith(const std::string& prefix) const {
    std::vector<std::string> lines;
    for (const auto& line : Lines())
      if (line.rfind(prefix, 0) == 0) lines.push_back(line);
    return lines;
  }
  // Gives the names in the order of the panels, which is how the scan's sorting can be checked.
  std::vector<std::string> PanelNames(TfrmQuillaven& window) const {
    std::vector<std::string> names;
    for (auto* panel : window.JobPanels()) names.push_back(panel->GetTicketFileName());
    return names;
  }
};

TEST_F(JobListTest, ThePanelShowsTheTicketLogsItsParametersAndLocksBothFiles) {
  // The key is in capitals, the name is UTF-8 beyond ASCII and the count has a space before it.
  // The panel must still show the name and 7 copies, while the log keeps the space: "copies:  7"
  // with two.
  Ticket("a.prn", "NAME=Caf\xC3\xA9 labels\nprinter=cap\ncopies= 7\n");
  auto window = platform_.OpenWindow(folder_);
  ASSERT_EQ(window->JobPanels().size(), 1);
  TfrmJobs& panel = *window->JobPanels()[0];
  // The counter stands at the number of the panel made last, which is also the end of that panel's
  // object name.
  const int number = JobCounter();
  EXPECT_EQ(panel.objectName(), "frmJobs" + QString::number(number));
  EXPECT_EQ(panel.lbJobName->text(), QString::fromUtf8("file: Caf\u00e9 labels   "));
  EXPECT_EQ(panel.lbPrinterName->text(), "printer: cap");
  EXPECT_EQ(panel.GetCopies(), 7);
  EXPECT_EQ(panel.btnSendToPrinter->text(), "Print");
  EXPECT_EQ(panel.BitBtn2->text(), "Cancel");
  EXPECT_EQ(panel.BitBtn1->text(), "Delete");
  EXPECT_EQ(panel.chbDelAfterPrinting->text(), "Delete afte printing");
  EXPECT_TRUE(panel.chbDelAfterPrinting->isChecked());
  const std::string data = folder_ / "jobs/a.prn";
  const auto lines = Lines();
  const std::vector<std::string> expected = {"Add Job: a.prn.job",
                                             "Job parameter:",
                                             "\tfile: " + data,
                                             "\tname: Caf\xC3\xA9 labels   ",
                                             "\tprinter: cap",
                                             "\tcopies:  7",
                                             "Lock file successfully: " + data,
                                             "Lock file successfully: a.prn.job"};
  // Keeps the iterator arithmetic below within the list. Only the last eight lines are compared,
  // because the start-up reports come before them.
  ASSERT_GE(lines.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(lines.end() - expected.size(), lines.end()), expected);
  EXPECT_TRUE(panel.TheJob().DataFileHeld());
  EXPECT_TRUE(panel.TheJob().TicketFileHeld());
}

TEST_F(JobListTest, AVeryLongNameIsShownShortenedAndLoggedWhole) {
  // The label must cut a name of 100000 characters to fewer than 600, but the log line carries all
  // of it, followed by the three spaces that end every logged name here.
  const std::string name(100000, 'n');
  Ticket("a", "name=" + name);
  auto window = platform_.OpenWindow(folder_);
  const QString shown = window->JobPanels()[0]->lbJobName->text();
  EXPECT_LT(shown.size(), 600);
  EXPECT_TRUE(shown.startsWith("file: nnn"));
  EXPECT_EQ(LinesStartingWith("\tname: ").back(), "\tname: " + name + "   ");
}

TEST_F(JobListTest, TheScanListsVisiblePlainTicketsInCaseInsensitiveOrder) {
  Ticket("b", "");
  Ticket("A.JOB.data", "");
  // Turns the ticket A.JOB.data.job into A.JOB, which has its extension in capitals. Its file=
  // line still names A.JOB.data, so the data file is found all the same.
  std::filesystem::rename(folder_ / "jobs/A.JOB.data.job", folder_ / "jobs/A.JOB");
  Ticket("c", "");
  Ticket("r", "");
  // A ticket that may only be read is still listed.
  std::filesystem::permissions(folder_ / "jobs/r.job", std::filesystem::perms::owner_read);
  // The folder with a ticket's name, the hidden ticket and the text file must all be passed over
  // by the scan.
  std::filesystem::create_directory(folder_ / "jobs/x.job");
  WriteBytes(folder_ / "jobs/.h.job", "file=h");
  WriteBytes(folder_ / "jobs/notes.txt", "file=n");
  auto window = platform_.OpenWindow(folder_);
  EXPECT_EQ(PanelNames(*window), (std::vector<std::string>{"A.JOB", "b.job", "c.job", "r.job"}));
  EXPECT_EQ(LinesStartingWith("Add Job: "),
            (std::vector<std::string>{"Add Job: A.JOB", "Add Job: b.job", "Add Job: c.job",
                                      "Add Job: r.job"}));
  // Opening the window has moved the whole process into the jobs folder. current_path gives no
  // slash at the end, so one is added for the comparison.
  EXPECT_EQ(std::filesystem::current_path().string() + "/", folder_ / "jobs/");
}

TEST_F(JobListTest, AnEmptyJobsFolderAddsNothing) {
  auto window = platform_.OpenWindow(folder_);
  EXPECT_TRUE(window->JobPanels().empty());
  EXPECT_TRUE(LinesStartingWith("Add Job: ").empty());
}

// The empty list says how jobs come, for screen readers too, until a job is listed.
TEST_F(JobListTest, TheEmptyListSaysWhereJobsComeFromUntilOneIsListed) {
  auto window = platform_.OpenWindow(folder_);
  auto* text = window->pnlJobs->findChild<QLabel*>("lbEmptyList");
  ASSERT_NE(text, nullptr);
  // isVisibleTo asks whether the label would show if the window did; isVisible would be false
  // here, as the window is never shown.
  EXPECT_TRUE(text->isVisibleTo(window.get()));
  EXPECT_TRUE(text->text().startsWith("No jobs yet."));
  EXPECT_TRUE(text->text().contains(QString::fromStdString(folder_ / "jobs/")));
  EXPECT_EQ(text->accessibleName(), text->text());
  // The ticket is written only now, so the start-up scan had found an empty folder, and it is
  // handed in by its full path.
  window->AddJob(folder_ / ("jobs/" + Ticket("a", "")));
  EXPECT_FALSE(text->isVisibleTo(window.get())) << "gone as soon as a job is listed";
}

TEST_F(JobListTest, FindJobPanelComparesPathsByteForByte) {
  const std::string ticket = Ticket("a", "");
  auto window = platform_.OpenWindow(folder_);
  // The scan listed the ticket by its bare name, and that exact text is what is compared. Another
  // case finds nothing, nor does the full path, though it leads to the same file.
  EXPECT_NE(window->FindJobPanel("a.job"), nullptr);
  EXPECT_EQ(window->FindJobPanel("A.job"), nullptr);
  EXPECT_EQ(window->FindJobPanel(folder_ / "jobs/a.job"), nullptr);
}

TEST_F(JobListTest, TheSameTicketTwiceGivesOnePanelAndTheOpenErrorAndSkipsANumber) {
  Ticket("a", "");
  auto window = platform_.OpenWindow(folder_);
  // A panel that fails to open its ticket still uses up a number: if this is 5, the refused a.job
  // takes 6 and b.job below becomes frmJobs7, hence before + 2.
  const int before = JobCounter();
  try {
    window->AddJob("a.job");
    FAIL() << "the second panel was made";
  } catch (const EFOpenError& error) {
    EXPECT_EQ(error.Message(), "Cannot open file a.job");
  }
  EXPECT_EQ(window->JobPanels().size(), 1);
  Ticket("b", "");
  window->AddJob("b.job");
  EXPECT_EQ(window->JobPanels()[1]->objectName(), "frmJobs" + QString::number(before + 2));
}

TEST_F(JobListTest, AnUnreadableTicketStopsTheScanAndTheWindow) {
  Ticket("a", "");
  Ticket("b", "");
  Ticket("c", "");
  // A second platform object holds b.job locked, so the window's own attempt to open it must fail.
  // The lock has to last until the window has been tried.
  testing::WindowPlatform other;
  auto held = other.fileLocks.LockFile(folder_ / "jobs/b.job");
  ASSERT_NE(held, nullptr);
  EXPECT_THROW(platform_.OpenWindow(folder_), EFOpenError);
  // The "Add Job" line is written before the ticket is opened, so b.job appears although it
  // failed. c.job does not, because the error ends the scan.
  EXPECT_EQ(LinesStartingWith("Add Job: "),
            (std::vector<std::string>{"Add Job: a.job", "Add Job: b.job"}));
}

TEST_F(JobListTest, AJobsFolderThatCannotBeEnteredStopsTheWindowWithTheInOutError) {
  std::filesystem::remove_all(folder_ / "jobs");
  // A plain file now stands where the jobs folder should be, so it can neither be created nor
  // entered, and entering it gives ENOTDIR.
  WriteBytes(folder_ / "jobs", "a file in the way");
  try {
    // Built directly, since the error is expected to leave the constructor.
    std::make_unique<TfrmQuillaven>(folder_ / "quillaven", platform_.Services());
    FAIL() << "the window was built";
  } catch (const EInOutError& error) {
    EXPECT_EQ(error.ErrorCode(), ENOTDIR);
  }
  // The whole line is compared, so nothing may follow the closing bracket.
  EXPECT_EQ(LinesStartingWith("CreateDir(" + (folder_ / "jobs/")),
            (std::vector<std::string>{"CreateDir(" + (folder_ / "jobs/") + ")"}));
}

TEST_F(JobListTest, TheStartUpReportsComeBeforeTheFirstJobInTheirOrder) {
  Ticket("a", "");
  auto window = platform_.OpenWindow(folder_);
  const auto lines = Lines();
  // Gives the place of the first line with this prefix, or -1 when there is none.
  const auto at = [&](const std::string& prefix) {
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (lines[i].rfind(prefix, 0) == 0) return static_cast<int>(i);
    return -1;
  };
  EXPECT_LT(at("Environment variables:"), at("DirectoryExists: "));
  EXPECT_LT(at("DirectoryExists: "), at("CreateDir(" + (folder_ / "temp/")));
  // The log holds one line or the other, depending on whether the printers could be listed. The
  // missing one gives -1, so the larger value is the place of the line that is there: 12 and -1
  // give 12.
  const int printers = std::max(at("Found Printers:"), at("EnumPrinters failed: "));
  EXPECT_LT(at("CreateDir("), printers);
  EXPECT_LT(printers, at("Add Job: "));
  EXPECT_TRUE(std::filesystem::is_directory(folder_ / "temp"));
}

TEST_F(JobListTest, TheCopiesBoxTakesNothingAboveNineAndStaysWithin1To10000) {
  Ticket("a", "copies=3");
  auto window = platform_.OpenWindow(folder_);
  TfrmJobs& panel = *window->JobPanels()[0];
  // With the old text selected, the typed characters replace the 3. The x is refused and leaves
  // 12; without the selection the digits would be added to the 3.
  panel.edCopies->selectAll();
  QTest::keyClicks(panel.edCopies, "x12");
  EXPECT_EQ(panel.GetCopies(), 12) << "the letter was dropped";
  // Each end of the range is set first and then stepped past with an arrow key: the count must
  // stay at 1 and at 10000 instead of jumping to the other end.
  panel.udCopies->setValue(1);
  QTest::keyClick(panel.edCopies, Qt::Key_Down);
  EXPECT_EQ(panel.GetCopies(), 1);
  panel.udCopies->setValue(10000);
  QTest::keyClick(panel.edCopies, Qt::Key_Up);
  EXPECT_EQ(panel.GetCopies(), 10000) << "no wrap";
  // The box writes numbers by the locale, which may put a separator into 10000, so the expected
  // text is made the same way.
  EXPECT_EQ(panel.edCopies->text(), QLocale().toString(10000));
}

// Text the spin box would not take comes to the count that prints once the box is left.
TEST_F(JobListTest, CopiesTextOutOfRangeComesToTheCountThatPrintsWhenTheBoxIsLeft) {
  Ticket("a", "copies=3");
  auto window = platform_.OpenWindow(folder_);
  TfrmJobs& panel = *window->JobPanels()[0];
  // The cases share one panel and their order matters: the empty text keeps the 10000 left by the
  // case before it. "0" and "-7" come up to 1, and "20000" comes down to 10000.
  const struct {
    const char* typed;
    int copies;
  } cases[] = {{"0", 1}, {"20000", 10000}, {"", 10000}, {"-7", 1}};  // "": the count stays
  for (const auto& c : cases) {
    // setText puts in text that the validator would refuse from the keyboard.
    panel.edCopies->setText(c.typed);
    // The window is not shown and so has no real focus to lose; the event is sent by hand to make
    // the box settle its text.
    QFocusEvent left(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(panel.edCopies, &left);
    EXPECT_EQ(panel.GetCopies(), c.copies) << '"' << c.typed << '"';
    EXPECT_EQ(panel.edCopies->text(), QLocale().toString(c.copies)) << "the box shows the count";
  }
}

TEST_F(JobListTest, TicketCopiesReachTheBoxAsASigned16BitNumberWithinItsRange) {
  // The number is cut to 16 bits before the range is applied: 65537 less 65536 leaves 1, while
  // 20000 fits and is then lowered to 10000. An empty or negative count gives 1, and "$10" is
  // hexadecimal, so 16.
  const struct {
    const char* copies;
    int shown;
  } cases[] = {{"", 1}, {"0", 1}, {"-5", 1}, {"20000", 10000}, {"65537", 1}, {"$10", 16}};
  for (const auto& c : cases) {
    // Each pass rewrites the same ticket. The window of the pass before is gone by then, and its
    // locks on the two files with it.
    Ticket("a", std::string("copies=") + c.copies);
    auto window = platform_.OpenWindow(folder_);
    EXPECT_EQ(window->JobPanels()[0]->GetCopies(), c.shown) << c.copies;
  }
}

TEST_F(JobListTest, DeleteRemovesBothFilesAndThePanelWithItsFourLines) {
  Ticket("a", "");
  auto window = platform_.OpenWindow(folder_);
  const std::string data = folder_ / "jobs/a";
  QTest::mouseClick(window->JobPanels()[0]->BitBtn1, Qt::LeftButton);
  QApplication::processEvents();
  // Qt holds back deferred deletions while no event loop is running, and processEvents does not
  // deliver them here, so they are sent explicitly before the panel is looked for.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(window->JobPanels().empty());
  EXPECT_FALSE(std::filesystem::exists(data));
  EXPECT_FALSE(std::filesystem::exists(data + ".job"));
  const auto lines = Lines();
  // Both files are unlocked before either is deleted, and the ticket is deleted before its data
  // file. The ticket is unlocked under its bare name but deleted under the data file's path with
  // ".job" added.
  EXPECT_EQ(std::vector<std::string>(lines.end() - 4, lines.end()),
            (std::vector<std::string>{"Unlock file " + data, "Unlock file a.job",
                                      "Delete file " + data + ".job. Successfully.",
                                      "Delete file " + data + ". Successfully."}));
}

TEST_F(JobListTest, DeleteLogsEachFileThatCannotBeDeleted) {
  // A ticket that is not named after its data file: the data file's own ticket is missing, and
  // the data file itself is missing too.
  WriteBytes(folder_ / "jobs/t.job", "file=" + (folder_ / "jobs/gone"));
  auto window = platform_.OpenWindow(folder_);
  const std::string data = folder_ / "jobs/gone";
  QTest::mouseClick(window->JobPanels()[0]->BitBtn1, Qt::LeftButton);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  const auto lines = Lines();
  // The spelling is part of the check: the failed data file is logged with "File", the failed
  // ticket with "file".
  EXPECT_EQ(std::vector<std::string>(lines.end() - 2, lines.end()),
            (std::vector<std::string>{"Delete file " + data + ".job. Error.",
                                      "Delete File " + data + ". Error."}));
  // Delete goes by the data file's name and tries gone.job, so t.job, which the panel was read
  // from, is left.
  EXPECT_TRUE(std::filesystem::exists(folder_ / "jobs/t.job")) << "the ticket that was read stays";
  EXPECT_TRUE(window->JobPanels().empty());
}

TEST_F(JobListTest, PanelsStillListedAtTheEndUnlockTheirFilesAndKeepThem) {
  Ticket("a", "");
  auto window = platform_.OpenWindow(folder_);
  // Destroying the window destroys its panels, which release their files. The log belongs to the
  // fixture and can still be read afterwards.
  window.reset();
  const auto lines = Lines();
  EXPECT_EQ(std::vector<std::string>(lines.end() - 2, lines.end()),
            (std::vector<std::string>{"Unlock file " + (folder_ / "jobs/a"), "Unlock file a.job"}));
  EXPECT_TRUE(std::filesystem::exists(folder_ / "jobs/a.job"));
}

}  // namespace
}  // namespace quillaven

namespace quillaven {
namespace {

// Only the panels on screen have views; the keyboard still reaches every job: Tab from the last
// control of the last panel on screen brings the next job on screen with its first control
// focused, and Shift+Tab goes back the same way.
TEST_F(JobListTest, ThousandsListedHaveViewsOnScreenOnlyAndTabReachesEachJob) {
  constexpr int kJobs = 300;
  // Numbers from 1000 to 1299 all have four digits, so the order by name is also the order by
  // number and the next ticket's name can be worked out.
  for (int i = 0; i < kJobs; ++i) Ticket("t" + std::to_string(1000 + i), "printer=none\n");
  auto window = platform_.OpenWindow(folder_);
  window->show();
  QApplication::processEvents();
  const auto shown = window->JobPanels();
  ASSERT_FALSE(shown.isEmpty());
  // The count of views is bounded loosely, as it depends on the window's height, while the model
  // below must hold all 300 jobs.
  EXPECT_LT(shown.size(), 20) << "views for the panels on screen only";
  EXPECT_EQ(window->Model().Jobs().Count(), static_cast<std::size_t>(kJobs));
  TfrmJobs* last = shown.back();
  const std::string lastTicket = last->GetTicketFileName();  // its view may serve another later
  // With n panels on screen, starting at t1000, the last is t(1000 + n - 1) and the next is t(1000
  // + n). With 8 shown, that is t1008.job.
  const std::string next = "t" + std::to_string(1000 + shown.size()) + ".job";
  // Delete is the last control of a panel in the Tab order, so one Tab from here has to leave the
  // panel.
  last->BitBtn1->setFocus();
  // The key goes to whatever holds the focus, as a real key press would.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  TfrmJobs* reached = window->FindJobPanel(next);
  ASSERT_NE(reached, nullptr) << "the next job is on screen";
  EXPECT_TRUE(reached->isAncestorOf(QApplication::focusWidget())) << "and has the focus";
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
  // Looked up again by ticket name: after the scrolling, the earlier pointer may stand for another
  // job.
  TfrmJobs* back = window->FindJobPanel(lastTicket);
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(back->isAncestorOf(QApplication::focusWidget()));
  // The focus is asked for before each key, because scrolling may change which control holds it.
  for (int i = 0; i < 5; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
  EXPECT_GT(window->pnlJobs->verticalScrollBar()->value(), 0) << "Page Down scrolls the list";
}

}  // namespace
}  // namespace quillaven
