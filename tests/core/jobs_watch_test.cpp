// The watch of the jobs folder in the core: which arrivals are listed, when, in what order, and
// never twice; the tickets that wait, looked at again and said in the run log; the rescans after
// lost events and the folder's return. The platform's notification is played by the test.
#include "intake/jobs_watch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "interfaces/exception.h"

#include "job_list_fixture.h"

namespace quillaven {
namespace {

// Reports what the test tells it to; a path in open is still being written.
class ScriptedFolderWatch : public FolderWatch {
 public:
  void Start(const std::string& folder, FolderWatchListener& listener) override {
    starts.push_back(folder);
    listener_ = &listener;
  }
  void Stop() override { listener_ = nullptr; }
  bool WriterDone(const std::string& path) override {
    std::lock_guard lock(mutex_);
    looks[path].push_back(std::chrono::steady_clock::now());
    return !open.contains(path);
  }
  FolderWatchListener& Listener() { return *listener_; }
  bool Watching() const { return listener_ != nullptr; }
  std::chrono::milliseconds ArrivalQuiet() const override { return quiet; }

  // As a system that tells names a few at a time; 0: in the order they came.
  std::chrono::milliseconds quiet{20};

  std::vector<std::string> starts;
  std::set<std::string> open;
  // When each path was asked about.
  std::map<std::string, std::vector<std::chrono::steady_clock::time_point>> looks;

 private:
  std::mutex mutex_;
  FolderWatchListener* listener_ = nullptr;
};

class JobsWatchTest : public testing::JobListFixture {
 protected:
  JobsWatchTest() { jobs_.AddObserver(jobsView_); }
  std::string Jobs() const { return folder_ / "jobs/"; }
  void Data(const std::string& name) { testing::WriteBytes(Jobs() + name, "data of " + name); }
  // A ticket name.job in the jobs folder for the data file name, which it does not write.
  void TicketAlone(const std::string& name) {
    testing::WriteBytes(Jobs() + name + ".job",
                        "file=" + Jobs() + name + "\nname=" + name + "\nprinter=cap\n");
  }
  // Reports names arrived and runs the loop until they have been looked at.
  void Arrive(const std::vector<std::string>& names) {
    watch_.Listener().FilesArrived(names);
    Settle();
  }
  void Settle() {
    ASSERT_TRUE(loop_.RunUntil([this] { return !jobsWatch_.Gathering() && !loop_.RunOne(); },
                               std::chrono::seconds(10)))
        << "waited for the arrivals to be looked at";
  }
  // Runs the loop until the run log has line, for at most bound.
  bool LoggedWithin(const std::string& line, std::chrono::milliseconds bound) {
    return loop_.RunUntil([&] { return Has(Logged(), line); }, bound);
  }
  std::size_t Times(const std::string& line) const {
    const auto lines = Logged();
    return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
  }
  std::vector<std::string> Added() const {
    std::vector<std::string> added;
    for (const auto& line : Logged())
      if (line.starts_with("Add Job: ")) added.push_back(line.substr(9));
    return added;
  }

