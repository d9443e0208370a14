// TfrmJobs: the Qt view of one job panel: its name, printer, copies, Print, Cancel and Delete,
// the progress bar, and the status and printer-state lines. What it shows and does is the
// JobPanel's it is bound to; panels off screen have no view.
#pragma once

#include <QFrame>
#include <string>

#include "jobs/job_panel.h"
#include "views/job_view_pool.h"

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;

namespace quillaven {

class JobList;

class TfrmJobs : public QFrame, public JobView {
  Q_OBJECT

 public:
  explicit TfrmJobs(QWidget* parent = nullptr);

  // Shows panel of list, or nothing (null): the view is free for another panel.
  void Bind(JobPanel* panel, JobList* list) override;
  // What changed of the bound panel, shown again.
  void StatusChanged() override;
  void PrinterStateChanged() override;
  void ProgressChanged() override;
  void PrintingChanged() override;
  void CopiesChanged() override;
  // The height this view takes to show panel at width: the form's own, and the status line's
  // below it once there is one.
  int HeightFor(const JobPanel& panel, int width) const;

  std::string GetTicketFileName() const { return panel_->GetTicketFileName(); }
  // The number of copies the copies box shows.
  int GetCopies() const { return panel_->GetCopies(); }
  Job& TheJob() { return panel_->TheJob(); }
  bool Printing() const { return panel_ != nullptr && panel_->Printing(); }

  // Focuses the first of the panel's controls that takes the focus, or the last; false when none.
  bool FocusEnd(bool last);

  // Print, Cancel and Delete, forwarded to the panel.
  void btnSendToPrinterClick();
  void BitBtn2Click();
  void BitBtn1Click();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Tab and Shift+Tab go through the panel's controls, then on to the panel after or before it,
  // which is brought on screen: the keyboard reaches every listed job.
  bool focusNextPrevChild(bool next) override;

 private:
  void BuildForm();
  void BuildJobPart();
  QHBoxLayout* BuildCopiesRow();
  void BuildButtonPart();
  void ShowStatus();
  void ShowPrinterState();
  void ShowButtons();
  void ShowCopies();
  // The copies box's text as the count that prints, shown.
  void EnterCopies();
  // The controls that take the focus, in Tab order.
  QList<QWidget*> FocusChain() const;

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
  JobPanel* panel_ = nullptr;
  JobList* list_ = nullptr;
  int baseHeight_ = 0;            // without the status line, in the desktop's font
  bool passingOnCopies_ = false;  // the box's own count is on its way to the panel
};

}  // namespace quillaven
