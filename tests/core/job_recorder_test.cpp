// The job record kept as the job list tells it, and nothing printed twice on its own across runs:
// a job printed, or whose copies were with the spooler, is listed again with what became of it
// and waits for Print; a new file under the same name is a new job.
#include "record/job_recorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "intake/auto_print.h"
#include "intake/job_list.h"
#include "job_list_fixture.h"
#include "scripted_print_service.h"
#include "system_services.h"

namespace quillaven {
namespace {

using namespace std::chrono_literals;
using testing::kFirstId;

// One run of the program as the window wires it: the view, the recorder, then "Print new jobs at
// once", over a record opened from the file the runs share.
struct ProgramRun {
  ProgramRun(const std::string& recordPath, const PanelServices& services, EventLoop& loop,
             JobListObserver& view, bool autoPrint,
             std::chrono::milliseconds firstAsk = kSpoolerAskFirst,
             std::chrono::milliseconds longestAsk = kSpoolerAskLongest)
      : record(std::make_shared<JobRecord>(recordPath, testing::SystemSyncedFileAppender(),
                                           testing::SystemFileReplacer())),
        recorder(services.jobs.printing, loop, firstAsk, longestAsk),
        autoPrinting(loop),
        jobs(services) {
    record->Open(
        std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now()),
        30);
    recorder.SetRecord(record);
    recorder.SetOnItsOwn(&autoPrinting);
    recorder.SetPrintsOnItsOwn(autoPrint);
    jobs.AddObserver(view);
    jobs.AddObserver(recorder);
    jobs.AddObserver(autoPrinting);
    autoPrinting.SetOn(autoPrint);
  }
  // The program's end: presses stopped, their copies left with the spooler.
  ~ProgramRun() {
    autoPrinting.Stop();
    jobs.EndPrinting();
  }
  JobPanel& Last() { return jobs[jobs.Count() - 1]; }

  std::shared_ptr<JobRecord> record;
  JobRecorder recorder;
  AutoPrint autoPrinting;
  JobList jobs;
};

// A run whose record is read on a thread of its own, as the window reads it: the jobs listed
// meanwhile wait for it, and "Print new jobs at once" is held until it has been read.
struct ReadingRun {
  ReadingRun(const std::string& recordPath, const PanelServices& services, EventLoop& loop,
             JobListObserver& view, bool autoPrint)
      : record(std::make_shared<JobRecord>(recordPath, testing::SystemSyncedFileAppender(),
                                           testing::SystemFileReplacer())),
        recorder(services.jobs.printing, loop),
        autoPrinting(loop),
        jobs(services) {
    jobs.AddObserver(view);
    jobs.AddObserver(recorder);
    jobs.AddObserver(autoPrinting);
    recorder.SetOnItsOwn(&autoPrinting);
    recorder.SetPrintsOnItsOwn(autoPrint);
    autoPrinting.SetOn(autoPrint);
    autoPrinting.Hold(true);
    recorder.OpenRecord(
        record,
        std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now()),
        30, [this](const std::optional<std::string>& error) {
          EXPECT_FALSE(error) << *error;
          opened = true;
          autoPrinting.Hold(false);
        });
  }
  ~ReadingRun() {
    autoPrinting.Stop();
    jobs.EndPrinting();
  }

  std::shared_ptr<JobRecord> record;
  JobRecorder recorder;
  AutoPrint autoPrinting;
  JobList jobs;
  bool opened = false;  // the record has been read and handed over
};

