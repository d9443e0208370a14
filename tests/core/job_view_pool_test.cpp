// The job list's view pool with a fake scroll box: views only for the rows on screen, rebound as
// the list scrolls, freed off screen and reused, and a layout asked for during one run after it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "job_list_fixture.h"
#include "views/job_view_pool.h"

namespace quillaven {
namespace {

class FakeView : public JobView {
 public:
  void Bind(JobPanel* panel, JobList*) override { panel_ = panel; }
  void StatusChanged() override { ++shows; }
  void PrinterStateChanged() override { ++shows; }
  void ProgressChanged() override { ++shows; }
  void PrintingChanged() override { ++shows; }
  void CopiesChanged() override { ++shows; }
  JobPanel* panel_ = nullptr;
  int top = -1, height = 0;
  bool shown = false;
  int shows = 0;
};

// A viewport of a given height, scrolled by hand; posted layouts wait until Run.
class FakeBox : public JobViewBox {
 public:
  bool CanLayOut() const override { return true; }
  int ViewportHeight() const override { return height; }
  // A row is 73 pixels high unless a test gives it another height, so most positions are multiples
  // of 73.
  int RowHeight(const JobPanel& panel) const override {
    const auto found = heights.find(&panel);
    return found == heights.end() ? 73 : found->second;
  }
  int SetScrollRange(int total, int viewport) override {
    // Ten rows of 73 in a viewport of 200 allow tops from 0 to 530. The inner max keeps the upper
    // bound at 0 when the list is shorter than the viewport; std::clamp must not get an upper
    // bound below the lower one.
    top = std::clamp(top, 0, std::max(0, total - viewport));
    return top;
  }
  int ScrollTop() const override { return top; }
  void ScrollTo(int to) override { top = to; }
  std::unique_ptr<JobView> MakeView() override {
    // Counts only newly made views, so a view that is reused leaves it unchanged.
    ++made;
    return std::make_unique<FakeView>();
  }
  void PlaceView(JobView& view, int at, int high) override {
    auto& fake = static_cast<FakeView&>(view);
    fake.top = at;
    fake.height = high;
    fake.shown = true;
    // Placing a view may move the focus, which asks for a layout while one runs.
    if (onPlace) onPlace();
  }
  // Only the flag changes; the last top and height stay, so they say nothing about a hidden view.
  void HideView(JobView& view) override { static_cast<FakeView&>(view).shown = false; }
  void PostLayout() override { ++posted; }
  void ShowEmptyText(const std::string& text) override { emptyText = text; }

  int height = 200;
  int top = 0;
  int made = 0;
  int posted = 0;
  std::string emptyText;
  std::map<const JobPanel*, int> heights;
  std::function<void()> onPlace;
};

class JobViewPoolTest : public testing::JobListFixture {
 protected:
  JobViewPoolTest() { jobs_.AddObserver(pool_); }
  void AddJobs(int count) {
    for (int i = 0; i < count; ++i)
      jobs_.AddJob(Ticket("j" + std::to_string(next_++)), JobOrigin::kHandOff);
  }
  // Which list rows have views, in list order.
  std::vector<std::size_t> Bound() {
    std::vector<std::size_t> rows;
    for (std::size_t i = 0; i < jobs_.Count(); ++i)
      if (pool_.ViewOf(&jobs_[i]) != nullptr) rows.push_back(i);
    return rows;
  }

