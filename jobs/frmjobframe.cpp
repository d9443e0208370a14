// TfrmJobs: construction in its order, the copies box's key filter, Print with its press on a
// thread of its own, Cancel, Delete, and the printer's state.
#include "jobs/frmjobframe.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QThread>
#include <stdexcept>

#include "intake/globaldef.h"
#include "jobs/job_files.h"
#include "jobs/print_worker.h"
#include "jobs/printer_watch.h"
#include "logs/ulogs.h"

namespace quillaven {
namespace {

// A ticket value as a label shows it: a name of any length would stall the window while the
// label lays it out, so the label shows its start; the run log keeps it whole.
QString Shown(const std::string& value) {
  constexpr int kShownCharacters = 500;
  const QString text = QString::fromLocal8Bit(value);
  return text.size() <= kShownCharacters ? text : text.left(kShownCharacters) + QChar(0x2026);
}

inline constexpr int kPanelHeight = 73;
std::int32_t jobCounter = 0;

inline constexpr char kFilesKept[] = " The job's files are kept.";

QString PrinterStateText(const PrinterStatus* status) {
  if (status == nullptr) return "Checking the printer\u2026";
  switch (status->presence) {
    case PrinterStatus::Presence::kUnreachable:
    case PrinterStatus::Presence::kNoAnswer:
      return "The print service does not answer";
    case PrinterStatus::Presence::kMissing:
      return "No such printer";
    case PrinterStatus::Presence::kPresent:
      break;
  }
  const char* state = status->state == PrinterStatus::State::kIdle       ? "idle"
                      : status->state == PrinterStatus::State::kPrinting ? "printing"
                                                                         : "stopped";
  return QString("Printer %1, %2")
      .arg(state, status->acceptingJobs ? "accepting jobs" : "not accepting jobs");
}

// "count of copies copies", as the status line counts them.
QString Copies(int count, int copies) { return QString("%1 of %2 copies").arg(count).arg(copies); }

}  // namespace

std::int32_t JobCounter() { return jobCounter; }

TfrmJobs::TfrmJobs(const std::string& ticketPath, const JobServices& services, QWidget* parent)
    : QFrame(parent), printing_(services.printing) {
  if (printing_ == nullptr) throw std::invalid_argument("a job panel needs a print service");
  BuildForm();
  ++jobCounter;
  setObjectName("frmJobs" + QString::number(jobCounter));
  move(x(), kPanelHeight * jobCounter);
  job_ = std::make_unique<Job>(ticketPath, services);
  lbJobName->setText("file: " + Shown(job_->ConvertedName()));
  udCopies->setValue(static_cast<std::int16_t>(job_->Copies()));
  lbPrinterName->setText("printer: " + Shown(job_->PrinterName()));
  setAccessibleName("Job " + QString::fromLocal8Bit(job_->ConvertedName()).trimmed());
  job_->LogParameters();
  job_->LockFiles();

  printerWatch_ = PrinterWatch::Shared(*printing_);
  connect(printerWatch_.get(), &PrinterWatch::changed, this, [this](const std::string& name) {
    if (name == job_->PrinterName()) ShowPrinterState();
  });
  printerWatch_->Watch(job_->PrinterName());
  ShowPrinterState();
}

TfrmJobs::~TfrmJobs() {
  StopWatchingPrinter();
  // A failing log sink cannot be reported any more; the press is waited for regardless.
  try {
    if (worker_) {
      worker_->Leave();
      if (pressThread_->wait(QDeadlineTimer(kEndWaitBound)))
        EndPress(false);
      else
        AbandonPress();
    }
  } catch (...) {
  }
}

int TfrmJobs::GetCopies() const { return static_cast<std::int16_t>(udCopies->value()); }

void TfrmJobs::btnSendToPrinterClick() {
  const int copies = GetCopies();
  if (Printing() || copies <= 0) return;
  StartPress(copies);
}

void TfrmJobs::LeavePrinting() {
  if (worker_) worker_->Leave();
}

bool TfrmJobs::FinishPrinting(QDeadlineTimer deadline) {
  if (!worker_) return true;
  if (!pressThread_->wait(deadline)) return false;
  EndPress(true);
  return true;
}

void TfrmJobs::BitBtn2Click() {
  if (!Printing()) return;
  worker_->Stop();
  BitBtn2->setEnabled(false);
  ShowStatus("Cancelling\u2026", false);
}

void TfrmJobs::BitBtn1Click() {
  if (Printing()) return;
  std::lock_guard lock(JobListLock());
  job_->UnlockFiles();
  DeleteJobFilesLogged(job_->DataFileName());
  hide();
  setParent(nullptr);
  deleteLater();
}

// The worker lives on the press's thread; its notices reach this panel as queued calls, in the
// order it sent them, so its last lines and progress come before its end.
void TfrmJobs::StartPress(int copies) {
  worker_ = std::make_unique<PrintWorker>(*job_, copies, *printing_);
  pressThread_ = std::make_unique<QThread>();
  pressThread_->setObjectName("press of " + objectName());
  worker_->moveToThread(pressThread_.get());
  connect(pressThread_.get(), &QThread::started, worker_.get(), &PrintWorker::Run);
  connect(worker_.get(), &PrintWorker::finished, pressThread_.get(), &QThread::quit,
          Qt::DirectConnection);
  connect(worker_.get(), &PrintWorker::linesReady, this, &TfrmJobs::TakePressLines);
  connect(worker_.get(), &PrintWorker::progressed, pbPrinting, &QProgressBar::setValue);
  connect(worker_.get(), &PrintWorker::sending, this, [this](int copy, int copies) {
    ShowPressStatus(QString("Sending copy %1 of %2").arg(copy).arg(copies));
  });
  connect(worker_.get(), &PrintWorker::following, this, [this](int waiting, int handed) {
    ShowPressStatus("Sent; waiting for the printer to print " + Copies(waiting, handed));
  });
  connect(worker_.get(), &PrintWorker::finished, this, &TfrmJobs::PressFinished);
  pbPrinting->setValue(0);
  ShowPrinting(true);
  pressThread_->start();
}

void TfrmJobs::TakePressLines() {
  if (!worker_) return;
  for (const auto& line : worker_->TakeLines()) ToLog(kLogChannel, line);
}

// Waits for the press's thread, which has ended or is about to, and takes what it left.
TfrmJobs::PressEnd TfrmJobs::JoinPress() {
  pressThread_->wait();
  PressEnd end{worker_->TakeLines(), worker_->Report(), worker_->Error()};
  worker_.reset();
  pressThread_.reset();
  return end;
}

// The press's thread keeps the job, its worker and itself: none of them is ever freed.
void TfrmJobs::AbandonPress() {
  disconnect(worker_.get(), nullptr, this, nullptr);
  static_cast<void>(job_.release());
  static_cast<void>(worker_.release());
  static_cast<void>(pressThread_.release());
}

void TfrmJobs::PressFinished() {
  if (worker_) EndPress(true);
}

void TfrmJobs::EndPress(bool shown) {
  const PressEnd end = JoinPress();
  if (shown) ShowPrinting(false);
  for (const auto& line : end.lines) ToLog(kLogChannel, line);
  if (end.error) {
    if (shown) ShowStatus(QString("Printing failed.") + kFilesKept, true);
    std::rethrow_exception(end.error);
  }
  if (DeletesAfter(end.report))
    DeleteAfterPrinting(shown);
  else if (shown)
    ShowOutcome(end.report);
}

// Files go only once the spooler has printed every copy: a copy that failed, was cancelled or
// aborted, or whose end is unknown keeps them.
bool TfrmJobs::DeletesAfter(const PressReport& report) const {
  return report.AllCompleted() && chbDelAfterPrinting->isChecked();
}

// As the job is gone from the list, its printer is no longer watched for it.
void TfrmJobs::DeleteAfterPrinting(bool shown) {
  job_->UnlockFiles();
  DeleteJobFilesQuietly(job_->DataFileName());
  StopWatchingPrinter();
  if (shown) hide();
}

void TfrmJobs::StopWatchingPrinter() {
  if (printerWatch_ && job_) printerWatch_->Unwatch(job_->PrinterName());
  printerWatch_.reset();
}

void TfrmJobs::ShowPrinting(bool printing) {
  btnSendToPrinter->setEnabled(!printing);
  BitBtn1->setEnabled(!printing);
  BitBtn2->setEnabled(printing);
}

void TfrmJobs::ShowOutcome(const PressReport& report) {
  const int copies = report.copies;
  if (report.left > 0)
    ShowStatus("Left with the print service: " + Copies(report.left, copies) + "." + kFilesKept,
               false);
  else if (report.stopped)
    ShowStatus(QString("Printing cancelled.") + kFilesKept, true);
  else if (report.notSent > 0)
    ShowStatus(QString("Printing failed: see the run log.") + kFilesKept, true);
  else if (report.aborted > 0)
    ShowStatus("The printer aborted " + Copies(report.aborted, copies) + "." + kFilesKept, true);
  else if (report.cancelled > 0)
    ShowStatus("Cancelled in the queue: " + Copies(report.cancelled, copies) + "." + kFilesKept,
               true);
  else if (report.unknown > 0)
    ShowStatus("Outcome unknown for " + Copies(report.unknown, copies) + "." + kFilesKept, true);
  else
    ShowStatus("Printed: " + Copies(report.completed, copies) + " completed.", false);
}

void TfrmJobs::ShowStatus(const QString& text, bool problem) {
  lbStatus->setText(text);
  lbStatus->setAccessibleName(text);
  lbStatus->setToolTip(text);
  lbStatus->setStyleSheet(problem ? "color: #a00000" : QString());
  lbStatus->show();  // the panel grows by the line
}

// Where the press is, unless Cancel was pressed: that is what the panel says until it ends.
void TfrmJobs::ShowPressStatus(const QString& text) {
  if (BitBtn2->isEnabled()) ShowStatus(text, false);
}

void TfrmJobs::ShowPrinterState() {
  if (!printerWatch_) return;
  const QString text = PrinterStateText(printerWatch_->Status(job_->PrinterName()));
  lbPrinterState->setText(text);
  lbPrinterState->setAccessibleName(text);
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

}  // namespace quillaven
