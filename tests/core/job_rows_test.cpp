// The rows a job scroll box shows, in the core.
#include "views/job_rows.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "intake/job_list.h"
#include "job_list_fixture.h"

namespace quillaven {
namespace {

using JobRowsTest = testing::JobListFixture;

// The rows a scroll box shows: tops as running sums of each row's height, the rows a viewport
// shows in part or whole, a row brought on screen, and rows measured again once one grows.
TEST_F(JobRowsTest, JobRowsGiveTheRowsAViewportShowsAndBringARowOnScreen) {
  JobList jobs(services_);
  jobs.AddObserver(jobsView_);
  for (int i = 0; i < 5; ++i) jobs.AddJob(Ticket("r" + std::to_string(i)), JobOrigin::kHandOff);
  std::map<const JobPanel*, int> heights;
  JobRows rows([&](const JobPanel& panel) { return heights[&panel]; });
  for (std::size_t i = 0; i < jobs.Count(); ++i) {
    heights[&jobs[i]] = 73;
    rows.Add(jobs[i]);
  }
  heights[&jobs[2]] = 100;  // a row with its status line
  rows.Invalidate();
  EXPECT_EQ(rows.Total(), 4 * 73 + 100);
  EXPECT_EQ(rows.Top(3), 2 * 73 + 100);

  const struct {
    int top, height;
    std::size_t first, end;
  } viewports[] = {
      {0, 73, 0, 1},      // exactly the first row
      {0, 74, 0, 2},      // a pixel of the second
      {72, 2, 0, 2},      // the last pixel of one and the first of the next
      {146, 100, 2, 3},   // exactly the tall row
      {300, 1000, 3, 5},  // past the end
      {0, 0, 0, 0},       // nothing high shows nothing
  };
  for (const auto& v : viewports) {
    const auto [first, end] = rows.Shown(v.top, v.height);
    EXPECT_EQ(first, v.first) << v.top << "+" << v.height;
    EXPECT_EQ(end, v.end) << v.top << "+" << v.height;
  }

  EXPECT_EQ(rows.TopShowing(4, 0, 150), 4 * 73 + 100 - 150) << "scrolled down to the last";
  EXPECT_EQ(rows.TopShowing(0, 200, 150), 0) << "scrolled up to the first";
  EXPECT_EQ(rows.TopShowing(1, 50, 150), 50) << "already whole on screen";
  EXPECT_EQ(rows.TopShowing(2, 0, 50), 146) << "a row higher than the viewport shows its top";

  heights[&jobs[0]] = 90;
  EXPECT_TRUE(rows.Resized(jobs[0]));
  EXPECT_FALSE(rows.Resized(jobs[1]));
  EXPECT_EQ(rows.Top(1), 90);
  rows.Remove(jobs[0]);
  EXPECT_EQ(rows.RowOf(&jobs[0]), rows.Count());
  EXPECT_EQ(rows.At(0), &jobs[1]);
  EXPECT_EQ(rows.Total(), 3 * 73 + 100);
}

}  // namespace
}  // namespace quillaven
