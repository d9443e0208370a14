// TfrmJobs: binding a view to a panel, showing what changes, and forwarding its buttons, copies
// box and check box.
#include "ui/qt/frmjobframe.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <algorithm>

#include "intake/job_list.h"
#include "jobs/job_panel_form.h"
#include "ui/qt/job_scroll_box.h"

namespace quillaven {
namespace {

// An accessible name that has been set no longer follows the label's text, so both are written
// together; otherwise a screen reader would go on speaking the old state.
void SetSpoken(QLabel* label, const QString& text) {
  label->setText(text);
  label->setAccessibleName(text);
}

}  // namespace

TfrmJobs::TfrmJobs(QWidget* parent) : QFrame(parent) {
  BuildForm();
  // Needs the controls BuildForm() makes: a large desktop font can ask for more than the designed
  // height, and the larger of the two counts.
  baseHeight_ = std::max(panel_form::kHeight, sizeHint().height());
}

int TfrmJobs::HeightFor(const JobPanel& panel, int width) const {
  const std::string line = panel.StatusLine();
  if (line.empty()) return baseHeight_;
  const QFontMetrics metrics(lbStatus->font());
  const QRect lines = metrics.boundingRect(QRect(0, 0, std::max(1, width - 4), 1 << 20),
                                           Qt::TextWordWrap, QString::fromStdString(line));
  return baseHeight_ + std::max(lines.height(), metrics.lineSpacing());
}

void TfrmJobs::Bind(JobPanel* panel, JobList* list) {
  panel_ = panel;
  list_ = list;
  // A freed view keeps its old texts until the next Bind(); only its object name goes back to the
  // form's.
  if (panel_ == nullptr) {
    setObjectName("frmJobs");
    return;
  }
  setObjectName(QString::fromStdString(panel_->Name()));
  setAccessibleName(QString::fromLocal8Bit(panel_->SpokenName()));
  lbJobName->setText(QString::fromLocal8Bit(panel_->JobNameCaption()));
  lbPrinterName->setText(QString::fromLocal8Bit(panel_->PrinterNameCaption()));
  {
    // Views are reused, so the box may still hold the last panel's tick. Unblocked, setChecked
    // would emit toggled as if the user had clicked.
    const QSignalBlocker blocker(chbDelAfterPrinting);
    chbDelAfterPrinting->setChecked(panel_->DeleteAfterPrinting());
  }
  // These read panel_ without a check, so they must come after it is set and known not to be null.
  ShowCopies();
  ShowStatus();
  ShowPrinterState();
  ShowButtons();
  pbPrinting->setValue(panel_->Progress());
}

void TfrmJobs::StatusChanged() {
  if (panel_) ShowStatus();
}

void TfrmJobs::PrinterStateChanged() {
  if (panel_) ShowPrinterState();
}

void TfrmJobs::ProgressChanged() {
  if (panel_) pbPrinting->setValue(panel_->Progress());
}

void TfrmJobs::PrintingChanged() {
  if (panel_) ShowButtons();
}

// The count the box itself passed on while the user types is not written back: the box keeps the
// typed text, caret and all, until it is left or Print is pressed.
void TfrmJobs::CopiesChanged() {
  if (panel_ && !passingOnCopies_) ShowCopies();
}

// Print takes the count the copies box shows, brought within range first.
void TfrmJobs::btnSendToPrinterClick() {
  if (panel_ == nullptr) return;
  EnterCopies();
  panel_->Print();
}

// Read with the spin box's own thousands separator, in the text's own encoding.
void TfrmJobs::EnterCopies() {
  if (panel_)
    panel_->EnterCopies(edCopies->text().toLocal8Bit().toStdString(),
                        udCopies->locale().groupSeparator().toLocal8Bit().toStdString());
}

void TfrmJobs::BitBtn2Click() {
  if (panel_) panel_->Cancel();
}

void TfrmJobs::BitBtn1Click() {
  if (panel_ && list_) list_->Delete(*panel_);
}

void TfrmJobs::ShowStatus() {
  const QString text = QString::fromStdString(panel_->StatusLine());
  lbStatus->setText(text);
  lbStatus->setAccessibleName(text);
  lbStatus->setToolTip(text);
  const panel_form::Colour red = panel_form::kProblemColour;
  lbStatus->setStyleSheet(
      panel_->StatusIsProblem()
          ? QString("color: rgb(%1, %2, %3)").arg(red.red).arg(red.green).arg(red.blue)
          : QString());
  lbStatus->setVisible(!text.isEmpty());  // the panel grows by the line
}

void TfrmJobs::ShowPrinterState() {
  SetSpoken(lbPrinterState, QString::fromStdString(panel_->PrinterStateText()));
}

void TfrmJobs::ShowButtons() {
  // One answer sets all three buttons, so they agree with each other. A button disabled here also
  // drops out of FocusChain().
  const JobPanelButtons enabled = panel_->Buttons();
  btnSendToPrinter->setEnabled(enabled.print);
  BitBtn2->setEnabled(enabled.cancel);
  BitBtn1->setEnabled(enabled.remove);
}

void TfrmJobs::ShowCopies() {
  // The value comes from the panel, so it must not be signalled as a change made by the user.
  const QSignalBlocker blocker(udCopies);
  udCopies->setValue(panel_->GetCopies());
}

QList<QWidget*> TfrmJobs::FocusChain() const {
  QList<QWidget*> chain;
  // The order of this list is the Tab order. isVisibleTo(this) asks only about hiding within the
  // view, so a control still counts while the view itself is not shown.
  for (QWidget* control :
       {static_cast<QWidget*>(udCopies), static_cast<QWidget*>(chbDelAfterPrinting),
        static_cast<QWidget*>(btnSendToPrinter), static_cast<QWidget*>(BitBtn2),
        static_cast<QWidget*>(BitBtn1)})
    if (control->isEnabled() && control->isVisibleTo(this) &&
        (control->focusPolicy() & Qt::TabFocus))
      chain.push_back(control);
  return chain;
}

bool TfrmJobs::FocusEnd(bool last) {
  const QList<QWidget*> chain = FocusChain();
  // The reason tells the control which way the focus came; a spin box, for one, selects its text
  // on either Tab reason.
  if (chain.isEmpty()) return false;
  (last ? chain.back() : chain.front())
      ->setFocus(last ? Qt::BacktabFocusReason : Qt::TabFocusReason);
  return true;
}

bool TfrmJobs::focusNextPrevChild(bool next) {
  const QList<QWidget*> chain = FocusChain();
  // -1 when the focus is on none of the chain's controls; Qt's own order then decides.
  const qsizetype at = chain.indexOf(focusWidget());
  if (at >= 0) {
    const qsizetype to = next ? at + 1 : at - 1;
    // With five controls, Tab from index 1 goes to 2, while Tab from 4 gives 5 and Shift+Tab from
    // 0 gives -1: both leave this panel.
    if (to >= 0 && to < chain.size()) {
      chain[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
      return true;
    }
    for (QWidget* up = parentWidget(); up != nullptr; up = up->parentWidget())
      if (auto* box = qobject_cast<TJobScrollBox*>(up)) {
        // Only the nearest scroll box is asked. When it has no neighbour to focus, the default
        // order below takes the focus on.
        if (box->FocusNeighbour(this, next)) return true;
        break;
      }
  }
  return QFrame::focusNextPrevChild(next);
}

bool TfrmJobs::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edCopies && event->type() == QEvent::FocusOut) EnterCopies();
  if (watched == edCopies && event->type() == QEvent::KeyPress) {
    const QString text = static_cast<QKeyEvent*>(event)->text();
    const QByteArray bytes = text.toLocal8Bit();
    if (text.size() == 1 && !bytes.isEmpty() && !JobPanel::CopiesKeyAccepted(bytes[0])) return true;
  }
  return QFrame::eventFilter(watched, event);
}

}  // namespace quillaven
