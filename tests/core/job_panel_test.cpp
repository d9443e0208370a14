// A job panel in the core, without a front end: its construction and log lines, its copies, and
// printing with and without deletion.
#include "jobs/job_panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "intake/job_list.h"
#include "interfaces/exception.h"
#include "job_list_fixture.h"
#include "jobs/print_raw.h"

namespace quillaven {
namespace {

using JobPanelTest = testing::JobListFixture;

// Construction in its order; a failed one is counted too, so its number is skipped.
TEST_F(JobPanelTest, APanelIsCountedNamedAndLogsItsParametersThenItsLocks) {
  JobList jobs(services_);
  jobs.AddObserver(jobsView_);
  const std::string ticket = Ticket("a.prn", "copies=3\n");
  const std::int32_t before = JobCounter();
  EXPECT_THROW(jobs.AddJob(folder_ / "missing.job", JobOrigin::kHandOff), EFOpenError);
  jobs.AddJob(ticket, JobOrigin::kHandOff);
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

TEST_F(JobPanelTest, CopiesStayInTheSpinBoxRangeAndTypedCharactersAboveNineAreRefused) {
  const struct {
    const char* copies;
    int shown;
  } cases[] = {{"", 1},          {"5", 5},         {"0", 1},        {"-3", 1},
               {"10000", 10000}, {"20000", 10000}, {"70000", 4464}, {"x", 1}};
  JobList jobs(services_);
  jobs.AddObserver(jobsView_);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const std::string extra =
        *cases[i].copies ? std::string("copies=") + cases[i].copies + "\n" : "";
    jobs.AddJob(Ticket("c" + std::to_string(i), extra), JobOrigin::kHandOff);
    EXPECT_EQ(jobs[i].GetCopies(), cases[i].shown) << cases[i].copies;
  }
  jobs[0].SetCopies(0);
  EXPECT_EQ(jobs[0].GetCopies(), 1);
  jobs[0].SetCopies(10001);
  EXPECT_EQ(jobs[0].GetCopies(), 10000);
  for (const char key : {'0', '9', '-', ' ', '\b', '+'})
    EXPECT_TRUE(JobPanel::CopiesKeyAccepted(key)) << key;
  for (const char key : {':', 'a', 'Z', '\xE9'})
    EXPECT_FALSE(JobPanel::CopiesKeyAccepted(key)) << key;
}

// The copies text is read as the spin control reads its edit: only the locale's own thousands
// separator is skipped, any other mark leaves the count it had, and a number comes into range.
TEST_F(JobPanelTest, TheCopiesTextIsReadWithTheLocalesThousandsSeparatorOnly) {
  const std::string narrowSpace = "\xE2\x80\xAF";  // U+202F, as some locales group digits
  const struct {
    std::string text;
    std::string separator;
    int copies;
  } cases[] = {
      {"2.5", ",", 4},
      {"2,5", ",", 25},
      {"1,234", ",", 1234},
      {"12345", ",", 10000},
      {"51,234", ",", 10000},
      {"10001", ",", 10000},
      {"1.234", ",", 4},
      {"1'234", ",", 4},
      {"1 234", ",", 4},
      {"2.5", ".", 25},
      {"2,5", ".", 4},
      {"1.234", ".", 1234},
      {"1,234", "", 4},
      {"1234", "", 1234},
      {" 7 ", ",", 7},
      {"+7", ",", 7},
      {"-7", ",", 1},
      {"0", ",", 1},
      {"", ",", 4},
      {"   ", ",", 4},
      {",", ",", 4},
      {"-", ",", 4},
      {"7-", ",", 4},
      {"0x10", ",", 4},
      {"1" + narrowSpace + "234", narrowSpace, 1234},
      {"1\xE2\x80"
       "234",
       narrowSpace, 4},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CopiesOfText(c.text, c.separator, 4), c.copies)
        << '"' << c.text << "\" with separator \"" << c.separator << '"';
}

// Print comes after the box has been brought to the count it prints, and prints that count.
TEST_F(JobPanelTest, EnteredCopiesTextPrintsTheCountTheBoxShows) {
  JobList jobs(services_);
  jobs.AddObserver(jobsView_);
  jobs.AddJob(Ticket("a.prn", "copies=2\n"), JobOrigin::kHandOff);
  JobPanel& panel = jobs[0];
  panel.SetDeleteAfterPrinting(false);
  jobsView_.notices.clear();
  panel.EnterCopies("2.5", ",");
  EXPECT_EQ(panel.GetCopies(), 2) << "a decimal point is no thousands separator";
  EXPECT_EQ(jobsView_.notices, std::vector<std::string>{"changed " + panel.Name() + " copies"})
      << "the box is told to show the count it kept";
  panel.EnterCopies("3,0", ".");
  EXPECT_EQ(panel.GetCopies(), 2);
  panel.EnterCopies("0,003", ",");
  EXPECT_EQ(panel.GetCopies(), 3);
  panel.Print();
  ASSERT_TRUE(loop_.RunUntil([&] { return !panel.Printing(); })) << "waited for the press";
  EXPECT_EQ(printing_.Documents(), 3);
}

TEST_F(JobPanelTest, PrintWithDeletionTakesTheFilesAndHidesThePanel) {
  JobList jobs(services_);
  jobs.AddObserver(jobsView_);
  jobs.AddJob(Ticket("a.prn", "copies=2\n"), JobOrigin::kHandOff);
  JobPanel& panel = jobs[0];
  panel.Print();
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

TEST_F(JobPanelTest, PrintWithoutDeletionSaysWhatPrintedAndKeepsTheFiles) {
  JobList jobs(services_);
  jobs.AddObserver(jobsView_);
  jobs.AddJob(Ticket("a.prn"), JobOrigin::kHandOff);
  JobPanel& panel = jobs[0];
  panel.SetDeleteAfterPrinting(false);
  panel.SetCopies(3);
  panel.Print();
  ASSERT_TRUE(loop_.RunUntil([&] { return !panel.Printing(); }));
  EXPECT_EQ(panel.StatusText(), "Printed: 3 of 3 copies completed.");
  EXPECT_FALSE(panel.StatusIsProblem());
  EXPECT_EQ(panel.Progress(), 100);
  EXPECT_FALSE(panel.Hidden());
  EXPECT_TRUE(std::filesystem::exists(folder_ / "jobs/a.prn.job"));
  EXPECT_TRUE(panel.TheJob().DataFileHeld());
}

// An empty data file prints as an empty document where the spooler ends one; where it takes none
// (CUPS), nothing printed, so nothing is deleted: the files stay and the panel says why.
TEST_F(JobPanelTest, AnEmptyDataFileIsDeletedOnlyWhereItsEmptyDocumentPrinted) {
  const struct {
    bool refuseEmpty;
    bool printed;
  } cases[] = {{false, true}, {true, false}};
  for (const auto& c : cases) {
    printing_.refuseEmpty = c.refuseEmpty;
    transcript_.clear();
    JobList jobs(services_);
    jobs.AddObserver(jobsView_);
    const std::string ticket = Ticket("empty.prn");
    const std::string data = folder_ / "jobs/empty.prn";
    testing::WriteBytes(data, "");
    jobs.AddJob(ticket, JobOrigin::kHandOff);
    JobPanel& panel = jobs[0];
    panel.SetCopies(2);
    panel.Print();
    ASSERT_TRUE(loop_.RunUntil([&] { return !panel.Printing(); }));
    EXPECT_EQ(panel.Hidden(), c.printed);
    EXPECT_EQ(std::filesystem::exists(data), !c.printed);
    EXPECT_EQ(std::filesystem::exists(ticket), !c.printed);
    const auto lines = Logged();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), kRawFileEmptyRefused), c.printed ? 0 : 2);
    if (c.printed) continue;
    EXPECT_EQ(panel.StatusText(),
              "Nothing printed: the data file is empty, and the print service takes no empty "
              "document. The job's files are kept.");
    EXPECT_TRUE(panel.StatusIsProblem());
    EXPECT_TRUE(panel.TheJob().DataFileHeld());
  }
}

}  // namespace
}  // namespace quillaven