class JobRecorderTest : public testing::JobListFixture {
 protected:
  std::unique_ptr<ProgramRun> Start(bool autoPrint = true) {
    return std::make_unique<ProgramRun>(recordPath_, scriptedServices_, loop_, jobsView_,
                                        autoPrint);
  }
  // Runs the loop until nothing prints and no answer is awaited (within the bound), then a little
  // more for what the last end posted.
  void Settle(
      ProgramRun& run, const std::function<bool()>& also = [] { return true; }) {
    loop_.RunUntil([] { return false; }, 50ms);
    ASSERT_TRUE(loop_.RunUntil(
        [&] {
          for (std::size_t i = 0; i < run.jobs.Count(); ++i)
            if (run.jobs[i].Printing()) return false;
          return also();
        },
        10s))
        << "the presses did not end within 10 s";
    loop_.RunUntil([] { return false; }, 50ms);
  }
  int Documents() { return printing_.Documents(); }
  // The spooler has been asked about a copy: it was handed over, and its press follows it.
  bool Asked() {
    return printing_.script.Read<bool>([&] { return printing_.script.jobQueries > 0; });
  }
  std::vector<RecordEntry> RecordRead() {
    JobRecord record(recordPath_, testing::SystemSyncedFileAppender(),
                     testing::SystemFileReplacer());
    record.Open(
        std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now()),
        30);
    return record.Entries();
  }
  bool LoggedLine(const std::string& line) const { return Has(Logged(), line); }

  testing::ScriptedPrintService printing_;
  PanelServices scriptedServices_{{locks_, text_, &printing_}, loop_};
  std::string recordPath_ = folder_ / "history.rec";
};

// Every job the list lists has its line, whatever brought it; a press's end and a deletion follow
// (printed with "Delete afte printing", or Delete), each with what the job list told.
TEST_F(JobRecorderTest, ListingsEndsAndDeletionsAreRecordedAsTheListTellsThem) {
  {
    auto run = Start(false);
    run->jobs.AddJob(Ticket("a.prn"), JobOrigin::kScan);
    run->jobs.AddJob(Ticket("b.prn"), JobOrigin::kHandOff);
    run->jobs.AddJob(Ticket("c.prn", "copies=2\n"), JobOrigin::kWatch);
    // One after the other, so the spooler numbers the copies in this order.
    run->jobs[0].Print();
    Settle(*run);
    run->jobs[2].Print();
    Settle(*run);
    run->jobs.Delete(run->jobs[1]);
  }
  const auto entries = RecordRead();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].origin, JobOrigin::kScan);
  EXPECT_EQ(entries[0].outcome, JobOutcome::Printed);
  EXPECT_TRUE(entries[0].filesDeleted);
  EXPECT_EQ(entries[0].spoolerJobs, std::vector<std::int64_t>{kFirstId});
  EXPECT_EQ(entries[0].dataPath, folder_ / "jobs/a.prn");
  EXPECT_EQ(entries[1].origin, JobOrigin::kHandOff);
  EXPECT_EQ(entries[1].outcome, JobOutcome::Deleted);
  EXPECT_TRUE(entries[1].filesDeleted);
  EXPECT_EQ(entries[2].origin, JobOrigin::kWatch);
  EXPECT_EQ(entries[2].copiesAsked, 2);
  EXPECT_EQ(entries[2].copiesPrinted, 2);
  EXPECT_EQ(entries[2].spoolerJobs, (std::vector<std::int64_t>{kFirstId + 1, kFirstId + 2}));
  EXPECT_NE(entries[0].id, entries[1].id);
  EXPECT_NE(entries[0].data, entries[1].data) << "each data file's identity and stamp";
}

// Each copy's spooler number is on disk while its press still runs: a run that ends (or is
// killed) now leaves the numbers for the next start to ask about.
TEST_F(JobRecorderTest, EachCopysSpoolerNumberIsRecordedBeforeThePressEnds) {
  printing_.script.holdJobs = true;
  auto run = Start(false);
  run->jobs.AddJob(Ticket("a.prn", "copies=3\n"), JobOrigin::kScan);
  run->Last().Print();
  ASSERT_TRUE(printing_.WaitFor([&] { return printing_.script.nextId == kFirstId + 3; }, 10s))
      << "three copies were not handed over within 10 s";
  const auto entries = RecordRead();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_TRUE(entries[0].copiesOutstanding);
  EXPECT_EQ(entries[0].spoolerJobs,
            (std::vector<std::int64_t>{kFirstId, kFirstId + 1, kFirstId + 2}));
  EXPECT_EQ(entries[0].outcome, JobOutcome::ListedOnly);
}

