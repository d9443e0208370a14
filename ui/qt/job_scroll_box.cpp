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
  for (std::size_t row = 0; row < rows_.Count(); ++row)
    if (TfrmJobs* view = ViewOf(rows_.At(row))) views.push_back(view);
  return views;
}

TfrmJobs* TJobScrollBox::ViewOf(const JobPanel* panel) const {
  const auto found = bound_.find(panel);
  return found == bound_.end() ? nullptr : found->second;
}

void TJobScrollBox::JobAdded(JobPanel& panel) {
  rows_.Add(panel);
  ScheduleLayout();
}

void TJobScrollBox::JobChanged(JobPanel& panel, JobPanelChange change) {
  if (change == JobPanelChange::kHidden) {
    RemoveRow(panel);
    return;
  }
  TfrmJobs* view = ViewOf(&panel);
  // The status line may have come: the rows below move down.
  if (change == JobPanelChange::kStatus && rows_.Resized(panel)) ScheduleLayout();
  if (view) view->Show(change);
}

void TJobScrollBox::JobRemoved(JobPanel& panel) { RemoveRow(panel); }

void TJobScrollBox::RemoveRow(const JobPanel& panel) {
  if (TfrmJobs* view = ViewOf(&panel)) Release(view);
  rows_.Remove(panel);
  Layout();
}

void TJobScrollBox::ScheduleLayout() {
  if (layoutPending_) return;
  layoutPending_ = true;
  QTimer::singleShot(0, this, [this] {
    if (layoutPending_) Layout();
  });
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
  const int height = ViewportHeight();
  QScrollBar* bar = verticalScrollBar();
  bar->setPageStep(height);
  bar->setRange(0, std::max(0, rows_.Total() - height));
  const int top = bar->value();
  const auto shown = rows_.Shown(top, height);
  // Views of rows gone off screen are freed first, so they serve the rows coming on.
  FreeViewsOffScreen(rows_, bound_, shown, [this](TfrmJobs* view) { Free(view); });
  const int width = viewport()->width();
  for (std::size_t row = shown.first; row < shown.second; ++row) {
    JobPanel* panel = rows_.At(row);
    TfrmJobs* view = ViewOf(panel);
    if (view == nullptr) {
      view = TakeView();
      view->Bind(panel, list_);
      bound_[panel] = view;
    }
    view->setGeometry(0, rows_.Top(row) - top, width, rows_.Bottom(row) - rows_.Top(row));
    view->show();
  }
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
  if (row >= rows_.Count()) return;
  QScrollBar* bar = verticalScrollBar();
  bar->setValue(rows_.TopShowing(row, bar->value(), ViewportHeight()));
  Layout();
}

bool TJobScrollBox::FocusNeighbour(TfrmJobs* view, bool next) {
  const std::size_t row = rows_.RowOf(view->Panel());
  if (row >= rows_.Count() || (next ? row + 1 >= rows_.Count() : row == 0)) return false;
  const std::size_t neighbour = next ? row + 1 : row - 1;
  EnsureRowVisible(neighbour);
  TfrmJobs* target = ViewOf(rows_.At(neighbour));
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
