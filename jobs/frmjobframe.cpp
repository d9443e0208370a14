// TfrmJobs: construction in its order, the copies box's key filter, Print and Delete.
#include "jobs/frmjobframe.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include "intake/globaldef.h"
#include "jobs/job_files.h"

namespace quillaven {
namespace {

inline constexpr int kPanelHeight = 73;
std::int32_t jobCounter = 0;

}  // namespace

std::int32_t JobCounter() { return jobCounter; }

TfrmJobs::TfrmJobs(const std::string& ticketPath, const JobServices& services, QWidget* parent)
    : QFrame(parent) {
  BuildForm();
  ++jobCounter;
  setObjectName("frmJobs" + QString::number(jobCounter));
  move(x(), kPanelHeight * jobCounter);
  job_ = std::make_unique<Job>(ticketPath, services);
  lbJobName->setText("file: " + QString::fromLocal8Bit(job_->ConvertedName()));
  udCopies->setValue(static_cast<std::int16_t>(job_->Copies()));
  lbPrinterName->setText("printer: " + QString::fromLocal8Bit(job_->PrinterName()));
  setAccessibleName("Job " + QString::fromLocal8Bit(job_->ConvertedName()).trimmed());
  job_->LogParameters();
  job_->LockFiles();
}

TfrmJobs::~TfrmJobs() = default;

int TfrmJobs::GetCopies() const { return static_cast<std::int16_t>(udCopies->value()); }

void TfrmJobs::btnSendToPrinterClick() {
  const int copies = GetCopies();
  bool allPrinted = true;
  for (int copy = 0; copy < copies; ++copy) allPrinted = job_->PrintRaw() && allPrinted;
  if (!allPrinted) {
    ShowFailure("Printing failed: see the run log. The job's files are kept.");
    return;
  }
  if (!chbDelAfterPrinting->isChecked()) return;
  job_->UnlockFiles();
  DeleteJobFilesQuietly(job_->DataFileName());
  hide();
}

void TfrmJobs::BitBtn1Click() {
  std::lock_guard lock(JobListLock());
  job_->UnlockFiles();
  DeleteJobFilesLogged(job_->DataFileName());
  hide();
  setParent(nullptr);
  deleteLater();
}

bool TfrmJobs::edCopiesKeyPress(char key) { return static_cast<unsigned char>(key) <= '9'; }

bool TfrmJobs::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edCopies && event->type() == QEvent::KeyPress) {
    const QString text = static_cast<QKeyEvent*>(event)->text();
    const QByteArray bytes = text.toLocal8Bit();
    if (text.size() == 1 && !bytes.isEmpty() && !edCopiesKeyPress(bytes[0])) return true;
  }
  return QFrame::eventFilter(watched, event);
}

void TfrmJobs::ShowFailure(const QString& text) {
  lbStatus->setText(text);
  lbStatus->show();
}

}  // namespace quillaven