// The restarts: how the first run left the job, what the spooler says of its copies at the next
// start, and what the panel then says; "Print new jobs at once" prints none of them, and Print
// still does.
TEST_F(JobRecorderTest, AJobWhoseCopiesWereWithTheSpoolerIsAskedAboutAndNotPrintedAgain) {
  const struct {
    const char* what;
    SpoolJobState answer;
    JobOutcome recorded;
    const char* says;
    bool problem;
  } cases[] = {
      {"printed since", SpoolJobState::kCompleted, JobOutcome::Printed, "1 printed.", false},
      {"still waiting", SpoolJobState::kWaiting, JobOutcome::LeftWithSpooler, "1 waiting to print.",
       false},
      {"aborted", SpoolJobState::kAborted, JobOutcome::Failed, "1 aborted.", true},
      {"cancelled", SpoolJobState::kCancelled, JobOutcome::Cancelled, "1 cancelled.", true},
      {"forgotten", SpoolJobState::kGone, JobOutcome::Failed, "1 not known to it any more.", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(recordPath_);
    printing_.script.Change([&] {
      printing_.script.holdJobs = true;
      printing_.script.endings.clear();
      printing_.script.jobQueries = 0;
    });
    const std::string ticket = Ticket(std::string(c.what) + ".prn");
    {
      auto run = Start();
      run->jobs.AddJob(ticket, JobOrigin::kScan);
      ASSERT_TRUE(loop_.RunUntil([&] { return Asked(); }, 10s))
          << "the copy was not handed over within 10 s";
    }
    const int before = Documents();
    const int handed = printing_.script.nextId - 1;
    printing_.script.Change([&] {
      printing_.script.holdJobs = false;
      printing_.script.endings[handed] = c.answer;
    });
    std::unique_ptr<ProgramRun> run = Start();
    run->jobs.AddJob(ticket, JobOrigin::kScan);
    JobPanel& panel = run->Last();
    Settle(*run, [&] { return panel.StatusText().find("Handed to") == 0; });
    EXPECT_EQ(Documents(), before) << "printed again on its own";
    const std::string& text = panel.StatusText();
    EXPECT_NE(text.find("(its jobs " + std::to_string(handed) + "): " + c.says), std::string::npos)
        << text;
    EXPECT_EQ(panel.StatusIsProblem(), c.problem) << text;
    EXPECT_TRUE(LoggedLine(kRecordedWithSpooler + (folder_ / "jobs/") + c.what + ".prn"));
    const auto entries = RecordRead();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].outcome, c.recorded);
    EXPECT_FALSE(entries[0].copiesOutstanding);

    // A third start prints none of them on its own either: a copy aborted, cancelled or forgotten
    // may have printed.
    run.reset();
    run = Start();
    run->jobs.AddJob(ticket, JobOrigin::kScan);
    JobPanel& again = run->Last();
    Settle(*run, [&] {
      return !again.StatusText().empty() && again.StatusText().find("With the print") != 0;
    });
    EXPECT_EQ(Documents(), before) << "printed on its own at the third start";
    if (c.recorded == JobOutcome::Failed || c.recorded == JobOutcome::Cancelled) {
      EXPECT_TRUE(again.StatusIsProblem());
      EXPECT_EQ(again.StatusText().find("Last press, on "), 0u) << again.StatusText();
      EXPECT_NE(again.StatusText().find(std::string(c.says) + " Print prints the job again."),
                std::string::npos)
          << again.StatusText();
      EXPECT_TRUE(LoggedLine(kRecordedAsUnfinished + (folder_ / "jobs/") + c.what + ".prn"));
    }

    again.Print();
    Settle(*run);
    EXPECT_EQ(Documents(), before + 1) << "Print prints it again";
    std::filesystem::remove(ticket);
    std::filesystem::remove(folder_ / ("jobs/" + std::string(c.what) + ".prn"));
  }
}

// A run ended (or killed) while its copy was being followed: the copy lines without an end are
// what the next start asks about.
TEST_F(JobRecorderTest, CopiesHandedWithNoEndRecordedAreAskedAboutLikeCopiesLeft) {
  printing_.script.holdJobs = true;
  const std::string ticket = Ticket("a.prn", "copies=2\n");
  std::string killed;
  {
    auto run = Start();
    run->jobs.AddJob(ticket, JobOrigin::kScan);
    ASSERT_TRUE(loop_.RunUntil([&] { return Asked(); }, 10s))
        << "the copies were not handed over within 10 s";
    killed = testing::ReadBytes(recordPath_);  // the record as a kill now would leave it
  }
  testing::WriteBytes(recordPath_, killed);
  printing_.script.Change([&] { printing_.script.holdJobs = false; });
  const int before = Documents();
  auto run = Start();
  run->jobs.AddJob(ticket, JobOrigin::kScan);
  JobPanel& panel = run->Last();
  Settle(*run, [&] { return panel.StatusText().find("Handed to") == 0; });
  EXPECT_EQ(Documents(), before);
  EXPECT_NE(panel.StatusText().find("2 printed."), std::string::npos) << panel.StatusText();
  EXPECT_EQ(RecordRead().at(0).outcome, JobOutcome::Printed);
}

