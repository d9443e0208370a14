// The main window's History page and its "Keep printed jobs" box on the Settings page: the
// controls with their names, and their events forwarded to the core's rows and model.
#include <QAbstractButton>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "ui/qt/form_controls.h"
#include "ui/qt/frmmain.h"
#include "ui/qt/history_table_model.h"

namespace quillaven {
namespace {

inline constexpr char kKeepPrintedCaption[] = "Keep printed jobs, days:";
inline constexpr int kKeepPrintedMostDays = 3650;
inline constexpr QSize kKeepPrintedLabelSize{130, 17};
inline constexpr QSize kKeepPrintedBoxSize{60, 21};
inline constexpr int kKeepPrintedGap = 4;   // between the caption and its box
inline constexpr int kKeepPrintedStep = 6;  // below "Print new jobs at once", as the boxes above
// The designed widths of the History page's columns, Time to From.
inline constexpr int kColumnWidths[kHistoryColumnCount] = {130, 170, 100, 60, 150, 90};

}  // namespace

// Below "Print new jobs at once": its caption, then the box of days.
void TfrmQuillaven::BuildKeepPrinted() {
  lblKeepPrinted = Named(new QLabel(kKeepPrintedCaption, TabSheet2), "lblKeepPrinted");
  const int top = cbAutoPrint->geometry().bottom() + 1 + 2 * kKeepPrintedStep;
  lblKeepPrinted->setGeometry(
      QRect(QPoint(cbAutoPrint->x(), top), FittedSize(lblKeepPrinted, kKeepPrintedLabelSize)));
  seKeepPrinted = Named(new QSpinBox(TabSheet2), "seKeepPrinted", "Keep printed jobs, days");
  seKeepPrinted->setRange(0, kKeepPrintedMostDays);
  lblKeepPrinted->setBuddy(seKeepPrinted);
  seKeepPrinted->setGeometry(
      QRect(QPoint(lblKeepPrinted->geometry().right() + 1 + kKeepPrintedGap, top - 2),
            FittedSize(seKeepPrinted, kKeepPrintedBoxSize)));
  connect(seKeepPrinted, &QSpinBox::valueChanged, this, &TfrmQuillaven::seKeepPrintedChange);
}

// The filter box and "Print again" above the list of the record's jobs.
void TfrmQuillaven::BuildHistoryPage() {
  tshHistory = Named(new QWidget, "tshHistory", kHistoryTabCaption);
  auto* layout = new QVBoxLayout(tshHistory);
  auto* bar = new QHBoxLayout;
  edtHistoryFilter =
      Named(new QLineEdit(tshHistory), "edtHistoryFilter", QString(kHistoryFilterName));
  edtHistoryFilter->setPlaceholderText(kHistoryFilterName);
  bar->addWidget(edtHistoryFilter, 1);
  btnPrintAgain = Named(new QPushButton(kPrintAgainCaption, tshHistory), "btnPrintAgain");
  btnPrintAgain->setMinimumSize(FittedSize(btnPrintAgain, btnPrintAgain->sizeHint()));
  btnPrintAgain->setEnabled(false);
  bar->addWidget(btnPrintAgain);
  layout->addLayout(bar);
  lvHistory = Named(new QTableView(tshHistory), "lvHistory", QString(kHistoryListName));
  lvHistory->setSelectionBehavior(QAbstractItemView::SelectRows);
  lvHistory->setSelectionMode(QAbstractItemView::SingleSelection);
  lvHistory->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lvHistory->setWordWrap(false);
  lvHistory->verticalHeader()->hide();
  // Rows of one height: the view never measures 100,000 of them.
  lvHistory->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  lvHistory->verticalHeader()->setDefaultSectionSize(lvHistory->fontMetrics().height() + 6);
  lvHistory->horizontalHeader()->setStretchLastSection(true);
  lvHistory->horizontalHeader()->setAccessibleName("Columns");
  lvHistory->verticalHeader()->setAccessibleName("Rows");
  lvHistory->setCornerButtonEnabled(false);
  for (auto* corner : lvHistory->findChildren<QAbstractButton*>())
    corner->setAccessibleName("Select all");
  layout->addWidget(lvHistory, 1);
  PageControl1->addTab(tshHistory, kHistoryTabCaption);
  connect(edtHistoryFilter, &QLineEdit::textChanged, this, &TfrmQuillaven::edtHistoryFilterChange);
  connect(btnPrintAgain, &QPushButton::clicked, this, &TfrmQuillaven::btnPrintAgainClick);
}

void TfrmQuillaven::StartHistory() {
  {
    const QSignalBlocker blocker(seKeepPrinted);
    seKeepPrinted->setValue(model_->Kept().Days());
  }
  history_ = std::make_unique<HistoryRows>(model_->Record(), model_->Kept(), &loop_);
  model_->Jobs().AddObserver(*history_);
  historyModel_ = new HistoryTableModel(*history_, this);
  lvHistory->setModel(historyModel_);
  for (int column = 0; column < kHistoryColumnCount; ++column)
    lvHistory->setColumnWidth(column, kColumnWidths[column]);
  connect(historyModel_, &HistoryTableModel::rowsChanged, this, &TfrmQuillaven::ShowPrintAgain);
  // A screen reader selects a row without moving the current cell: the selection is what counts.
  connect(lvHistory->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &TfrmQuillaven::ShowPrintAgain);
  connect(PageControl1, &QTabWidget::currentChanged, this,
          [this] { history_->SetShown(PageControl1->currentWidget() == tshHistory); });
}

void TfrmQuillaven::edtHistoryFilterChange(const QString& text) {
  history_->SetFilter(text.toLocal8Bit().toStdString());
}

int TfrmQuillaven::SelectedHistoryRow() const {
  const QModelIndexList selected = lvHistory->selectionModel()->selectedRows();
  return selected.size() == 1 ? selected.front().row() : -1;
}

void TfrmQuillaven::ShowPrintAgain() {
  const int row = SelectedHistoryRow();
  btnPrintAgain->setEnabled(row >= 0 && history_->OffersPrintAgain(static_cast<std::size_t>(row)));
}

void TfrmQuillaven::btnPrintAgainClick() {
  const int row = SelectedHistoryRow();
  if (row < 0 || !history_->OffersPrintAgain(static_cast<std::size_t>(row))) return;
  const RecordEntry entry = history_->At(static_cast<std::size_t>(row));
  model_->PrintAgain(entry);
}

}  // namespace quillaven
