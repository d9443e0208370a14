// The Settings page's controls for web pages: "Let web pages print", the origins allowed with
// "Remove", their events forwarded to the model and what the model tells shown.
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <algorithm>

#include "ui/qt/form_controls.h"
#include "ui/qt/frmmain.h"

namespace quillaven {
namespace {

inline constexpr int kWebStep = 6;  // between the controls, as the boxes above them
inline constexpr QSize kWebPrintSize{160, 17};
inline constexpr QSize kOriginsLabelSize{160, 17};
inline constexpr QSize kOriginsListSize{320, 84};
inline constexpr QSize kRemoveSize{104, 25};  // as the page's other buttons
inline constexpr char kRemoveDescription[] = "Takes the selected web page off those allowed";

}  // namespace

// Below "Keep printed jobs": the switch, then the list's caption, the list and "Remove" beside it.
void TfrmQuillaven::BuildWebPrint() {
  const int left = cbAutoPrint->x();
  const int below =
      std::max(lblKeepPrinted->geometry().bottom(), seKeepPrinted->geometry().bottom()) + 1;
  cbWebPrint = Named(new QCheckBox(kWebPrintCaption, TabSheet2), "cbWebPrint");
  cbWebPrint->setGeometry(
      QRect(QPoint(left, below + 2 * kWebStep), FittedSize(cbWebPrint, kWebPrintSize)));
  connect(cbWebPrint, &QCheckBox::toggled, this, &TfrmQuillaven::cbWebPrintClick);
  lblWebOrigins = Named(new QLabel(kWebOriginsCaption, TabSheet2), "lblWebOrigins");
  lblWebOrigins->setGeometry(QRect(QPoint(left, cbWebPrint->geometry().bottom() + 1 + kWebStep),
                                   FittedSize(lblWebOrigins, kOriginsLabelSize)));
  lbWebOrigins = Named(new QListWidget(TabSheet2), "lbWebOrigins", kWebOriginsName);
  lbWebOrigins->setSelectionMode(QAbstractItemView::SingleSelection);
  lblWebOrigins->setBuddy(lbWebOrigins);
  lbWebOrigins->setGeometry(
      QRect(QPoint(left, lblWebOrigins->geometry().bottom() + 3), kOriginsListSize));
  btnRemoveOrigin = Named(new QPushButton(kRemoveOriginCaption, TabSheet2), "btnRemoveOrigin",
                          kRemoveOriginCaption);
  btnRemoveOrigin->setAccessibleDescription(kRemoveDescription);
  btnRemoveOrigin->setGeometry(
      QRect(QPoint(lbWebOrigins->geometry().right() + 1 + kWebStep, lbWebOrigins->y()),
            FittedSize(btnRemoveOrigin, kRemoveSize)));
  btnRemoveOrigin->setEnabled(false);
  connect(lbWebOrigins, &QListWidget::itemSelectionChanged, this, &TfrmQuillaven::ShowRemoveOrigin);
  connect(btnRemoveOrigin, &QPushButton::clicked, this, &TfrmQuillaven::btnRemoveOriginClick);
}

void TfrmQuillaven::ShowRemoveOrigin() {
  btnRemoveOrigin->setEnabled(!lbWebOrigins->selectedItems().isEmpty());
}

void TfrmQuillaven::btnRemoveOriginClick() {
  const auto selected = lbWebOrigins->selectedItems();
  if (selected.isEmpty()) return;
  model_->RemoveWebOrigin(selected.front()->text().toStdString());
}

void TfrmQuillaven::ShowWebPrint(bool ticked) {
  const QSignalBlocker blocker(cbWebPrint);
  cbWebPrint->setChecked(ticked);
}

// The list shown anew; the origin that was selected stays selected while it is listed.
void TfrmQuillaven::ShowWebOrigins(const std::vector<std::string>& origins) {
  const auto selected = lbWebOrigins->selectedItems();
  const QString kept = selected.isEmpty() ? QString() : selected.front()->text();
  lbWebOrigins->clear();
  for (const auto& origin : origins) {
    auto* item = new QListWidgetItem(QString::fromStdString(origin), lbWebOrigins);
    if (!kept.isEmpty() && item->text() == kept) item->setSelected(true);
  }
  ShowRemoveOrigin();
}

}  // namespace quillaven