// A run killed while it sent the second of three copies: the first printed, the second's document
// never came whole and the third was never handed over. The next start prints the two that never
// reached the spooler, on its own, and no more; a start killed before it got to them leaves the
// same two to the start after.
TEST_F(JobRecorderTest, CopiesThatNeverReachedTheSpoolerWholePrintOnTheirOwnAndNoMore) {
  const std::string ticket = Ticket("a.prn", "copies=3\n");
  const std::uint64_t copy = std::string("data of a.prn").size();
  printing_.script.pauseAfter = copy;  // in the second copy's first write
  std::string killed;
  {
    auto run = Start();
    run->jobs.AddJob(ticket, JobOrigin::kScan);
    ASSERT_TRUE(loop_.RunUntil(
        [&] { return printing_.script.Read<bool>([&] { return printing_.script.paused; }); }, 10s))
        << "the second copy was not being sent within 10 s";
    killed = testing::ReadBytes(recordPath_);
    printing_.script.Release();
  }
  testing::WriteBytes(recordPath_, killed);
  printing_.script.Change([&] {
    printing_.script.pauseAfter = 0;
    printing_.script.endings[kFirstId + 1] = SpoolJobState::kIncomplete;
    // The spooler numbered the copy cut short: new documents have numbers of their own.
    printing_.script.nextId = kFirstId + 10;
  });
  const int before = Documents();
  {
    // Killed once the spooler had answered, before the press of the two copies began.
    class Queued : public JobListObserver {
     public:
      void JobListed(JobPanel&) override { ++told; }
      int told = 0;
    } queued;
    auto run = Start();
    run->recorder.SetOnItsOwn(&queued);
    run->jobs.AddJob(ticket, JobOrigin::kScan);
    ASSERT_TRUE(loop_.RunUntil([&] { return queued.told == 1; }, 10s))
        << "the two copies were not put to print within 10 s";
    EXPECT_EQ(run->Last().GetCopies(), 2);
    // The spooler is told which copy was ended whole: one that has left a queue which keeps no
    // printed documents printed only if it was.
    const auto asked = printing_.script.Read<std::vector<EarlierDocument>>(
        [&] { return printing_.script.earlierQueries; });
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].id, kFirstId);
    EXPECT_TRUE(asked[0].whole);
    EXPECT_EQ(asked[1].id, kFirstId + 1);
    EXPECT_FALSE(asked[1].whole) << "killed as it was sent";
    EXPECT_EQ(asked[0].printer, run->Last().TheJob().PrinterName());
    killed = testing::ReadBytes(recordPath_);
  }
  testing::WriteBytes(recordPath_, killed);
  EXPECT_EQ(Documents(), before);
  auto run = Start();
  run->jobs.AddJob(ticket, JobOrigin::kScan);
  JobPanel& panel = run->Last();
  Settle(*run, [&] { return panel.Hidden(); });
  EXPECT_EQ(Documents(), before + 2) << "the two copies that never reached it, no more";
  EXPECT_TRUE(LoggedLine(kUnsentCopiesPrinted + (folder_ / "jobs/a.prn")));
  const auto entries = RecordRead();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].outcome, JobOutcome::Printed);
  EXPECT_TRUE(entries[0].filesDeleted);
}

