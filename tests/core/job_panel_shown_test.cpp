// The job panel's model: what a panel shows as it comes when its printer is known already, the
// copies box brought to the count that prints, the captions with the cut of a long value, and
// which buttons work.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "intake/job_list.h"
#include "job_list_fixture.h"

namespace quillaven {
namespace {

using JobPanelShownTest = testing::JobListFixture;

// The printer watch tells only of changes: a panel added once the state is known shows it at once.
TEST_F(JobPanelShownTest, APanelAddedAfterItsPrintersStateIsKnownShowsItAtOnce) {
  JobList jobs(services_);
  jobs.AddObserver(jobsView_);
  jobs.AddJob(Ticket("first"), JobOrigin::kHandOff);
  EXPECT_EQ(jobs[0].PrinterStateText(), "Checking the printer\u2026");
  ASSERT_TRUE(loop_.RunUntil([&] {
    return jobs[0].PrinterStateText() != "Checking the printer\u2026";
  })) << "waited for the first answer about cap";
  jobs.AddJob(Ticket("second"), JobOrigin::kHandOff);
  EXPECT_EQ(jobs[1].PrinterStateText(), "Printer idle, accepting jobs");
}

TEST_F(JobPanelShownTest, TheCopiesTextComesToTheCountThatPrints) {
  const struct {
    const char* text;
    int copies;
  } cases[] = {
      {"7", 7}, {"20000", 10000}, {"10,000", 10000}, {"99999999999999", 10000},
      {"0", 1}, {"-5", 1},        {" 12 ", 12},      {"", 3},
      {"-", 3}, {"1.5x", 3},      {"+4", 4},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CopiesOfText(c.text, ",", 3), c.copies) << '"' << c.text << '"';

  JobList jobs(services_);

  jobs.AddObserver(jobsView_);
  jobs.AddJob(Ticket("a", "copies=3\n"), JobOrigin::kHandOff);
  jobsView_.notices.clear();
  jobs[0].EnterCopies("20000", ",");
  EXPECT_EQ(jobs[0].GetCopies(), 10000);
  EXPECT_EQ(jobsView_.notices, std::vector<std::string>{"changed " + jobs[0].Name() + " copies"})
      << "the box is told to show the count";
}

TEST_F(JobPanelShownTest, CaptionsCutALongValueOnceAndButtonsFollowThePress) {
  const std::string longName(600, 'n');
  JobList jobs(services_);
  jobs.AddObserver(jobsView_);
  jobs.AddJob(Ticket("  spaced  "), JobOrigin::kHandOff);
  EXPECT_EQ(jobs[0].JobNameCaption(), "file:   spaced     ");
  EXPECT_EQ(jobs[0].PrinterNameCaption(), "printer: cap");
  EXPECT_EQ(jobs[0].SpokenName(), "Job spaced");
  EXPECT_EQ(ShownValue(longName), std::string(kShownBytes, 'n') + "...");
  // Two-byte characters: the cut comes before the one it would split.
  std::string wide;
  while (wide.size() < kShownBytes + 10) wide += "\xC3\xA9";
  EXPECT_EQ(ShownValue("x" + wide).size(), kShownBytes - 1 + 3);

  const JobPanelButtons idle = jobs[0].Buttons();
  EXPECT_TRUE(idle.print);
  EXPECT_FALSE(idle.cancel);
  EXPECT_TRUE(idle.remove);
  jobs[0].SetDeleteAfterPrinting(false);
  jobs[0].Print();
  const JobPanelButtons printing = jobs[0].Buttons();
  EXPECT_FALSE(printing.print);
  EXPECT_TRUE(printing.cancel);
  EXPECT_FALSE(printing.remove);
  jobs[0].Cancel();
  EXPECT_FALSE(jobs[0].Buttons().cancel) << "Cancel works once";
  ASSERT_TRUE(loop_.RunUntil([&] { return !jobs[0].Printing(); })) << "waited for the press";
  EXPECT_TRUE(jobs[0].Buttons().print);
}

}  // namespace
}  // namespace quillaven
