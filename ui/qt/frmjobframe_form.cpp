// The job panel's form: its components with their names, captions, places and handlers.
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "ui/qt/named.h"
#include "ui/qt/frmjobframe.h"

namespace quillaven {
namespace {

QPushButton* Button(const char* caption, const char* name, QWidget* parent, int left) {
  auto* button = Named(new QPushButton(caption, parent), name);
  button->setGeometry(left, 8, 60, 25);
  return button;
}

QFrame* Borderless(QFrame* frame) {
  frame->setFrameShape(QFrame::NoFrame);
  frame->setAutoFillBackground(false);
  return frame;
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
  setFixedHeight(kPanelHeight);
  setMinimumWidth(449);
  setAutoFillBackground(true);
  QPalette green = palette();
  green.setColor(QPalette::Window, QColor(192, 220, 192));
  setPalette(green);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  Panel1 = Named(new QFrame(this), "Panel1");
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  outer->addWidget(Panel1);
  // The panel's row, and below it the status line across the whole panel once there is one.
  auto* column = new QVBoxLayout(Panel1);
  column->setContentsMargins(1, 1, 1, 1);
  column->setSpacing(0);
  auto* row = new QHBoxLayout;
  column->addLayout(row, 1);

  Panel3 = Borderless(Named(new QFrame(Panel1), "Panel3"));
  row->addWidget(Panel3, 1);
  auto* labels = new QVBoxLayout(Panel3);
  labels->setContentsMargins(0, 0, 0, 0);
  labels->setSpacing(0);
  lbJobName = Named(new QLabel(Panel3), "lbJobName");
  lbJobName->setFixedHeight(13);
  lbPrinterName = Named(new QLabel(Panel3), "lbPrinterName");
  lbPrinterName->setFixedHeight(13);
  labels->addWidget(lbJobName);
  labels->addWidget(lbPrinterName);
  labels->addStretch();
  pbPrinting = Named(new QProgressBar(Panel3), "pbPrinting");
  pbPrinting->setRange(0, 100);
  pbPrinting->setValue(0);
  pbPrinting->setFixedHeight(10);
  pbPrinting->setTextVisible(false);
  pbPrinting->setAccessibleName("Printing progress");
  labels->addWidget(pbPrinting);

  auto* copiesLabel = Named(new QLabel("copies", Panel3), "lbCopies");
  // The label ends 3 pixels left of the edit; it is as wide as the desktop's font needs.
  const int labelWidth = copiesLabel->sizeHint().width();
  copiesLabel->setGeometry(33 - labelWidth, 32, labelWidth, 21);
  auto* copies = new CopiesBox(Panel3);
  udCopies = Named(static_cast<QSpinBox*>(copies), "udCopies");
  udCopies->setGeometry(36, 32, 82, 21);
  udCopies->setRange(1, 10000);
  udCopies->setValue(1);
  udCopies->setWrapping(false);
  udCopies->setGroupSeparatorShown(true);
  udCopies->setAccessibleName("copies");
  copiesLabel->setBuddy(udCopies);
  edCopies = Named(copies->Edit(), "edCopies");
  edCopies->setAccessibleName("copies");
  edCopies->installEventFilter(this);
  chbDelAfterPrinting = Named(new QCheckBox("Delete afte printing", Panel3), "chbDelAfterPrinting");
  chbDelAfterPrinting->setGeometry(128, 32, 121, 17);
  chbDelAfterPrinting->setChecked(true);

  Panel2 = Borderless(Named(new QFrame(Panel1), "Panel2"));
  Panel2->setFixedWidth(199);
  row->addWidget(Panel2);
  btnSendToPrinter = Button("Print", "btnSendToPrinter", Panel2, 136);
  BitBtn2 = Button("Cancel", "BitBtn2", Panel2, 72);
  BitBtn1 = Button("Delete", "BitBtn1", Panel2, 8);
  BitBtn2->setEnabled(false);
  BitBtn2->setAccessibleDescription("Stops printing this job");
  lbStatus = Named(new QLabel(Panel1), "lbStatus");
  lbStatus->setFixedHeight(13);
  lbStatus->hide();
  column->addWidget(lbStatus);
  lbPrinterState = Named(new QLabel(Panel2), "lbPrinterState");
  lbPrinterState->setGeometry(8, 37, 188, 30);
  lbPrinterState->setWordWrap(true);
  lbPrinterState->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setTabOrder(btnSendToPrinter, BitBtn2);
  setTabOrder(BitBtn2, BitBtn1);
  connect(btnSendToPrinter, &QPushButton::clicked, this, &TfrmJobs::btnSendToPrinterClick);
  connect(BitBtn2, &QPushButton::clicked, this, &TfrmJobs::BitBtn2Click);
  connect(BitBtn1, &QPushButton::clicked, this, &TfrmJobs::BitBtn1Click);
  connect(udCopies, &QSpinBox::valueChanged, this, [this](int copies) {
    if (panel_) panel_->SetCopies(copies);
  });
  connect(chbDelAfterPrinting, &QCheckBox::toggled, this, [this](bool ticked) {
    if (panel_) panel_->SetDeleteAfterPrinting(ticked);
  });
}

}  // namespace quillaven
