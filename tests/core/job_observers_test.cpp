// The job list's observers: each told in the order it was added, and each press's end told once
// its outcome is on disk, with the job's fate: printed, failed, cancelled, left with the spooler.
#include "jobs/job_observers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "intake/job_list.h"
#include "job_list_fixture.h"
#include "scripted_print_service.h"

namespace quillaven {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::system_clock;

// Records every notice in one sequence shared with other observers, and with each press's end
// what was on disk and in the run log when it was told.
class Recorder : public JobListObserver {
 public:
  Recorder(std::string name, std::vector<std::string>& sequence,
           std::function<std::size_t()> logged = nullptr)
      : name_(std::move(name)), sequence_(sequence), logged_(std::move(logged)) {}
  void JobListed(JobPanel& panel) override { Record("listed " + panel.Name()); }
  void JobChanged(JobPanel& panel, JobChange what) override {
    if (what == JobChange::kStatus) Record("status " + panel.StatusText());
    if (what == JobChange::kPrinting) Record(panel.Printing() ? "printing" : "not printing");
    if (what == JobChange::kHidden) Record("hidden");
  }
  void PressEnded(JobPanel& panel, const PressEnd& end) override {
    Record("ended");
    ends.push_back(end);
    dataOnDisk.push_back(std::filesystem::exists(end.dataFile));
    linesLogged.push_back(logged_ ? logged_() : 0);
    stillPrinting.push_back(panel.Printing());
  }
  void JobRemoved(JobPanel& panel) override { Record("removed " + panel.Name()); }

  std::vector<PressEnd> ends;
  std::vector<bool> dataOnDisk;
  std::vector<std::size_t> linesLogged;
  std::vector<bool> stillPrinting;

 private:
  void Record(const std::string& notice) { sequence_.push_back(name_ + ": " + notice); }
  std::string name_;
  std::vector<std::string>& sequence_;
  std::function<std::size_t()> logged_;
};

class JobObserversTest : public testing::JobListFixture {
 protected:
  JobObserversTest() { jobs_.AddObserver(recorder_); }
  // Lists a job of copies, from origin; its panel.
  JobPanel& List(const std::string& name, int copies, JobOrigin origin = JobOrigin::kHandOff) {
    jobs_.AddJob(Ticket(name, "copies=" + std::to_string(copies) + "\n"), origin);
    return jobs_[jobs_.Count() - 1];
  }
  void WaitForEnd(std::size_t ends) {
    ASSERT_TRUE(loop_.RunUntil([&] { return recorder_.ends.size() >= ends; }))
        << "no end of the press was told";
  }
  std::size_t At(const std::string& notice) const {
    const auto found = std::find(sequence_.begin(), sequence_.end(), notice);
    return found == sequence_.end() ? std::string::npos : found - sequence_.begin();
  }

