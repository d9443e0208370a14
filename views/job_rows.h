// JobRows: the rows of a job list view that gives views only to the panels on screen: the shown
// panels in list order, each row's top as a running sum of the rows' heights, and which rows a
// viewport shows. The job list's view pool keeps its views by it.
#pragma once

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

#include "jobs/job_panel.h"

namespace quillaven {

class JobRows {
 public:
  // `height` measures a panel's row, in the view's pixels.
  using Height = std::function<int(const JobPanel& panel)>;
  explicit JobRows(Height height) : height_(std::move(height)) {}

  void Add(JobPanel& panel);
  void Remove(const JobPanel& panel);
  // The rows are measured again when next asked (the view's width changed, say).
  void Invalidate() { measured_ = false; }
  // Whether `panel`'s row no longer has the height it was measured at (its status line came or
  // went); the rows are measured again when next asked if so.
  bool Resized(const JobPanel& panel);

  std::size_t Count() const { return rows_.size(); }
  JobPanel* At(std::size_t row) const { return rows_[row]; }
  // `panel`'s row; Count() when it has none.
  std::size_t RowOf(const JobPanel* panel) const;
  int Top(std::size_t row);
  int Bottom(std::size_t row) { return Top(row + 1); }
  int Total() { return Top(rows_.size()); }
  // The rows [first, end) that a viewport showing from `top`, `height` high, shows in part or
  // whole.
  std::pair<std::size_t, std::size_t> Shown(int top, int height);
  // The viewport's top, moved as little as shows `row` wholly (its top first, where it is higher
  // than the viewport).
  int TopShowing(std::size_t row, int top, int height);

 private:
  void Measure();

  Height height_;
  std::vector<JobPanel*> rows_;  // the shown panels, in list order
  std::vector<int> tops_;        // each row's top, and the total height last
  bool measured_ = false;
};

}  // namespace quillaven
