// The job panel's form: its components with their names, captions, places and handlers.
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "jobs/job_panel_form.h"
#include "ui/qt/form_controls.h"
#include "ui/qt/frmjobframe.h"

namespace quillaven {
namespace {

using namespace panel_form;

// The designed sizes, kept wherever the desktop's font fits in them.
inline constexpr QSize kPanelSize{kWidth, kHeight};
inline constexpr QSize kButtonSize{kButtonWidth, kButtonHeight};
inline constexpr QSize kCopiesSize{kCopiesWidth, kCopiesHeight};
inline constexpr QSize kCheckBoxSize{kCheckBoxWidth, kCheckBoxHeight};

QPushButton* Button(const char* caption, const char* name, QWidget* parent) {
  auto* button = Named(new QPushButton(caption, parent), name);
  button->setFixedSize(FittedSize(button, kButtonSize));
  return button;
}

QFrame* Borderless(QFrame* frame) {
  frame->setFrameShape(QFrame::NoFrame);
  frame->setAutoFillBackground(false);
  return frame;
}

QLabel* LineLabel(QWidget* parent, const char* name) {
  auto* label = Named(new QLabel(parent), name);
  label->setMinimumHeight(kLabelHeight);
  label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  return label;
}

// The spin box's own edit, named as the form names the copies edit.
class CopiesBox : public QSpinBox {
 public:
  using QSpinBox::QSpinBox;
  QLineEdit* Edit() const { return lineEdit(); }
};

}  // namespace

void TfrmJobs::BuildForm() {
  setObjectName("frmJobs");
  // Sized to its contents (at least the designed size), as the form's AutoSize asks.
  setMinimumSize(kPanelSize);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  setAutoFillBackground(true);
  QPalette green = palette();
  green.setColor(QPalette::Window, QColor(kPanelColour.red, kPanelColour.green, kPanelColour.blue));
  setPalette(green);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  Panel1 = Named(new QFrame(this), "Panel1");
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  outer->addWidget(Panel1);
  // The panel's row, and below it the status line across the whole panel once there is one.
  auto* column = new QVBoxLayout(Panel1);
  column->setContentsMargins(kBevel, kBevel, kBevel, kBevel);
  column->setSpacing(0);
  auto* row = new QHBoxLayout;
  column->addLayout(row, 1);
  Panel3 = Borderless(Named(new QFrame(Panel1), "Panel3"));
  row->addWidget(Panel3, 1);
  BuildJobPart();
  Panel2 = Borderless(Named(new QFrame(Panel1), "Panel2"));
  row->addWidget(Panel2);
  BuildButtonPart();
  lbStatus = LineLabel(Panel1, "lbStatus");
  lbStatus->setWordWrap(true);
  lbStatus->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  lbStatus->hide();
  column->addWidget(lbStatus);
  connect(btnSendToPrinter, &QPushButton::clicked, this, &TfrmJobs::btnSendToPrinterClick);
  connect(BitBtn2, &QPushButton::clicked, this, &TfrmJobs::BitBtn2Click);
  connect(BitBtn1, &QPushButton::clicked, this, &TfrmJobs::BitBtn1Click);
  // What the box takes as it is typed is passed on, not shown back over the typing.
  connect(udCopies, &QSpinBox::valueChanged, this, [this](int copies) {
    const QScopedValueRollback passing(passingOnCopies_, true);
    if (panel_) panel_->SetCopies(copies);
  });
  connect(chbDelAfterPrinting, &QCheckBox::toggled, this, [this](bool ticked) {
    if (panel_) panel_->SetDeleteAfterPrinting(ticked);
  });
}

// Panel3: the job's name and printer, the copies row, and the progress bar along the bottom.
void TfrmJobs::BuildJobPart() {
  auto* labels = new QVBoxLayout(Panel3);
  labels->setContentsMargins(0, 0, 0, 0);
  labels->setSpacing(0);
  lbJobName = LineLabel(Panel3, "lbJobName");
  lbPrinterName = LineLabel(Panel3, "lbPrinterName");
  labels->addWidget(lbJobName);
  labels->addWidget(lbPrinterName);
  labels->addSpacing(kCopiesTop - 2 * kLabelHeight);
  labels->addLayout(BuildCopiesRow());
  labels->addStretch();
  pbPrinting = Named(new QProgressBar(Panel3), "pbPrinting");
  pbPrinting->setRange(0, kProgressMax);
  pbPrinting->setValue(0);
  pbPrinting->setFixedHeight(kProgressHeight);
  pbPrinting->setTextVisible(false);
  pbPrinting->setAccessibleName(kProgressName);
  labels->addWidget(pbPrinting);
}

// "copies" ends 3 pixels left of the edit, which keeps its designed place where the label fits
// left of it; the check box follows 10 pixels right of the up-down.
QHBoxLayout* TfrmJobs::BuildCopiesRow() {
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  auto* copiesLabel = Named(new QLabel(kCopiesCaption, Panel3), "lbCopies");
  copiesLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  const QSize labelSize = copiesLabel->sizeHint();
  copiesLabel->setFixedWidth(labelSize.width());
  row->addSpacing(std::max(0, kCopiesLeft - kCopiesLabelGap - labelSize.width()));
  row->addWidget(copiesLabel);
  row->addSpacing(kCopiesLabelGap);
  auto* copies = new CopiesBox(Panel3);
  udCopies = Named(static_cast<QSpinBox*>(copies), "udCopies");
  udCopies->setRange(kMinCopies, kMaxCopies);
  udCopies->setValue(kMinCopies);
  udCopies->setWrapping(false);
  udCopies->setGroupSeparatorShown(true);
  udCopies->setAccessibleName(kCopiesCaption);
  udCopies->setFixedSize(FittedSize(udCopies, kCopiesSize));
  copiesLabel->setBuddy(udCopies);
  copiesLabel->setFixedHeight(udCopies->height());
  row->addWidget(udCopies);
  edCopies = Named(copies->Edit(), "edCopies");
  edCopies->setAccessibleName(kCopiesCaption);
  edCopies->installEventFilter(this);
  row->addSpacing(kCheckBoxGap);
  chbDelAfterPrinting = Named(new QCheckBox(kDeleteAfterCaption, Panel3), "chbDelAfterPrinting");
  chbDelAfterPrinting->setFixedSize(FittedSize(chbDelAfterPrinting, kCheckBoxSize));
  chbDelAfterPrinting->setChecked(true);
  row->addWidget(chbDelAfterPrinting, 0, Qt::AlignTop);
  row->addStretch();
  return row;
}

// Panel2: Delete, Cancel and Print in a row from the left, the printer's state below them.
void TfrmJobs::BuildButtonPart() {
  auto* column = new QVBoxLayout(Panel2);
  column->setContentsMargins(kButtonsLeft, kButtonsTop, kButtonsRight, 0);
  column->setSpacing(0);
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(kButtonGap);
  BitBtn1 = Button(kDeleteCaption, "BitBtn1", Panel2);
  BitBtn2 = Button(kCancelCaption, "BitBtn2", Panel2);
  btnSendToPrinter = Button(kPrintCaption, "btnSendToPrinter", Panel2);
  for (auto* button : {BitBtn1, BitBtn2, btnSendToPrinter}) buttons->addWidget(button);
  buttons->addStretch();
  column->addLayout(buttons);
  BitBtn2->setEnabled(false);
  BitBtn2->setAccessibleDescription(kCancelDescription);
  column->addSpacing(kStateTop - kButtonsTop - kButtonSize.height());
  lbPrinterState = Named(new QLabel(Panel2), "lbPrinterState");
  lbPrinterState->setWordWrap(true);
  lbPrinterState->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  lbPrinterState->setMinimumHeight(kStateHeight);
  column->addWidget(lbPrinterState);
  column->addStretch();
  const int buttonsWidth =
      BitBtn1->width() + BitBtn2->width() + btnSendToPrinter->width() + 2 * kButtonGap;
  Panel2->setFixedWidth(std::max(kPanel2Width, kButtonsLeft + buttonsWidth + kButtonsRight));
  setTabOrder(btnSendToPrinter, BitBtn2);
  setTabOrder(BitBtn2, BitBtn1);
}

}  // namespace quillaven