// A job recorded as printed whose files stayed (here "Delete afte printing" was unticked; a
// read-only jobs folder leaves them too) says so when it is listed again, and waits for Print.
// The same name with a new file is a new job and prints on its own.
TEST_F(JobRecorderTest, AJobPrintedWhoseFilesStayedIsListedAsPrintedAndANewFileIsANewJob) {
  const std::string ticket = Ticket("a.prn");
  {
    auto run = Start(false);
    run->jobs.AddJob(ticket, JobOrigin::kScan);
    run->Last().SetDeleteAfterPrinting(false);
    run->Last().Print();
    Settle(*run);
  }
  ASSERT_EQ(Documents(), 1);
  {
    auto run = Start();
    run->jobs.AddJob(ticket, JobOrigin::kScan);
    Settle(*run);
    EXPECT_EQ(Documents(), 1) << "printed again on its own";
    EXPECT_EQ(run->Last().StatusText().rfind("Printed on ", 0), 0u) << run->Last().StatusText();
    EXPECT_NE(run->Last().StatusText().find(": 1 of 1 copies. Print prints it again."),
              std::string::npos);
    EXPECT_TRUE(LoggedLine(kRecordedAsPrinted + (folder_ / "jobs/a.prn")));
  }
  testing::WriteBytes(folder_ / "jobs/a.prn", "a new label under the same name");
  auto run = Start();
  run->jobs.AddJob(ticket, JobOrigin::kScan);
  Settle(*run);
  EXPECT_EQ(Documents(), 2) << "the new file is a new job";
  const auto entries = RecordRead();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_NE(entries[0].id, entries[1].id);
}

// A spooler that does not answer leaves the copies outstanding, for a later start to ask again;
// the job still does not print on its own.
TEST_F(JobRecorderTest, WhenTheSpoolerDoesNotAnswerTheCopiesStayOutstanding) {
  class Unanswered : public testing::ScriptedPrintService {
   public:
    std::unique_ptr<SpoolerStatus> NewStatus() const override {
      struct Silent : testing::ScriptedStatus {
        using ScriptedStatus::ScriptedStatus;
        SpoolJobState QueryJob(int) override { return SpoolJobState::kUnknown; }
      };
      return std::make_unique<Silent>(script);
    }
  };
  printing_.script.holdJobs = true;
  const std::string ticket = Ticket("a.prn");
  {
    auto run = Start();
    run->jobs.AddJob(ticket, JobOrigin::kScan);
    ASSERT_TRUE(loop_.RunUntil([&] { return Asked(); }, 10s))
        << "the copy was not handed over within 10 s";
  }
  Unanswered silent;
  PanelServices services{{locks_, text_, &silent}, loop_};
  ProgramRun run(recordPath_, services, loop_, jobsView_, true);
  run.jobs.AddJob(ticket, JobOrigin::kScan);
  JobPanel& panel = run.Last();
  Settle(run, [&] { return panel.StatusText().find("it does not answer") != std::string::npos; });
  EXPECT_EQ(silent.Documents(), 0);
  EXPECT_TRUE(panel.StatusIsProblem());
  const std::string since = "With the print service since ";
  ASSERT_EQ(panel.StatusText().rfind(since, 0), 0u) << panel.StatusText();
  EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(panel.StatusText()[since.size()])))
      << "a date follows: " << panel.StatusText();
  EXPECT_EQ(RecordRead().at(0).outcome, JobOutcome::LeftWithSpooler) << "asked again next time";
}