  testing::ScriptedPrintService service_;
  PanelServices scripted_{{locks_, text_, &service_}, loop_};
  JobList jobs_{scripted_};
  std::vector<std::string> sequence_;
  Recorder recorder_{"view", sequence_, [this] { return transcript_.size(); }};
};

// Observers are told one after another in the order they were added; one removed is told no more.
TEST_F(JobObserversTest, ObserversAreToldInTheOrderTheyWereAddedUntilRemoved) {
  Recorder second("second", sequence_);
  jobs_.AddObserver(second);
  JobPanel& first = List("a.prn", 1);
  EXPECT_EQ(sequence_, (std::vector<std::string>{"view: listed " + first.Name(),
                                                 "second: listed " + first.Name()}));
  jobs_.RemoveObserver(second);
  sequence_.clear();
  jobs_.Delete(first);
  EXPECT_EQ(sequence_, std::vector<std::string>{"view: removed " + first.Name()});
}

// A job printed whole with "Delete afte printing": told once its files are gone and its lines
// logged, after the press stopped printing and before the job is hidden, with everything a
// listener needs of it.
TEST_F(JobObserversTest, APrintedJobsEndIsToldOnceItsFilesAreGoneWithItsWholeFate) {
  const Clock::time_point before = Clock::now();
  JobPanel& panel = List("a.prn", 2, JobOrigin::kWatch);
  panel.Print();
  WaitForEnd(1);
  const Clock::time_point after = Clock::now();
  ASSERT_EQ(recorder_.ends.size(), 1u);
  const PressEnd& end = recorder_.ends[0];
  const std::string data = folder_ / "jobs/a.prn";
  EXPECT_EQ(end.name, "a.prn   ");
  EXPECT_EQ(end.printer, "cap");
  EXPECT_EQ(end.ticketPath, data + ".job");
  EXPECT_EQ(end.dataFile, data);
  EXPECT_EQ(end.origin, JobOrigin::kWatch);
  EXPECT_EQ(end.copiesAsked, 2);
  EXPECT_EQ(end.copiesPrinted, 2);
  EXPECT_EQ(end.outcome, PressOutcome::kPrinted);
  EXPECT_EQ(end.reason, "");
  EXPECT_TRUE(end.filesDeleted);
  EXPECT_EQ(end.spoolerJobs, (std::vector<int>{testing::kFirstId, testing::kFirstId + 1}));
  EXPECT_LE(before, end.started);
  EXPECT_LE(end.started, end.ended);
  EXPECT_LE(end.ended, after);
  EXPECT_FALSE(recorder_.dataOnDisk[0]) << "told before the data file was deleted";
  EXPECT_FALSE(std::filesystem::exists(data + ".job"));
  EXPECT_EQ(recorder_.linesLogged[0], transcript_.size()) << "told before every line was logged";
  EXPECT_FALSE(recorder_.stillPrinting[0]);
  const std::size_t ended = At("view: ended");
  EXPECT_LT(At("view: not printing"), ended);
  EXPECT_EQ(At("view: hidden"), ended + 1);
  EXPECT_TRUE(panel.Hidden());
}

// Each other fate, as the panel then shows it: its status text is the reason, and the job keeps
// its files.
TEST_F(JobObserversTest, EachOutcomeIsToldWithTheReasonThePanelShowsAndTheSpoolersNumbers) {
  enum class Act { kNone, kCancel, kEnd };
  const struct {
    const char* what;
    bool refuseOpen;
    bool hold;        // the spooler holds every copy until the test acts
    int abortedCopy;  // 0: none aborts
    Act act;          // once the press follows its copies
    PressOutcome outcome;
    int printed;
    std::string reason;
  } cases[] = {
      {"the printer cannot be opened", true, false, 0, Act::kNone, PressOutcome::kFailed, 0,
       "Printing failed: see the run log. The job's files are kept."},
      {"the printer aborts one copy", false, false, 2, Act::kNone, PressOutcome::kFailed, 1,
       "The printer aborted 1 of 2 copies. The job's files are kept."},
      {"Cancel while the spooler holds the copies", false, true, 0, Act::kCancel,
       PressOutcome::kCancelled, 0, "Printing cancelled. The job's files are kept."},
      {"the program ends while the spooler holds the copies", false, true, 0, Act::kEnd,
       PressOutcome::kLeftWithSpooler, 0,
       "Left with the print service: 2 of 2 copies. The job's files are kept."},
  };
  int number = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int firstId = 0;
    service_.script.Change([&] {
      firstId = service_.script.nextId;
      service_.script.refuseOpen = c.refuseOpen;
      service_.script.holdJobs = c.hold;
      service_.script.endings.clear();
      if (c.abortedCopy != 0)
        service_.script.endings[firstId + c.abortedCopy - 1] = SpoolJobState::kAborted;
    });
    recorder_.ends.clear();
    recorder_.dataOnDisk.clear();
    JobPanel& panel = List("x" + std::to_string(++number) + ".prn", 2);
    panel.Print();
    if (c.act != Act::kNone) {
      ASSERT_TRUE(loop_.RunUntil([&] { return panel.StatusText().starts_with("Sent;"); }))
          << "the press did not begin to follow its copies";
      if (c.act == Act::kCancel)
        panel.Cancel();
      else
        jobs_.EndPrinting(10s);
    }
    WaitForEnd(1);
    ASSERT_EQ(recorder_.ends.size(), 1u);
    const PressEnd& end = recorder_.ends[0];
    EXPECT_EQ(end.outcome, c.outcome);
    EXPECT_EQ(end.copiesAsked, 2);
    EXPECT_EQ(end.copiesPrinted, c.printed);
    EXPECT_EQ(end.reason, c.reason);
    EXPECT_EQ(panel.StatusText(), c.reason);
    EXPECT_FALSE(end.filesDeleted);
    EXPECT_TRUE(recorder_.dataOnDisk[0]);
    EXPECT_TRUE(std::filesystem::exists(end.ticketPath));
    const std::vector<int> handed =
        c.refuseOpen ? std::vector<int>{} : std::vector<int>{firstId, firstId + 1};
    EXPECT_EQ(end.spoolerJobs, handed);
    EXPECT_FALSE(panel.Hidden());
    jobs_.Delete(panel);
  }
}

}  // namespace
}  // namespace quillaven