  JobList jobs_{services_};
  ScriptedFolderWatch watch_;
  JobsWatch jobsWatch_{watch_, loop_, jobs_};
};

// Start lists what is there already, as the scan orders it, each by its full path.
TEST_F(JobsWatchTest, StartListsTheCompleteTicketsThereInTheScansOrder) {
  for (const char* name : {"b", "A", "c"}) {
    Ticket(name);
  }
  TicketAlone("no-data");
  jobsWatch_.Start(Jobs());
  EXPECT_EQ(watch_.starts, std::vector<std::string>{Jobs()});
  EXPECT_TRUE(Has(Logged(), "Watching the jobs folder: " + Jobs()));
  EXPECT_EQ(Added(),
            (std::vector<std::string>{Jobs() + "A.job", Jobs() + "b.job", Jobs() + "c.job"}));
  for (std::size_t i = 0; i < jobs_.Count(); ++i) EXPECT_EQ(jobs_[i].Origin(), JobOrigin::kWatch);
}

// An arrival is listed once complete: its ticket closed by every writer and its data file there
// and closed. A ticket that waits is listed on a later arrival; other names are passed over.
TEST_F(JobsWatchTest, AnIncompleteTicketWaitsAndIsListedOnceComplete) {
  jobsWatch_.Start(Jobs());
  TicketAlone("late");  // the data file comes after the ticket
  Ticket("open");
  watch_.open.insert(Jobs() + "open.job");  // another writer still has it
  Data("x.tmp");
  Data(".hidden.job");
  Arrive({"late.job", "open.job", "x.tmp", ".hidden.job"});
  EXPECT_TRUE(Added().empty());
  Data("late");
  Arrive({"late"});
  EXPECT_EQ(Added(), std::vector<std::string>{Jobs() + "late.job"});
  watch_.open.clear();
  Arrive({"open.job"});
  EXPECT_EQ(Added(), (std::vector<std::string>{Jobs() + "late.job", Jobs() + "open.job"}));
  EXPECT_EQ(jobs_.Count(), 2u);
}

// One batch of arrivals is listed in the scan's order; a ticket listed already (by the scan's
// bare name or by its path) is not listed again, nor one that is gone.
TEST_F(JobsWatchTest, ABatchIsListedInTheScansOrderAndNothingTwice) {
  Ticket("s");
  std::filesystem::current_path(Jobs());
  jobs_.AddJob("s.job", JobOrigin::kScan);  // as the start-up scan lists it
  jobsWatch_.Start(Jobs());
  for (const char* name : {"z", "m", "B"}) {
    Ticket(name);
  }
  Arrive({"z.job", "m.job", "s.job", "B.job", "gone.job"});
  Arrive({"m.job", "z.job"});
  EXPECT_EQ(Added(), (std::vector<std::string>{"s.job", Jobs() + "B.job", Jobs() + "m.job",
                                               Jobs() + "z.job"}));
  EXPECT_TRUE(jobsWatch_.Listed(Jobs() + "s.job"));
  EXPECT_TRUE(jobsWatch_.Listed("m.job"));
}

// A ticket renamed in over a listed one, with its data file, is a new job: listed once its
// arrival is complete, though a job is listed under the same name.
TEST_F(JobsWatchTest, ATicketRenamedOverAListedOneIsListedAsANewJob) {
  jobsWatch_.Start(Jobs());
  Ticket("label.prn");
  Arrive({"label.prn.job"});
  const std::string ticket = Jobs() + "label.prn.job";
  testing::WriteBytes(Jobs() + ".label.tmp", "second label");
  testing::WriteBytes(Jobs() + ".label.job.tmp",
                      "file=" + Jobs() + "label.prn\nname=second\nprinter=cap\n");
  std::filesystem::rename(Jobs() + ".label.tmp", Jobs() + "label.prn");
  watch_.open.insert(ticket);  // its rename in is reported once it is there
  std::filesystem::rename(Jobs() + ".label.job.tmp", ticket);
  Arrive({"label.prn", "label.prn.job"});
  EXPECT_EQ(Added(), std::vector<std::string>{ticket}) << "listed only once complete";
  watch_.open.clear();
  Arrive({"label.prn.job"});
  Arrive({"label.prn.job"});
  EXPECT_EQ(Added(), (std::vector<std::string>{ticket, ticket}));
  ASSERT_EQ(jobs_.Count(), 2u);
  EXPECT_EQ(jobs_[1].TheJob().ConvertedName(), "second   ");
  EXPECT_TRUE(jobs_[1].TheJob().DataFileHeld());
}

// Lost events and the folder's return list the folder again; its removal is logged; a stopped
// watch lists nothing that was reported before it stopped.
TEST_F(JobsWatchTest, RescansAfterLostEventsAndTheFoldersReturnAndNothingAfterStop) {
  jobsWatch_.Start(Jobs());
  Ticket("one");
  watch_.Listener().EventsLost();
  loop_.RunUntil([] { return false; }, std::chrono::milliseconds(50));
  EXPECT_EQ(Added(), std::vector<std::string>{Jobs() + "one.job"});
  EXPECT_TRUE(
      Has(Logged(), "Jobs folder watch: events may have been lost; listing the folder again"));
  watch_.Listener().FolderRemoved();
  std::filesystem::remove_all(Jobs());
  loop_.RunUntil([] { return false; }, std::chrono::milliseconds(50));
  EXPECT_TRUE(Has(Logged(), "Jobs folder removed: " + Jobs() +
                                "; its tickets are listed once it is made again"));
  std::filesystem::create_directories(Jobs());
  Ticket("two");
  watch_.Listener().FolderMadeAgain();
  loop_.RunUntil([] { return false; }, std::chrono::milliseconds(50));
  EXPECT_TRUE(Has(Logged(), "Jobs folder made again: " + Jobs() + "; listing it"));
  EXPECT_EQ(Added(), (std::vector<std::string>{Jobs() + "one.job", Jobs() + "two.job"}));
  Ticket("three");
  FolderWatchListener& listener = watch_.Listener();
  listener.FilesArrived({"three.job"});
  jobsWatch_.Stop();
  EXPECT_FALSE(watch_.Watching());
  loop_.RunUntil([] { return false; }, std::chrono::milliseconds(50));
  EXPECT_EQ(Added().size(), 2u);
  EXPECT_TRUE(Has(Logged(), "Stopped watching the jobs folder"));
}

// Files told a few at a time within moments of one another are listed together, in the scan's
// order, as the folder's listing would give them.
// Reports that come while the loop runs, each within the watch's quiet time of the one before
// (long here, so a slow machine cannot part them).
TEST_F(JobsWatchTest, TicketsArrivingTogetherInSeveralReportsAreListedInTheScansOrder) {
  watch_.quiet = std::chrono::seconds(2);
  jobsWatch_.Start(Jobs());
  for (const char* name : {"e1", "e2", "e3", "e4", "e5"}) {
    Ticket(name);
  }
  FolderWatchListener& listener = watch_.Listener();
  for (const std::vector<std::string>& report : std::vector<std::vector<std::string>>{
           {"e4.job"}, {"e5.job", "e3.job"}, {"e2.job"}, {"e1.job"}}) {
    listener.FilesArrived(report);
    while (loop_.RunOne()) {
    }
    EXPECT_TRUE(Added().empty()) << "listed before the folder was quiet";
  }
  Settle();
  EXPECT_EQ(Added(),
            (std::vector<std::string>{Jobs() + "e1.job", Jobs() + "e2.job", Jobs() + "e3.job",
                                      Jobs() + "e4.job", Jobs() + "e5.job"}));
}

// Where the system tells names in the order they came, what one report holds is listed in the
// scan's order at once, without a quiet time.
TEST_F(JobsWatchTest, WithoutAQuietTimeOneReportIsListedAtOnceInTheScansOrder) {
  watch_.quiet = std::chrono::milliseconds(0);
  jobsWatch_.Start(Jobs());
  for (const char* name : {"f1", "f2"}) {
    Ticket(name);
  }
  watch_.Listener().FilesArrived({"f2.job", "f1.job"});
  ASSERT_TRUE(loop_.RunUntil([this] { return Added().size() == 2; }, std::chrono::seconds(10)))
      << "waited for both to be listed";
  EXPECT_EQ(Added(), (std::vector<std::string>{Jobs() + "f1.job", Jobs() + "f2.job"}));
}

// A ticket whose data file is still held by its writer is looked at again without any other
// arrival, each time a while later than the time before, and listed once the writer lets go.
TEST_F(JobsWatchTest, AWaitingTicketIsLookedAtAgainUntilCompleteWithoutAnotherArrival) {
  jobsWatch_.Start(Jobs());
  Ticket("held");
  const std::string data = Jobs() + "held";
  watch_.open.insert(data);
  Arrive({"held.job"});
  EXPECT_TRUE(Added().empty());
  ASSERT_TRUE(
      loop_.RunUntil([&] { return watch_.looks[data].size() >= 4; }, std::chrono::seconds(10)))
      << "waited for three more looks at the data file, got " << watch_.looks[data].size() - 1;
  const auto& looks = watch_.looks[data];
  auto least = kFirstLookAgain;
  for (std::size_t i = 1; i < looks.size(); ++i, least = std::min(least * 2, kLongestLookAgain))
    EXPECT_GE(looks[i] - looks[i - 1], least) << "look " << i << " came too soon";
  EXPECT_TRUE(Added().empty());
  watch_.open.clear();
  ASSERT_TRUE(loop_.RunUntil([&] { return !Added().empty(); }, kLongestLookAgain * 2))
      << "waited for the ticket to be listed once its data file was closed";
  EXPECT_EQ(Added(), std::vector<std::string>{Jobs() + "held.job"});
}

// Tickets that do not complete say why in the run log once they have waited a few seconds, once
// each, and go on waiting; one whose data file is there but no plain file is listed at once, as
// the scan lists it (waiting cannot make it one).
TEST_F(JobsWatchTest, TicketsThatDoNotCompleteSayWhyOnceAndOnesThatCannotAreListedAtOnce) {
  struct Case {
    const char* name;
    std::string ticket;  // the ticket's bytes
    std::string line;    // what the run log says after the ticket's path
  };
  const std::string jobs = Jobs();
  const std::string random("\x9f\x01\xff=\xfe\n\x00\x13\x80\xc3(x", 12);
  const std::vector<Case> cases = {
      {"no-file.job", "name=x\nprinter=cap\n",
       " cannot be taken: it names no data file (no file= line)"},
      {"empty.job", "", " cannot be taken: it names no data file (no file= line)"},
      {"random.job", random, " cannot be taken: it names no data file (no file= line)"},
      {"typo.job", "file=" + jobs + "tpyo.prn\nprinter=cap\n",
       " waits for its data file " + jobs + "tpyo.prn"},
      {"held-data.job", "file=" + jobs + "held-data\nprinter=cap\n",
       " waits for its data file " + jobs + "held-data to be closed"},
      {"held-ticket.job", "file=" + jobs + "held-ticket\nprinter=cap\n",
       " waits to be closed by its writer"},
  };
  testing::WriteBytes(jobs + "held-data", "data");
  testing::WriteBytes(jobs + "held-ticket", "data");
  watch_.open = {jobs + "held-data", jobs + "held-ticket.job"};
  std::filesystem::create_directories(jobs + "a-folder");
  testing::WriteBytes(jobs + "folder.job", "file=" + jobs + "a-folder\nprinter=cap\n");
  std::vector<std::string> names = {"folder.job"};
  for (const auto& each : cases) {
    testing::WriteBytes(jobs + each.name, each.ticket);
    names.push_back(each.name);
  }
  jobsWatch_.Start(Jobs());
  Arrive(names);
  EXPECT_EQ(Added(), std::vector<std::string>{jobs + "folder.job"});
  EXPECT_TRUE(Has(Logged(), "Lock file error: " + jobs + "a-folder"));
  const auto lineOf = [&](const Case& each) {
    return "Jobs folder watch: " + jobs + each.name + each.line;
  };
  for (const auto& each : cases)
    EXPECT_FALSE(Has(Logged(), lineOf(each))) << "said before it had waited: " << lineOf(each);
  for (const auto& each : cases)
    EXPECT_TRUE(LoggedWithin(lineOf(each), kWaitReportedAfter + kLongestLookAgain * 2))
        << "waited for the line: " << lineOf(each);
  // Another arrival looks at them all again, and says nothing more of them; the typo mended, the
  // ticket is listed at the next look.
  Arrive({"no-file.job"});
  EXPECT_EQ(Added().size(), 1u);
  testing::WriteBytes(jobs + "tpyo.prn", "data");
  ASSERT_TRUE(loop_.RunUntil([&] { return Added().size() == 2; }, kLongestLookAgain * 2))
      << "waited for the mended ticket to be listed";
  for (const auto& each : cases) EXPECT_EQ(Times(lineOf(each)), 1u) << each.name;
  EXPECT_EQ(Added().back(), jobs + "typo.job");
}

// A run log that cannot be written (a full disk) fails the listing; its error is raised once, and
// the ticket is listed once the log can be written again, without another arrival.
TEST_F(JobsWatchTest, AListingThatFailedForWantOfSpaceIsTriedAgainUntilItSucceeds) {
  class FullDisk : public TLog {
   public:
    FullDisk() : TLog({kLogChannel}) {}
    bool full = true;

   protected:
    void InternalToLog(std::uint8_t, const std::string&) override {
      if (full) throw EInOutError(28, "No space left on device");
    }
  } disk;
  jobsWatch_.Start(Jobs());
  SetLog(&disk);
  Ticket("late");
  int raised = 0;
  watch_.Listener().FilesArrived({"late.job"});
  const std::string added = "Add Job: " + Jobs() + "late.job";
  // Until the listing has been tried three times: the first failure raised, the others not.
  const auto triedThrice = [&] {
    try {
      return loop_.RunUntil([&] { return Times(added) >= 3; }, std::chrono::seconds(10));
    } catch (const EInOutError& error) {
      EXPECT_EQ(error.Message(), "No space left on device");
      ++raised;
      return false;
    }
  };
  for (int i = 0; i < 3 && !triedThrice(); ++i) {
  }
  EXPECT_GE(Times(added), 3u) << "waited for the listing to be tried again";
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(jobs_.Count(), 0u);
  disk.full = false;
  ASSERT_TRUE(loop_.RunUntil([&] { return jobs_.Count() == 1; }, kLongestLookAgain * 2))
      << "waited for the listing to be tried again";
  EXPECT_EQ(jobs_.Count(), 1u);
}

// A name the system's code page cannot spell is said once, for tickets only.
TEST_F(JobsWatchTest, ATicketNameThePlatformCannotSpellIsSaidInTheRunLogOnce) {
  jobsWatch_.Start(Jobs());
  FolderWatchListener& listener = watch_.Listener();
  listener.NamesPassedOver({"??.prn.job", "??.prn"});
  listener.NamesPassedOver({"??.prn.job"});
  Settle();
  const std::string line =
      "Jobs folder watch: passed over ??.prn.job: its name has characters outside the system's "
      "ANSI code page; rename or remove it before the next start";
  EXPECT_EQ(Times(line), 1u);
  EXPECT_EQ(Times("Jobs folder watch: passed over ??.prn: its name has characters outside the "
                  "system's ANSI code page; rename or remove it before the next start"),
            0u);
}

}  // namespace
}  // namespace quillaven
