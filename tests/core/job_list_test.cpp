// The job list in the core: the scan of the jobs folder, finding panels, and Delete.
#include "intake/job_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "intake/job_file_list.h"
#include "job_list_fixture.h"

namespace quillaven {
namespace {

using namespace std::chrono_literals;

using JobListTest = testing::JobListFixture;

TEST_F(JobListTest, TheScanListsTicketsInNameOrderOnceAndFindsPanelsByTheirExactPath) {
  JobList jobs(services_);
  jobs.AddObserver(jobsView_);
  for (const char* name : {"b", "A", "c"}) Ticket(name);
  // Written anew rather than renamed: Wine keeps a name's case through a rename.
  const std::string ticket = testing::ReadBytes(folder_ / "jobs/A.job");
  std::filesystem::remove(folder_ / "jobs/A.job");
  testing::WriteBytes(folder_ / "jobs/A.JOB", ticket);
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

TEST_F(JobListTest, DeleteLogsEachFileAndRemovesThePanelOnceTheClickIsHandled) {
  JobList jobs(services_);
  jobs.AddObserver(jobsView_);
  jobs.AddJob(Ticket("a.prn"), JobOrigin::kHandOff);
  const std::string data = folder_ / "jobs/a.prn";
  std::filesystem::remove(data + ".job");
  const std::string name = jobs[0].Name();
  transcript_.clear();
  jobs.Delete(jobs[0]);
  EXPECT_EQ(Logged(), (std::vector<std::string>{"Unlock file " + data,
                                                "Unlock file " + folder_ / "jobs/a.prn.job",
                                                "Delete file " + data + ".job. Error.",
                                                "Delete file " + data + ". Successfully."}));
  EXPECT_EQ(jobs.Count(), 0u);
  EXPECT_EQ(jobsView_.notices.back(), "removed " + name);
  EXPECT_EQ(jobs.FindJobPanel(data + ".job"), nullptr);
  EXPECT_TRUE(loop_.RunOne()) << "the panel itself goes once the click has been handled";
}

TEST_F(JobListTest, ATicketListedTwiceIsFoundAtItsLatestPanelThenAtTheOneBefore) {
  JobList jobs(services_);
  jobs.AddObserver(jobsView_);
  const std::string ticket = Ticket("twice.prn");
  locks_.ShareWithAnotherReader(ticket);  // neither panel can hold it, so both read it
  jobs.AddJob(Ticket("other.prn"), JobOrigin::kHandOff);
  jobs.AddJob(ticket, JobOrigin::kHandOff);
  jobs.AddJob(ticket, JobOrigin::kHandOff);
  ASSERT_EQ(jobs.Count(), 3u);
  JobPanel& older = jobs[1];
  EXPECT_EQ(jobs.FindJobPanel(ticket), &jobs[2]);
  jobs.Delete(jobs[2]);
  while (loop_.RunOne()) {
  }
  EXPECT_EQ(jobs.FindJobPanel(ticket), &older) << "the panel listed before it is found again";
  jobs.Delete(older);
  while (loop_.RunOne()) {
  }
  EXPECT_EQ(jobs.FindJobPanel(ticket), nullptr);
  EXPECT_EQ(jobs.FindJobPanel(folder_ / "jobs/other.prn.job"), &jobs[0]);
}

// A producer renames new files in under a listed job's names, as it is advised to write them.
class JobListReplacementTest : public testing::JobListFixture {
 protected:
  void RenameIn(const std::string& data, const std::string& bytes) {
    testing::WriteBytes(data + ".tmp", bytes);
    testing::WriteBytes(data + ".job.tmp", "file=" + data + "\nname=second\nprinter=cap\n");
    std::filesystem::rename(data + ".tmp", data);
    std::filesystem::rename(data + ".job.tmp", data + ".job");
  }
  std::string Left(const std::string& path) const {
    return "Delete file " + path + ". Left: the name leads to another file than the job's.";
  }
};

// A job is the files it holds: a new pair under its names is a new job, listed apart, and neither
// job's deletion takes the other's files, whichever prints first.
TEST_F(JobListReplacementTest, NewFilesUnderAListedJobsNamesAreANewJobWhoseFilesTheFirstLeaves) {
  JobList jobs(services_);
  jobs.AddObserver(jobsView_);
  const std::string ticket = Ticket("label.prn");
  const std::string data = folder_ / "jobs/label.prn";
  jobs.AddJob(ticket, JobOrigin::kHandOff);
  EXPECT_TRUE(jobs.Listed(ticket));
  RenameIn(data, "second label");
  EXPECT_FALSE(jobs.Listed(ticket)) << "the new files are no listed job";
  jobs.AddJob(ticket, JobOrigin::kHandOff);
  ASSERT_EQ(jobs.Count(), 2u);
  EXPECT_TRUE(jobs[1].TheJob().DataFileHeld()) << "the new job holds its own data file";
  EXPECT_EQ(jobs[1].TheJob().ConvertedName(), "second   ");
  EXPECT_TRUE(jobs.Listed(ticket));

  transcript_.clear();
  jobs[0].Print();
  ASSERT_TRUE(loop_.RunUntil([&] { return !jobs[0].Printing(); }));
  EXPECT_TRUE(jobs[0].Hidden());
  EXPECT_EQ(testing::ReadBytes(data), "second label") << "the second job's data file was deleted";
  EXPECT_TRUE(std::filesystem::exists(ticket)) << "the second job's ticket was deleted";
  EXPECT_TRUE(Has(Logged(), Left(ticket)));
  EXPECT_TRUE(Has(Logged(), Left(data)));
  EXPECT_TRUE(jobs.Listed(ticket)) << "the second job still holds it";

  jobs[1].Print();
  ASSERT_TRUE(loop_.RunUntil([&] { return !jobs[1].Printing(); }));
  EXPECT_FALSE(std::filesystem::exists(data));
  EXPECT_FALSE(std::filesystem::exists(ticket));
  EXPECT_EQ(printing_.Documents(), 2);
}

// A job that printed and left the new files under its names lets its own ticket go; gone from
// every folder, the system may give its number to a new file at once (the fake tells files apart
// by their bytes, so the same bytes stand for the number given again): that file is no listed
// job's, and the watch lists it.
TEST_F(JobListReplacementTest, ATicketLetGoIsNoLongerTheJobsWhenItsNumberNamesANewFile) {
  JobList jobs(services_);
  jobs.AddObserver(jobsView_);
  const std::string ticket = Ticket("label.prn");
  const std::string data = folder_ / "jobs/label.prn";
  const std::string firstTicket = testing::ReadBytes(ticket);
  jobs.AddJob(ticket, JobOrigin::kHandOff);
  RenameIn(data, "second label");
  jobs[0].Print();
  ASSERT_TRUE(loop_.RunUntil([&] { return !jobs[0].Printing(); }, 10s))
      << "the press did not end within 10 s";
  ASSERT_FALSE(jobs[0].TheJob().TicketFileHeld()) << "a printed job lets its files go";
  ASSERT_TRUE(Has(Logged(), Left(ticket)));
  const std::string other = folder_ / "jobs/other.prn.job";
  testing::WriteBytes(other, firstTicket);
  EXPECT_FALSE(jobs.Listed(other)) << "a new file under the number the job's ticket had";
}

// Delete leaves what is no longer the job's with its line instead of the deletion's, and the
// job listed in the files' place keeps them.
TEST_F(JobListReplacementTest, DeleteLeavesFilesThatAreNoLongerTheJobs) {
  JobList jobs(services_);
  jobs.AddObserver(jobsView_);
  const std::string ticket = Ticket("label.prn");
  const std::string data = folder_ / "jobs/label.prn";
  jobs.AddJob(ticket, JobOrigin::kHandOff);
  RenameIn(data, "second label");
  transcript_.clear();
  jobs.Delete(jobs[0]);
  EXPECT_EQ(Logged(), (std::vector<std::string>{"Unlock file " + data, "Unlock file " + ticket,
                                                Left(ticket), Left(data)}));
  EXPECT_EQ(testing::ReadBytes(data), "second label");
  EXPECT_FALSE(jobs.Listed(ticket));
  jobs.AddJob(ticket, JobOrigin::kHandOff);
  EXPECT_TRUE(jobs.Listed(ticket));
}

// Every spelling of a listed ticket's path is the listed ticket; one that printed and went stays
// listed while its path leads nowhere, and a new file there is a new job.
TEST_F(JobListTest, AListedTicketIsListedUnderEverySpellingAndOncePrintedAway) {
  JobList jobs(services_);
  jobs.AddObserver(jobsView_);
  const std::string ticket = Ticket("x.prn");
  jobs.AddJob(ticket, JobOrigin::kHandOff);
  for (const std::string& spelling :
       {ticket, folder_ / "jobs/./x.prn.job", folder_ / "jobs//x.prn.job",
        folder_ / "jobs/../jobs/x.prn.job"})
    EXPECT_TRUE(jobs.Listed(spelling)) << spelling;
  EXPECT_FALSE(jobs.Listed(folder_ / "jobs/y.prn.job"));
  EXPECT_FALSE(jobs.Listed(""));

  jobs[0].Print();
  ASSERT_TRUE(loop_.RunUntil([&] { return !jobs[0].Printing(); }));
  ASSERT_TRUE(jobs[0].Hidden());
  for (const std::string& spelling : {ticket, folder_ / "jobs/./x.prn.job"})
    EXPECT_TRUE(jobs.Listed(spelling)) << spelling << ", printed and gone";
  Ticket("x.prn", "copies=2\n");
  EXPECT_FALSE(jobs.Listed(ticket)) << "a new ticket under the name of one printed away";
}

}  // namespace
}  // namespace quillaven
