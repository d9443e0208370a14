// TfrmJobs: one listed job as a panel with its name, printer, copies, Print, Cancel and Delete.
#pragma once

#include <QDeadlineTimer>
#include <QFrame>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "jobs/job.h"
#include "jobs/print_press.h"

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QThread;

namespace quillaven {

class PrintWorker;
class PrinterWatch;

// Panels made in this run, failed constructions included; each panel is named after it.
std::int32_t JobCounter();

class TfrmJobs : public QFrame {
  Q_OBJECT

 public:
  // Builds the panel for the ticket at ticketPath: reads it, logs the job's parameters and locks
  // its two files. Throws EFOpenError when the ticket cannot be loaded; the counter still counts.
  // services.printing must be set.
  TfrmJobs(const std::string& ticketPath, const JobServices& services, QWidget* parent = nullptr);
  // A press still running is stopped as when the program ends and waited for, at most
  // kEndWaitBound; its lines are logged and the job's files stay, unless every copy had printed
  // already with "Delete afte printing" ticked. A press that does not end in time is left to
  // itself with the job, so nothing it uses goes away under it.
  ~TfrmJobs() override;

  std::string GetTicketFileName() const { return job_->TicketFileName(); }
  // The number of copies the copies box shows.
  int GetCopies() const;
  Job& TheJob() { return *job_; }
  // A press is sending or following this job's copies.
  bool Printing() const { return worker_ != nullptr; }
  // Asks a running press to stop because the program ends: the copy being sent is cancelled,
  // copies the spooler has accepted stay with it. Does not wait.
  void LeavePrinting();
  // Waits until deadline at most for a press asked to stop, then shows how it ended; raises what
  // the press raised. False when the press has not ended by then.
  bool FinishPrinting(QDeadlineTimer deadline);

  // Print: sends the chosen number of copies off the window's thread and follows them.
  void btnSendToPrinterClick();
  // Cancel: stops the press; the job's files stay.
  void BitBtn2Click();
  // Delete: unlocks and deletes the job's files, logged, and removes the panel.
  void BitBtn1Click();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct PressEnd {
    std::vector<std::string> lines;
    PressReport report;
    std::exception_ptr error;
  };

  void BuildForm();
  void BuildJobPart();
  QHBoxLayout* BuildCopiesRow();
  void BuildButtonPart();
  // Whether a typed character may reach the copies box: nothing above "9" does.
  static bool edCopiesKeyPress(char key);
  void StartPress(int copies);
  void TakePressLines();
  void PressFinished();
  PressEnd JoinPress();
  // Leaves a press that would not end to itself, with everything it uses.
  void AbandonPress();
  // Joins the press, logs its last lines and acts on how it ended; shown: on screen too.
  void EndPress(bool shown);
  bool DeletesAfter(const PressReport& report) const;
  void DeleteAfterPrinting(bool shown);
  void StopWatchingPrinter();
  void ShowPrinting(bool printing);
  void ShowOutcome(const PressReport& report);
  void ShowStatus(const QString& text, bool problem);
  void ShowPressStatus(const QString& text);
  void ShowPrinterState();

 public:
  // Components, named as the form names them.
  QFrame* Panel1 = nullptr;
  QFrame* Panel2 = nullptr;
  QFrame* Panel3 = nullptr;
  QLabel* lbJobName = nullptr;
  QLabel* lbPrinterName = nullptr;
  QPushButton* btnSendToPrinter = nullptr;
  QPushButton* BitBtn2 = nullptr;
  QPushButton* BitBtn1 = nullptr;
  QLineEdit* edCopies = nullptr;
  QSpinBox* udCopies = nullptr;
  QCheckBox* chbDelAfterPrinting = nullptr;
  QProgressBar* pbPrinting = nullptr;
  // The press's progress and outcome, hidden until the first Print.
  QLabel* lbStatus = nullptr;
  // The printer's state as the spooler last told it.
  QLabel* lbPrinterState = nullptr;

 private:
  std::unique_ptr<Job> job_;
  const PrintService* printing_ = nullptr;
  std::shared_ptr<PrinterWatch> printerWatch_;
  std::unique_ptr<QThread> pressThread_;
  std::unique_ptr<PrintWorker> worker_;
};

}  // namespace quillaven
