// The watch of the jobs folder in the core: which arrivals are listed, when, in what order, and
// never twice; the rescans after lost events and the folder's return. The platform's notification
// is played by the test.
#include "intake/jobs_watch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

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
  bool WriterDone(const std::string& path) override { return !open.contains(path); }
  FolderWatchListener& Listener() { return *listener_; }
  bool Watching() const { return listener_ != nullptr; }

  std::vector<std::string> starts;
  std::set<std::string> open;

 private:
  FolderWatchListener* listener_ = nullptr;
};

class JobsWatchTest : public testing::JobListFixture {
 protected:
  std::string Jobs() const { return folder_ / "jobs/"; }
  void Data(const std::string& name) { testing::WriteBytes(Jobs() + name, "data of " + name); }
  // A ticket name.job in the jobs folder for the data file name, which it does not write.
  void TicketAlone(const std::string& name) {
    testing::WriteBytes(Jobs() + name + ".job",
                        "file=" + Jobs() + name + "\nname=" + name + "\nprinter=cap\n");
  }
  void Arrive(const std::vector<std::string>& names) {
    watch_.Listener().FilesArrived(names);
    while (loop_.RunOne()) {
    }
  }
  std::vector<std::string> Added() const {
    std::vector<std::string> added;
    for (const auto& line : Logged())
      if (line.starts_with("Add Job: ")) added.push_back(line.substr(9));
    return added;
  }

  JobList jobs_{services_, jobsView_};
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
  jobs_.AddJob("s.job");  // as the start-up scan lists it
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
  EXPECT_EQ(jobs_[1].TheJob().JobName(), "second");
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

}  // namespace
}  // namespace quillaven
