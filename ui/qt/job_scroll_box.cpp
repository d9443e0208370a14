// TJobScrollBox: the scroll bar, the views' places in the viewport, and the focus between panels.
#include "ui/qt/job_scroll_box.h"

#include <QApplication>
#include <QLabel>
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
inline constexpr int kEmptyMargin = 8;

}  // namespace

TJobScrollBox::TJobScrollBox(QWidget* parent) : QAbstractScrollArea(parent) {
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  verticalScrollBar()->setSingleStep(kScrollStep);
  setFocusPolicy(Qt::StrongFocus);
  measure_ = new TfrmJobs(viewport());
  measure_->hide();
  empty_ = new QLabel(viewport());
  empty_->setObjectName("lbEmptyList");
  empty_->setWordWrap(true);
  empty_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  empty_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  empty_->hide();
}

TJobScrollBox::~TJobScrollBox() = default;

int TJobScrollBox::RowHeight(const JobPanel& panel) const {
  return measure_->HeightFor(panel, viewport()->width());
}

QList<TfrmJobs*> TJobScrollBox::Views() {
  QList<TfrmJobs*> views;
  for (JobView* view : pool_.Views()) views.push_back(static_cast<TfrmJobs*>(view));
  return views;
}

TfrmJobs* TJobScrollBox::ViewOf(const JobPanel* panel) const {
  return static_cast<TfrmJobs*>(pool_.ViewOf(panel));
}

// The text fills the viewport, a margin inside it.
void TJobScrollBox::ShowEmptyText(const std::string& text) {
  const QString shown = QString::fromLocal8Bit(text);
  if (empty_->text() != shown) {
    empty_->setText(shown);
    empty_->setAccessibleName(shown);
  }
  empty_->setGeometry(viewport()->rect().adjusted(kEmptyMargin, kEmptyMargin, -kEmptyMargin, 0));
  empty_->setVisible(!text.empty());
}

void TJobScrollBox::PostLayout() {
  QTimer::singleShot(0, this, [this] { pool_.LayOutIfPending(); });
}

int TJobScrollBox::ViewportHeight() const {
  return isVisible() ? viewport()->height() : std::max(viewport()->height(), kDesignedHeight);
}

int TJobScrollBox::SetScrollRange(int total, int height) {
  QScrollBar* bar = verticalScrollBar();
  bar->setPageStep(height);
  bar->setRange(0, std::max(0, total - height));
  return bar->value();
}

int TJobScrollBox::ScrollTop() const { return verticalScrollBar()->value(); }

void TJobScrollBox::ScrollTo(int top) { verticalScrollBar()->setValue(top); }

std::unique_ptr<JobView> TJobScrollBox::MakeView() {
  return std::make_unique<TfrmJobs>(viewport());
}

void TJobScrollBox::PlaceView(JobView& view, int top, int height) {
  auto& frame = static_cast<TfrmJobs&>(view);
  frame.setGeometry(0, top, viewport()->width(), height);
  frame.show();
}

// A view that holds the focus hands it to the list first, so hiding it moves the focus nowhere
// else.
void TJobScrollBox::HideView(JobView& view) {
  auto& frame = static_cast<TfrmJobs&>(view);
  QWidget* focus = QApplication::focusWidget();
  if (focus != nullptr && frame.isAncestorOf(focus)) setFocus(Qt::OtherFocusReason);
  frame.hide();
}

bool TJobScrollBox::FocusNeighbour(TfrmJobs* view, bool next) {
  auto* target = static_cast<TfrmJobs*>(pool_.Neighbour(*view, next));
  return target != nullptr && target->FocusEnd(!next);
}

void TJobScrollBox::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  pool_.Resized();
}

void TJobScrollBox::showEvent(QShowEvent* event) {
  QAbstractScrollArea::showEvent(event);
  pool_.LayOut();
}

void TJobScrollBox::scrollContentsBy(int, int) { pool_.LayOut(); }

}  // namespace quillaven