// A spooler that does not answer at start-up is asked again in the same run, each time a little
// later, up to the bound; the job waits meanwhile, and once the spooler answers the panel says
// what became of the copies. A copy answered while another is not leaves the fate unknown too.
TEST_F(JobRecorderTest, ASpoolerThatDidNotAnswerIsAskedAgainUntilItDoes) {
  printing_.script.holdJobs = true;
  const std::string ticket = Ticket("a.prn", "copies=2\n");
  {
    auto run = Start();
    run->jobs.AddJob(ticket, JobOrigin::kScan);
    ASSERT_TRUE(loop_.RunUntil(
        [&] {
          return Asked() && printing_.script.Read<bool>(
                                [&] { return printing_.script.nextId == kFirstId + 2; });
        },
        10s))
        << "the two copies were not handed over and followed within 10 s";
  }
  const int before = Documents();
  printing_.script.Change([&] {
    printing_.script.holdJobs = false;
    printing_.script.endings[kFirstId] = SpoolJobState::kCompleted;
    printing_.script.endings[kFirstId + 1] = SpoolJobState::kUnknown;
    printing_.script.jobQueries = 0;
  });
  ProgramRun run(recordPath_, scriptedServices_, loop_, jobsView_, true, 100ms, 400ms);
  run.jobs.AddJob(ticket, JobOrigin::kScan);
  JobPanel& panel = run.Last();
  const std::string data = folder_ / "jobs/a.prn";
  const auto noAnswer = [&](const char* after) {
    return kSpoolerAnswered + data + ": no answer (its jobs " + std::to_string(kFirstId) + ", " +
           std::to_string(kFirstId + 1) + "), asked again in " + after;
  };
  // Each question asks both copies: five questions are four unanswered.
  ASSERT_TRUE(loop_.RunUntil(
      [&] {
        return printing_.script.Read<bool>([&] { return printing_.script.jobQueries >= 10; });
      },
      10s))
      << "the spooler was not asked five times within 10 s";
  loop_.RunUntil([&] { return LoggedLine(noAnswer("0.4 s")); }, 1s);
  EXPECT_EQ(Documents(), before) << "printed on its own while its fate was not known";
  EXPECT_NE(panel.StatusText().find("not known yet"), std::string::npos) << panel.StatusText();
  EXPECT_NE(panel.StatusText().find("asked again in 0.4 s"), std::string::npos)
      << panel.StatusText();
  EXPECT_TRUE(panel.StatusIsProblem());
  std::vector<std::string> tries;
  for (const auto& line : Logged())
    if (line.rfind(kSpoolerAnswered, 0) == 0) tries.push_back(line);
  ASSERT_GE(tries.size(), 4u);
  EXPECT_EQ(tries[0], noAnswer("0.1 s"));
  EXPECT_EQ(tries[1], noAnswer("0.2 s"));
  EXPECT_EQ(tries[2], noAnswer("0.4 s"));
  EXPECT_EQ(tries[3], noAnswer("0.4 s")) << "the wait grows no longer than its bound";
  EXPECT_EQ(RecordRead().at(0).outcome, JobOutcome::LeftWithSpooler)
      << "a start meanwhile asks again";

  printing_.script.Change(
      [&] { printing_.script.endings[kFirstId + 1] = SpoolJobState::kCompleted; });
  Settle(run, [&] { return panel.StatusText().find("Handed to") == 0; });
  EXPECT_NE(panel.StatusText().find("2 printed."), std::string::npos) << panel.StatusText();
  EXPECT_FALSE(panel.StatusIsProblem());
  EXPECT_EQ(Documents(), before) << "nothing printed twice";
  EXPECT_TRUE(LoggedLine(kSpoolerAnswered + data + ": 2 printed (its jobs " +
                         std::to_string(kFirstId) + ", " + std::to_string(kFirstId + 1) + ")"));
  const auto entries = RecordRead();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].outcome, JobOutcome::Printed);
  EXPECT_FALSE(entries[0].copiesOutstanding);
  const int queries = printing_.script.Read<int>([&] { return printing_.script.jobQueries; });
  loop_.RunUntil([] { return false; }, 600ms);
  EXPECT_EQ(printing_.script.Read<int>([&] { return printing_.script.jobQueries; }), queries)
      << "asked again after it answered";
}

// Print pressed while the spooler does not answer prints the job as a person asked, and ends the
// asking: an answer coming later does not overwrite what the press recorded.
TEST_F(JobRecorderTest, PrintPressedWhileTheSpoolerDoesNotAnswerEndsTheAsking) {
  printing_.script.holdJobs = true;
  const std::string ticket = Ticket("a.prn");
  {
    auto run = Start();
    run->jobs.AddJob(ticket, JobOrigin::kScan);
    ASSERT_TRUE(loop_.RunUntil([&] { return Asked(); }, 10s))
        << "the copy was not handed over within 10 s";
  }
  const int handed = printing_.script.nextId - 1;
  printing_.script.Change([&] {
    printing_.script.holdJobs = false;
    printing_.script.endings[handed] = SpoolJobState::kUnknown;
  });
  const int before = Documents();
  ProgramRun run(recordPath_, scriptedServices_, loop_, jobsView_, true, 100ms, 100ms);
  run.jobs.AddJob(ticket, JobOrigin::kScan);
  JobPanel& panel = run.Last();
  ASSERT_TRUE(loop_.RunUntil(
      [&] { return panel.StatusText().find("not known yet") != std::string::npos; }, 10s))
      << "the panel never said the fate is not known yet";
  panel.Print();
  Settle(run);
  EXPECT_EQ(Documents(), before + 1) << "Print prints it again";
  printing_.script.Change([&] { printing_.script.endings[handed] = SpoolJobState::kAborted; });
  const int queries = printing_.script.Read<int>([&] { return printing_.script.jobQueries; });
  loop_.RunUntil([] { return false; }, 400ms);
  EXPECT_EQ(printing_.script.Read<int>([&] { return printing_.script.jobQueries; }), queries)
      << "asked again after Print";
  EXPECT_EQ(panel.StatusText().find("Handed to"), std::string::npos) << panel.StatusText();
  EXPECT_EQ(RecordRead().at(0).outcome, JobOutcome::Printed);
}

