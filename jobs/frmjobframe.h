// TfrmJobs: one listed job as a panel with its name, printer, copies, Print and Delete.
#pragma once

#include <QFrame>
#include <cstdint>
#include <memory>
#include <string>

#include "jobs/job.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;

namespace quillaven {

// Panels made in this run, failed constructions included; each panel is named after it.
std::int32_t JobCounter();

class TfrmJobs : public QFrame {
  Q_OBJECT

 public:
  // Builds the panel for the ticket at ticketPath: reads it, logs the job's parameters and locks
  // its two files. Throws EFOpenError when the ticket cannot be loaded; the counter still counts.
  TfrmJobs(const std::string& ticketPath, const JobServices& services, QWidget* parent = nullptr);
  ~TfrmJobs() override;

  std::string GetTicketFileName() const { return job_->TicketFileName(); }
  // The number of copies the copies box shows.
  int GetCopies() const;
  Job& TheJob() { return *job_; }

  void btnSendToPrinterClick();
  void BitBtn1Click();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildForm();
  // Whether a typed character may reach the copies box: nothing above "9" does.
  static bool edCopiesKeyPress(char key);
  void ShowFailure(const QString& text);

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
  QLabel* lbStatus = nullptr;

 private:
  std::unique_ptr<Job> job_;
};

}  // namespace quillaven
