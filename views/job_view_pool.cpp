// JobViewPool: views bound to the rows the viewport shows, freed views serving the rows coming on.
#include "views/job_view_pool.h"

#include <utility>

namespace quillaven {

std::string EmptyListText(const std::string& jobsDir) {
  return "No jobs yet. A job is listed when its ticket (a .job file) lies in the jobs folder, " +
         jobsDir +
         ", as the program starts, or when the program is started again with the ticket's path.";
}

void JobViewPool::SetEmptyText(std::string text) {
  emptyText_ = std::move(text);
  box_.ShowEmptyText(rows_.Count() == 0 ? emptyText_ : std::string());
}

// The empty list's text goes at once.
void JobViewPool::JobListed(JobPanel& panel) {
  rows_.Add(panel);
  if (rows_.Count() == 1) box_.ShowEmptyText(std::string());
  ScheduleLayout();
}

void JobViewPool::JobChanged(JobPanel& panel, JobChange what) {
  if (what == JobChange::kHidden) {
    RemoveRow(panel);
    return;
  }
  if (what == JobChange::kStatus && rows_.Resized(panel)) ScheduleLayout();
  JobView* view = ViewOf(&panel);
  if (view == nullptr) return;
  switch (what) {
    case JobChange::kStatus:
      view->StatusChanged();
      break;
    case JobChange::kPrinterState:
      view->PrinterStateChanged();
      break;
    case JobChange::kProgress:
      view->ProgressChanged();
      break;
    case JobChange::kPrinting:
      view->PrintingChanged();
      break;
    case JobChange::kCopies:
      view->CopiesChanged();
      break;
    case JobChange::kHidden:
      break;
  }
}

void JobViewPool::RemoveRow(const JobPanel& panel) {
  if (JobView* view = ViewOf(&panel)) {
    bound_.erase(&panel);
    Free(view);
  }
  rows_.Remove(panel);
  LayOut();
}

void JobViewPool::ScheduleLayout() {
  if (layoutPending_) return;
  layoutPending_ = true;
  box_.PostLayout();
}

void JobViewPool::LayOutIfPending() {
  if (layoutPending_) LayOut();
}

void JobViewPool::Resized() {
  rows_.Invalidate();
  LayOut();
}

void JobViewPool::LayOut() {
  // Freeing a view can move the focus, which can ask for a layout: that one comes afterwards.
  if (inLayout_) {
    ScheduleLayout();
    return;
  }
  if (!box_.CanLayOut()) return;
  const struct InLayout {
    bool& flag;
    explicit InLayout(bool& f) : flag(f) { flag = true; }
    ~InLayout() { flag = false; }
  } inLayout(inLayout_);
  layoutPending_ = false;
  box_.ShowEmptyText(rows_.Count() == 0 ? emptyText_ : std::string());
  const int height = box_.ViewportHeight();
  const int top = box_.SetScrollRange(rows_.Total(), height);
  const auto shown = rows_.Shown(top, height);
  // Views of rows gone off screen are freed first, so they serve the rows coming on.
  FreeOffScreen(shown);
  for (std::size_t row = shown.first; row < shown.second; ++row) {
    JobPanel* panel = rows_.At(row);
    JobView* view = ViewOf(panel);
    if (view == nullptr) {
      view = TakeView();
      view->Bind(panel, list_);
      bound_[panel] = view;
      panels_[view] = panel;
    }
    box_.PlaceView(*view, rows_.Top(row) - top, rows_.Bottom(row) - rows_.Top(row));
  }
}

// The views leaving are first all forgotten, so freeing one may lay the list out again.
void JobViewPool::FreeOffScreen(std::pair<std::size_t, std::size_t> shown) {
  std::vector<JobView*> leaving;
  for (auto entry = bound_.begin(); entry != bound_.end();) {
    const std::size_t row = rows_.RowOf(entry->first);
    if (row >= shown.first && row < shown.second) {
      ++entry;
      continue;
    }
    leaving.push_back(entry->second);
    entry = bound_.erase(entry);
  }
  for (JobView* view : leaving) Free(view);
}

JobView* JobViewPool::TakeView() {
  if (free_.empty()) {
    views_.push_back(box_.MakeView());
    return views_.back().get();
  }
  JobView* view = free_.back();
  free_.pop_back();
  return view;
}

void JobViewPool::Free(JobView* view) {
  box_.HideView(*view);
  view->Bind(nullptr, nullptr);
  panels_.erase(view);
  free_.push_back(view);
}

std::vector<JobView*> JobViewPool::Views() {
  LayOutIfPending();
  std::vector<JobView*> views;
  for (std::size_t row = 0; row < rows_.Count(); ++row)
    if (JobView* view = ViewOf(rows_.At(row))) views.push_back(view);
  return views;
}

JobView* JobViewPool::ViewOf(const JobPanel* panel) const {
  const auto found = bound_.find(panel);
  return found == bound_.end() ? nullptr : found->second;
}

const JobPanel* JobViewPool::PanelOf(const JobView& view) const {
  const auto found = panels_.find(&view);
  return found == panels_.end() ? nullptr : found->second;
}

void JobViewPool::EnsureRowVisible(std::size_t row) {
  if (row >= rows_.Count()) return;
  box_.ScrollTo(rows_.TopShowing(row, box_.ScrollTop(), box_.ViewportHeight()));
  LayOut();
}

JobView* JobViewPool::Neighbour(const JobView& view, bool next) {
  const std::size_t row = rows_.RowOf(PanelOf(view));
  if (row >= rows_.Count() || (next ? row + 1 >= rows_.Count() : row == 0)) return nullptr;
  const std::size_t neighbour = next ? row + 1 : row - 1;
  EnsureRowVisible(neighbour);
  return ViewOf(rows_.At(neighbour));
}

}  // namespace quillaven
