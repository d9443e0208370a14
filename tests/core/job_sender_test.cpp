// A job a web page sent says so on its panel: the status line names the page's origin first, and
// the press's status follows on a line of its own; other jobs' status lines are their status.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "intake/job_list.h"
#include "job_list_fixture.h"

namespace quillaven {
namespace {

using namespace std::chrono_literals;

class SenderSeen : public JobListObserver {
 public:
  void JobListed(JobPanel& panel) override { line = panel.StatusLine(); }
  std::string line;
};

class JobSenderTest : public testing::JobListFixture {
 protected:
  JobList jobs_{services_};
  SenderSeen seen_;
};

TEST_F(JobSenderTest, AWebJobsStatusLineNamesItsOriginBeforeAndAfterItsPress) {
  jobs_.AddObserver(seen_);
  const struct {
    JobOrigin origin;
    const char* sender;
    const char* listed;
  } cases[] = {
      {JobOrigin::kWeb, "https://shop.example", "From https://shop.example"},
      {JobOrigin::kWeb, "http://localhost:8080", "From http://localhost:8080"},
      {JobOrigin::kHandOff, "", ""},
      {JobOrigin::kScan, "", ""},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string ticket = Ticket("job" + std::to_string(++n));
    jobs_.AddJob(ticket, c.origin, c.sender);
    JobPanel& panel = jobs_[jobs_.Count() - 1];
    EXPECT_EQ(seen_.line, c.listed) << "as the view sees it when the job is listed";
    EXPECT_EQ(panel.Sender(), c.sender);
    EXPECT_EQ(panel.StatusLine(), c.listed);
    EXPECT_TRUE(panel.StatusText().empty()) << "nothing printed yet: no status of its own";
    panel.SetDeleteAfterPrinting(false);
    panel.Print();
    ASSERT_TRUE(loop_.RunUntil([&] { return !panel.Printing(); }, 10s)) << "waited for the press";
    ASSERT_FALSE(panel.StatusText().empty());
    const std::string expected =
        *c.sender ? std::string(c.listed) + "\n" + panel.StatusText() : panel.StatusText();
    EXPECT_EQ(panel.StatusLine(), expected);
  }
}

TEST_F(JobSenderTest, ALongOriginIsCutAsALabelCutsAValue) {
  const std::string origin = "https://" + std::string(600, 'a') + ".example";
  jobs_.AddJob(Ticket("long"), JobOrigin::kWeb, origin);
  EXPECT_EQ(jobs_[0].Sender(), origin) << "kept whole";
  EXPECT_EQ(jobs_[0].StatusLine(), kSentFrom + ShownValue(origin));
}

}  // namespace
}  // namespace quillaven
