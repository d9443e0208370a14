// TJobScrollBox: rows of varying height, their tops kept as running sums, and views bound to the
// rows the viewport shows.
#include "ui/qt/job_scroll_box.h"

#include <QApplication>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>

#include "ui/qt/frmjobframe.h"

namespace quillaven {
namespace {

// The Jobs page of the designed window, for a window not shown yet: its panels get views all
// the same.
inline constexpr int kDesignedHeight = 440;
inline constexpr int kScrollStep = 20;

}  // namespace

TJobScrollBox::TJobScrollBox(QWidget* parent) : QAbstractScrollArea(parent) {
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  verticalScrollBar()->setSingleStep(kScrollStep);
  setFocusPolicy(Qt::StrongFocus);
  measure_ = new TfrmJobs(viewport());
  measure_->hide();
}

int TJobScrollBox::RowHeight(const JobPanel& panel) const {
  return measure_->HeightFor(panel, viewport()->width());
}

QList<TfrmJobs*> TJobScrollBox::Views() {
  if (layoutPending_) Layout();
  QList<TfrmJobs*> views;
  for (JobPanel* panel : rows_)
    if (TfrmJobs* view = ViewOf(panel)) views.push_back(view);
  return views;
}

TfrmJobs* TJobScrollBox::ViewOf(const JobPanel* panel) const {
  const auto found = bound_.find(panel);
  return found == bound_.end() ? nullptr : found->second;
}

void TJobScrollBox::JobAdded(JobPanel& panel) {
  rows_.push_back(&panel);
  topsDirty_ = true;
  ScheduleLayout();
}

void TJobScrollBox::JobChanged(JobPanel& panel, JobPanelChange change) {
  if (change == JobPanelChange::kHidden) {
    RemoveRow(panel);
    return;
  }
  TfrmJobs* view = ViewOf(&panel);
  if (change == JobPanelChange::kStatus) {
    // The status line may have come: the rows below move down.
    const std::size_t row = RowOf(&panel);
    if (row < rows_.size() && tops_.size() > row + 1 &&
        tops_[row + 1] - tops_[row] != RowHeight(panel)) {
      topsDirty_ = true;
      ScheduleLayout();
    }
  }
  if (view) view->Show(change);
}

void TJobScrollBox::JobRemoved(JobPanel& panel) { RemoveRow(panel); }

void TJobScrollBox::RemoveRow(const JobPanel& panel) {
  if (TfrmJobs* view = ViewOf(&panel)) Release(view);
  std::erase(rows_, &panel);
  topsDirty_ = true;
  Layout();
}

void TJobScrollBox::ScheduleLayout() {
  if (layoutPending_) return;
  layoutPending_ = true;
  QTimer::singleShot(0, this, [this] {
    if (layoutPending_) Layout();
  });
}

void TJobScrollBox::UpdateTops() {
  tops_.assign(1, 0);
  tops_.reserve(rows_.size() + 1);
  for (const JobPanel* panel : rows_) tops_.push_back(tops_.back() + RowHeight(*panel));
  topsDirty_ = false;
}

int TJobScrollBox::ViewportHeight() const {
  return isVisible() ? viewport()->height() : std::max(viewport()->height(), kDesignedHeight);
}

void TJobScrollBox::Layout() {
  // Freeing a view can move the focus, which can ask for a layout: that one comes afterwards.
  if (inLayout_) {
    ScheduleLayout();
    return;
  }
  const struct InLayout {
    bool& flag;
    explicit InLayout(bool& f) : flag(f) { flag = true; }
    ~InLayout() { flag = false; }
  } inLayout(inLayout_);
  layoutPending_ = false;
  if (topsDirty_) UpdateTops();
  const int height = ViewportHeight();
  QScrollBar* bar = verticalScrollBar();
  bar->setPageStep(height);
  bar->setRange(0, std::max(0, tops_.back() - height));
  const int top = bar->value();
  const auto first = static_cast<std::size_t>(std::upper_bound(tops_.begin(), tops_.end(), top) -
                                              tops_.begin() - 1);
  const auto end =
      std::min(rows_.size(),
               static_cast<std::size_t>(std::lower_bound(tops_.begin(), tops_.end(), top + height) -
                                        tops_.begin()));
  // Views of rows gone off screen are freed first, so they serve the rows coming on.
  std::vector<TfrmJobs*> leaving;
  for (auto bound = bound_.begin(); bound != bound_.end();) {
    const std::size_t row = RowOf(bound->first);
    if (row >= first && row < end) {
      ++bound;
      continue;
    }
    leaving.push_back(bound->second);
    bound = bound_.erase(bound);
  }
  for (TfrmJobs* view : leaving) Free(view);
  const int width = viewport()->width();
  for (std::size_t row = first; row < end; ++row) {
    JobPanel* panel = rows_[row];
    TfrmJobs* view = ViewOf(panel);
    if (view == nullptr) {
      view = TakeView();
      view->Bind(panel, list_);
      bound_[panel] = view;
    }
    view->setGeometry(0, tops_[row] - top, width, RowHeight(*panel));
    view->show();
  }
}

std::size_t TJobScrollBox::RowOf(const JobPanel* panel) const {
  return static_cast<std::size_t>(std::find(rows_.begin(), rows_.end(), panel) - rows_.begin());
}

TfrmJobs* TJobScrollBox::TakeView() {
  if (free_.empty()) return new TfrmJobs(viewport());
  TfrmJobs* view = free_.back();
  free_.pop_back();
  return view;
}

void TJobScrollBox::Release(TfrmJobs* view) {
  bound_.erase(view->Panel());
  Free(view);
}

// A view that holds the focus hands it to the list first, so hiding it moves the focus nowhere
// else.
void TJobScrollBox::Free(TfrmJobs* view) {
  QWidget* focus = QApplication::focusWidget();
  if (focus != nullptr && view->isAncestorOf(focus)) setFocus(Qt::OtherFocusReason);
  view->hide();
  view->Bind(nullptr, nullptr);
  free_.push_back(view);
}

void TJobScrollBox::EnsureRowVisible(std::size_t row) {
  if (topsDirty_) UpdateTops();
  if (row >= rows_.size()) return;
  QScrollBar* bar = verticalScrollBar();
  const int height = ViewportHeight();
  if (tops_[row] < bar->value())
    bar->setValue(tops_[row]);
  else if (tops_[row + 1] > bar->value() + height)
    bar->setValue(tops_[row + 1] - height);
  Layout();
}

bool TJobScrollBox::FocusNeighbour(TfrmJobs* view, bool next) {
  const std::size_t row = RowOf(view->Panel());
  if (row >= rows_.size() || (next ? row + 1 >= rows_.size() : row == 0)) return false;
  const std::size_t neighbour = next ? row + 1 : row - 1;
  EnsureRowVisible(neighbour);
  TfrmJobs* target = ViewOf(rows_[neighbour]);
  return target != nullptr && target->FocusEnd(!next);
}

void TJobScrollBox::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  Layout();
}

void TJobScrollBox::showEvent(QShowEvent* event) {
  QAbstractScrollArea::showEvent(event);
  Layout();
}

void TJobScrollBox::scrollContentsBy(int, int) { Layout(); }

}  // namespace quillaven