// A web page's job that an end cut short, found by the start-up scan while the record is read, is
// the page's once the record is read: with "Print new jobs at once" off it prints all the same,
// once, and its panel names the page's origin.
TEST_F(JobRecorderTest, AWebPagesJobListedWhileTheRecordIsReadPrintsAsThePagesWithTheBoxOff) {
  const std::string ticket = Ticket("web-0123456789abcdef.dat");
  const auto now =
      std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
  {
    JobRecord earlier(recordPath_, testing::SystemSyncedFileAppender(),
                      testing::SystemFileReplacer());
    earlier.Open(now, 30);
    earlier.WebJobSent(
        {"0123456789abcdef", "https://shop.example", "order-4711", ticket, "label", "cap", 1, now});
  }
  const int before = Documents();
  ReadingRun run(recordPath_, scriptedServices_, loop_, jobsView_, false);
  JobList& jobs = run.jobs;
  const bool& opened = run.opened;
  jobs.AddJob(ticket, JobOrigin::kScan);
  EXPECT_EQ(jobs[0].Origin(), JobOrigin::kScan) << "not known as the page's before it is read";
  ASSERT_TRUE(loop_.RunUntil([&] { return opened; }, 10s)) << "the record was not read in 10 s";
  EXPECT_EQ(jobs[0].Origin(), JobOrigin::kWeb);
  EXPECT_EQ(jobs[0].Sender(), "https://shop.example");
  ASSERT_TRUE(loop_.RunUntil([&] { return Documents() == before + 1 && !jobs[0].Printing(); }, 10s))
      << "the page's job did not print within 10 s: " << Documents() - before << " printed";
  loop_.RunUntil([] { return false; }, 100ms);
  EXPECT_EQ(Documents(), before + 1) << "printed once";
}

