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

using JobListTest = testing::JobListFixture;

TEST_F(JobListTest, TheScanListsTicketsInNameOrderOnceAndFindsPanelsByTheirExactPath) {
  JobList jobs(services_, jobsView_);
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

TEST_F(JobListTest, ATicketListedTwiceIsFoundAtItsLatestPanelThenAtTheOneBefore) {
  JobList jobs(services_, jobsView_);
  const std::string ticket = Ticket("twice.prn");
  locks_.ShareWithAnotherReader(ticket);  // neither panel can hold it, so both read it
  jobs.AddJob(Ticket("other.prn"));
  jobs.AddJob(ticket);
  jobs.AddJob(ticket);
  ASSERT_EQ(jobs.Count(), 3u);
  JobPanel& older = jobs[1];
  EXPECT_EQ(jobs.FindJobPanel(ticket), &jobs[2]);
  jobs.BitBtn1Click(jobs[2]);
  while (loop_.RunOne()) {
  }
  EXPECT_EQ(jobs.FindJobPanel(ticket), &older) << "the panel listed before it is found again";
  jobs.BitBtn1Click(older);
  while (loop_.RunOne()) {
  }
  EXPECT_EQ(jobs.FindJobPanel(ticket), nullptr);
  EXPECT_EQ(jobs.FindJobPanel(folder_ / "jobs/other.prn.job"), &jobs[0]);
}

}  // namespace
}  // namespace quillaven
