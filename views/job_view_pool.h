// JobViewPool: the views of a job list that gives views only to the panels on screen: which rows
// have views, binding and rebinding them as the list scrolls, freeing those gone off screen, and
// the layout pass with its guard. Each front end's scroll box keeps only scrolling, focus and
// drawing, and answers the pool through JobViewBox.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "intake/job_list.h"
#include "views/job_rows.h"

namespace quillaven {

// One view of a job panel, as a front end draws it.
class JobView {
 public:
  virtual ~JobView() = default;
  // Shows `panel` of `list`, or nothing (null): the view is free for another panel.
  virtual void Bind(JobPanel* panel, JobList* list) = 0;
  // What changed of the bound panel, to be shown again.
  virtual void StatusChanged() = 0;
  virtual void PrinterStateChanged() = 0;
  virtual void ProgressChanged() = 0;
  virtual void PrintingChanged() = 0;
  virtual void CopiesChanged() = 0;
};

// What the pool asks of the scroll box that holds its views, in the box's pixels.
class JobViewBox {
 public:
  virtual ~JobViewBox() = default;
  // False once the box has gone (the program ends): nothing is laid out then.
  virtual bool CanLayOut() const = 0;
  virtual int ViewportHeight() const = 0;
  // The height `panel`'s row takes at the viewport's width.
  virtual int RowHeight(const JobPanel& panel) const = 0;
  // Sets the scroll bar for rows `total` high in a viewport `height` high; returns the viewport's
  // top, kept within the range.
  virtual int SetScrollRange(int total, int height) = 0;
  virtual int ScrollTop() const = 0;
  // Moves the viewport's top to `top`; the pool lays out afterwards.
  virtual void ScrollTo(int top) = 0;
  // A new view, hidden until it is placed.
  virtual std::unique_ptr<JobView> MakeView() = 0;
  // Puts `view` across the viewport at `top`, `height` high, and shows it.
  virtual void PlaceView(JobView& view, int top, int height) = 0;
  // Hides `view`; one that holds the focus hands it to the list first.
  virtual void HideView(JobView& view) = 0;
  // Calls the pool's LayOutIfPending soon, from the event loop.
  virtual void PostLayout() = 0;
  // Shows `text` across the empty list, for screen readers too; none: the text goes.
  virtual void ShowEmptyText(const std::string& text) = 0;
};

// What an empty Jobs page says: how jobs come to the list of the program whose jobs folder is
// `jobsDir`.
std::string EmptyListText(const std::string& jobsDir);

// The view of the job list: one of its observers, the first, so the front end shows a change
// before anyone else acts on it.
class JobViewPool : public JobListObserver {
 public:
  explicit JobViewPool(JobViewBox& box) : box_(box) {}

  void SetList(JobList* list) { list_ = list; }
  // What the list shows while it is empty.
  void SetEmptyText(std::string text);
  // JobListObserver: a job comes as the last row; a change shows on its view, if it has one (a
  // status line that comes moves the rows below down); a job hidden or removed leaves its row.
  void JobListed(JobPanel& panel) override;
  void JobChanged(JobPanel& panel, JobChange what) override;
  void JobRemoved(JobPanel& panel) override { RemoveRow(panel); }

  // Binds a view to each panel on screen, and frees the others.
  void LayOut();
  // The layout asked for by PostLayout, unless one has run since.
  void LayOutIfPending();
  // The viewport's width changed: the rows are measured again (the status lines wrap anew).
  void Resized();
  // The views of the panels on screen, in list order.
  std::vector<JobView*> Views();
  // The view of `panel`, or none while it is off screen.
  JobView* ViewOf(const JobPanel* panel) const;
  // The panel `view` shows, or none while it is free.
  const JobPanel* PanelOf(const JobView& view) const;
  // Scrolls so that the panel in `row` is wholly on screen; it then has a view.
  void EnsureRowVisible(std::size_t row);
  // The view of the panel after (`next`) or before the one `view` shows, brought on screen; none at
  // the list's ends.
  JobView* Neighbour(const JobView& view, bool next);
  std::size_t Count() const { return rows_.Count(); }

 private:
  void RemoveRow(const JobPanel& panel);
  void ScheduleLayout();
  void FreeOffScreen(std::pair<std::size_t, std::size_t> shown);
  JobView* TakeView();
  void Free(JobView* view);

  JobViewBox& box_;
  JobList* list_ = nullptr;
  JobRows rows_{[this](const JobPanel& panel) { return box_.RowHeight(panel); }};
  bool layoutPending_ = false;
  bool inLayout_ = false;
  // Views are kept for later rows, never destroyed while the list stands: a view's own button
  // may be what removed its panel.
  std::vector<std::unique_ptr<JobView>> views_;
  std::unordered_map<const JobPanel*, JobView*> bound_;
  std::unordered_map<const JobView*, const JobPanel*> panels_;
  std::vector<JobView*> free_;
  std::string emptyText_;
};

}  // namespace quillaven