// The window does not wait for the record to be read: the jobs listed meanwhile wait for it,
// nothing of them prints on its own, and once it is read each is recorded and looked up in it in
// the order listed. Print pressed meanwhile prints, its copy's line waiting for the job's; a job
// deleted meanwhile is recorded as deleted.
TEST_F(JobRecorderTest, JobsListedWhileTheRecordIsReadWaitForItAndAreLookedUpInIt) {
  const std::string printed = Ticket("printed.prn");
  const std::string left = Ticket("left.prn");
  {
    auto run = Start(false);
    run->jobs.AddJob(printed, JobOrigin::kScan);
    run->Last().SetDeleteAfterPrinting(false);
    run->Last().Print();
    Settle(*run);
    int asked = 0;
    printing_.script.Change([&] {
      printing_.script.holdJobs = true;
      asked = printing_.script.jobQueries;
    });
    run->jobs.AddJob(left, JobOrigin::kScan);
    run->Last().Print();
    // Followed: its document was sent whole, and waits at the spooler.
    ASSERT_TRUE(loop_.RunUntil(
        [&] {
          return printing_.script.Read<bool>([&] { return printing_.script.jobQueries > asked; });
        },
        10s))
        << "the second job's copy was not handed over within 10 s";
  }
  printing_.script.Change([&] { printing_.script.holdJobs = false; });
  const int before = Documents();

  ReadingRun run(recordPath_, scriptedServices_, loop_, jobsView_, true);
  JobList& jobs = run.jobs;
  const bool& opened = run.opened;
  jobs.AddJob(printed, JobOrigin::kScan);
  jobs.AddJob(left, JobOrigin::kScan);
  jobs.AddJob(Ticket("pressed.prn"), JobOrigin::kScan);
  jobs.AddJob(Ticket("deleted.prn"), JobOrigin::kScan);
  jobs.AddJob(Ticket("new.prn"), JobOrigin::kWatch);
  for (std::size_t i = 0; i < jobs.Count(); ++i)
    EXPECT_EQ(jobs[i].StatusText(), "") << "told before the record was read: " << i;
  jobs[2].Print();
  jobs.Delete(jobs[3]);
  EXPECT_FALSE(opened) << "the record is handed over through the loop";
  ASSERT_TRUE(loop_.RunUntil([&] { return opened; }, 10s)) << "the record was not read in 10 s";
  JobPanel& printedAgain = jobs[0];
  JobPanel& leftAgain = jobs[1];
  ASSERT_TRUE(loop_.RunUntil(
      [&] {
        for (std::size_t i = 0; i < jobs.Count(); ++i)
          if (jobs[i].Printing()) return false;
        return Documents() == before + 2 && leftAgain.StatusText().find("Handed to") == 0;
      },
      10s))
      << "the pressed and the new job did not print, or the spooler was not asked, within 10 s: "
      << Documents() - before << " printed; " << leftAgain.StatusText();
  loop_.RunUntil([] { return false; }, 100ms);
  EXPECT_EQ(Documents(), before + 2) << "only the job pressed and the new one print";
  EXPECT_EQ(printedAgain.StatusText().rfind("Printed on ", 0), 0u) << printedAgain.StatusText();
  EXPECT_NE(leftAgain.StatusText().find("1 printed."), std::string::npos) << leftAgain.StatusText();
  const auto entries = RecordRead();
  ASSERT_EQ(entries.size(), 5u) << "the two jobs of the first run under their ids, three new";
  EXPECT_EQ(entries[0].outcome, JobOutcome::Printed);
  EXPECT_EQ(entries[1].outcome, JobOutcome::Printed);
  EXPECT_EQ(entries[2].dataPath, folder_ / "jobs/pressed.prn");
  EXPECT_EQ(entries[2].outcome, JobOutcome::Printed);
  EXPECT_EQ(entries[2].spoolerJobs.size(), 1u) << "its copy's line followed its listing";
  EXPECT_TRUE(entries[2].filesDeleted);
  EXPECT_EQ(entries[3].dataPath, folder_ / "jobs/deleted.prn");
  EXPECT_EQ(entries[3].outcome, JobOutcome::Deleted);
  EXPECT_EQ(entries[4].dataPath, folder_ / "jobs/new.prn");
  EXPECT_EQ(entries[4].origin, JobOrigin::kWatch);
  EXPECT_EQ(entries[4].outcome, JobOutcome::Printed);
}

// A record that cannot be written lets nothing print on its own: the listing is not on disk.
TEST_F(JobRecorderTest, AJobWhoseListingCannotBeWrittenIsNotPrintedOnItsOwn) {
  class Refusing : public SyncedFileAppender {
   public:
    void AppendSynced(const std::string&, const std::string&) const override {
      throw EInOutError(28, "No space left on device");
    }
  } refusing;
  auto record = std::make_shared<JobRecord>(recordPath_, refusing, testing::SystemFileReplacer());
  JobRecorder recorder(&printing_, loop_);
  recorder.SetRecord(record);
  AutoPrint autoPrinting(loop_);
  JobList jobs(scriptedServices_);
  jobs.AddObserver(jobsView_);
  jobs.AddObserver(recorder);
  jobs.AddObserver(autoPrinting);
  autoPrinting.SetOn(true);
  jobs.AddJob(Ticket("a.prn"), JobOrigin::kScan);
  loop_.RunUntil([] { return false; }, 100ms);
  EXPECT_EQ(Documents(), 0);
  EXPECT_EQ(jobs[0].StatusText(), kNotRecordedStatus);
  EXPECT_TRUE(std::any_of(transcript_.begin(), transcript_.end(), [](const std::string& line) {
    return line.find(kRecordNotWritten) != std::string::npos;
  }));
  autoPrinting.Stop();
  jobs.EndPrinting();
}

}  // namespace
}  // namespace quillaven