  FakeBox box_;
  JobViewPool pool_{box_};
  JobList jobs_{services_};
  int next_ = 0;
};

TEST_F(JobViewPoolTest, TheEmptyListSaysHowJobsComeUntilOneIsListed) {
  pool_.SetEmptyText(EmptyListText("/opt/q/jobs/"));
  EXPECT_EQ(box_.emptyText,
            "No jobs yet. A job is listed when its ticket (a .job file) lies in the jobs folder, "
            "/opt/q/jobs/, as the program starts, or when the program is started again with the "
            "ticket's path.");
  AddJobs(1);
  EXPECT_EQ(box_.emptyText, "") << "gone as soon as a job is listed, before the layout";
  jobs_.Delete(jobs_[0]);
  EXPECT_NE(box_.emptyText, "") << "back once the last job has gone";
}

TEST_F(JobViewPoolTest, OnlyTheRowsOnScreenHaveViewsPlacedAtTheirTops) {
  AddJobs(10);
  EXPECT_EQ(box_.posted, 1) << "one layout is asked for, however many jobs come";
  EXPECT_TRUE(Bound().empty()) << "nothing is laid out before the posted layout";
  // The rows start at 0, 73 and 146. The third ends at 219, beyond the 200 pixels, but a row shown
  // in part needs a view too.
  pool_.LayOutIfPending();
  EXPECT_EQ(Bound(), (std::vector<std::size_t>{0, 1, 2}));  // 200 pixels show rows 0 to 2
  const auto views = pool_.Views();
  ASSERT_EQ(views.size(), 3u);
  for (std::size_t i = 0; i < views.size(); ++i) {
    const auto& view = static_cast<const FakeView&>(*views[i]);
    EXPECT_EQ(view.panel_, &jobs_[i]);
    EXPECT_EQ(view.top, static_cast<int>(i) * 73);
    EXPECT_EQ(view.height, 73);
    EXPECT_TRUE(view.shown);
    EXPECT_EQ(pool_.PanelOf(view), &jobs_[i]);
  }
}

TEST_F(JobViewPoolTest, ScrollingFreesViewsOffScreenAndReusesThemForTheRowsComingOn) {
  AddJobs(10);
  pool_.LayOutIfPending();
  // Scrolled to 375, while row 5 starts at 365: its view is placed at -10, since tops count from
  // the viewport's edge. The viewport ends at 575, inside row 7 (511 to 584), so row 8 gets no
  // view.
  box_.top = 5 * 73 + 10;
  pool_.LayOut();
  EXPECT_EQ(Bound(), (std::vector<std::size_t>{5, 6, 7}));
  EXPECT_EQ(box_.made, 3) << "the freed views serve the new rows";
  EXPECT_EQ(static_cast<FakeView*>(pool_.ViewOf(&jobs_[5]))->top, -10);

  // Row 9 ends at 730, so the top becomes 730 - 200 = 530. Row 7 ends at 584 and still shows in
  // part. The layout is done within this call, with none asked for by the test.
  pool_.EnsureRowVisible(9);
  EXPECT_EQ(box_.top, 10 * 73 - 200) << "the last row at the bottom";
  EXPECT_EQ(Bound(), (std::vector<std::size_t>{7, 8, 9}));
  JobView* last = pool_.ViewOf(&jobs_[9]);
  // The flag picks the direction: true for the row after, false for the one before.
  EXPECT_EQ(pool_.Neighbour(*last, true), nullptr) << "none after the last";
  JobView* before = pool_.Neighbour(*last, false);
  ASSERT_NE(before, nullptr);
  EXPECT_EQ(pool_.PanelOf(*before), &jobs_[8]);
}

TEST_F(JobViewPoolTest, ARemovedJobFreesItsViewAndTheRowsBelowMoveUp) {
  AddJobs(3);
  pool_.LayOutIfPending();
  auto* middle = static_cast<FakeView*>(pool_.ViewOf(&jobs_[1]));
  const JobPanel* last = &jobs_[2];
  jobs_.Delete(jobs_[1]);
  EXPECT_FALSE(middle->shown);
  EXPECT_EQ(middle->panel_, nullptr) << "the freed view is bound to nothing";
  EXPECT_EQ(static_cast<FakeView*>(pool_.ViewOf(last))->top, 73);
  EXPECT_EQ(pool_.Count(), 2u);
}

TEST_F(JobViewPoolTest, AGrownRowMovesTheRowsBelowAndALayoutAskedForDuringOneComesAfter) {
  AddJobs(2);
  pool_.LayOutIfPending();
  const int posted = box_.posted;
  box_.heights[&jobs_[0]] = 100;
  pool_.JobChanged(jobs_[0], JobChange::kStatus);
  EXPECT_EQ(box_.posted, posted + 1);
  EXPECT_EQ(static_cast<FakeView*>(pool_.ViewOf(&jobs_[0]))->shows, 1) << "the view shows it";
  pool_.LayOutIfPending();
  EXPECT_EQ(static_cast<FakeView*>(pool_.ViewOf(&jobs_[1]))->top, 100);

  bool inside = false;
  box_.onPlace = [&] {
    if (inside) return;
    inside = true;
    pool_.LayOut();  // re-entered: put off, not run inside the pass
  };
  pool_.LayOut();
  EXPECT_EQ(box_.posted, posted + 2);
}

}  // namespace
}  // namespace quillaven
