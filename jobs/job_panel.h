// JobPanel: what a job panel does and shows, whichever front end draws it: the job with its
// files, the copies and "Delete afte printing", Print with its press, Cancel, and the status and
// printer-state texts.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <utility>

#include "interfaces/event_loop.h"
#include "jobs/job.h"
#include "jobs/job_observers.h"
#include "jobs/press_thread.h"
#include "jobs/printer_watch.h"

namespace quillaven {

// Logged, with the job's data file, for a press the program's end left running.
inline constexpr char kPrintLeftRunning[] = "Print left running: ";
// Logged, with the job's data file, each time a job that waits for the print service is sent
// again.
inline constexpr char kPrintTriedAgain[] = "Print tried again: ";
// What the panel of a job that waits for the print service says.
inline constexpr char kWaitingForService[] =
    "Waiting for the print service to answer. Printing goes on when it does.";

// What a panel's status line says first of a job sent by a web page, with the page's origin.
inline constexpr char kSentFrom[] = "From ";

// Panels made in this run, failed constructions included; each panel is named after it.
std::int32_t JobCounter();

// The copies a panel offers: the spin box's range.
inline constexpr int kMinCopies = 1;
inline constexpr int kMaxCopies = 10000;

// The count of copies the copies box's text stands for, read as the spin control reads its edit:
// blanks around it, an optional sign, then decimal digits among which only separator, the
// locale's thousands separator as the front end knows it (empty: none), is skipped; any other mark
// makes it no number. A number is kept within kMinCopies..kMaxCopies; current where the text is
// no number.
int CopiesOfText(const std::string& text, const std::string& separator, int current);

// Which of Print, Cancel and Delete work.
struct JobPanelButtons {
  bool print;
  bool cancel;
  bool remove;
};

// The services a panel works through beyond the job's own; they outlive every panel.
struct PanelServices {
  JobServices jobs;  // jobs.printing must be set
  EventLoop& loop;
  PrinterWatch* printers = nullptr;  // the job list's watch; must be set for a panel
};

class JobPanel : private PressThreadListener, private PrinterWatchListener {
 public:
  // Builds the panel for the ticket at ticketPath, which came from origin: counts it, reads the
  // ticket, logs the job's parameters and locks its two files, then watches its printer. Throws
  // EFOpenError when the ticket cannot be loaded; the counter still counts. observers are told of
  // every change and of each press's end.
  JobPanel(const std::string& ticketPath, JobOrigin origin, const PanelServices& services,
           const JobObservers& observers);
  // A press still running is stopped as when the program ends and waited for, at most
  // kEndWaitBound; its lines are logged and the job's files stay, unless every copy had printed
  // already with "Delete afte printing" ticked. A press that does not end in time is left
  // running, as FinishPrinting leaves it.
  ~JobPanel() override;
  JobPanel(const JobPanel&) = delete;
  JobPanel& operator=(const JobPanel&) = delete;

  // The panel's component name: "frmJobs" and its number in the run.
  std::string Name() const { return "frmJobs" + std::to_string(number_); }
  std::string GetTicketFileName() const { return job_->TicketFileName(); }
  Job& TheJob() { return *job_; }
  const Job& TheJob() const { return *job_; }
  // Where the job came from.
  JobOrigin Origin() const { return origin_; }
  // The web page's origin that sent the job (empty: none); set once, before the job is told
  // listed.
  void SetSender(std::string origin) { sender_ = std::move(origin); }
  const std::string& Sender() const { return sender_; }
  // The job came from origin after all: the job record knows a job the scan found again as a web
  // page's. Set as it is listed, before "Print new jobs at once" hears of it.
  void SetOrigin(JobOrigin origin) { origin_ = origin; }

  // The copies box: what it shows, taken as the spin box reports it (a signed 16-bit number).
  int GetCopies() const { return static_cast<std::int16_t>(copies_); }
  // Sets the copies box, kept within kMinCopies..kMaxCopies as the spin box keeps it.
  void SetCopies(int copies);
  // The copies box's text was left or Print is pressed: the box comes to the count that prints,
  // the text read by CopiesOfText with separator, the locale's thousands separator, or the count
  // it had before where the text is no number. The view is told either way, so it shows the count
  // before anything prints.
  void EnterCopies(const std::string& text, const std::string& separator);
  // Whether a typed character may reach the copies box: nothing above "9" does.
  static bool CopiesKeyAccepted(char key) { return static_cast<unsigned char>(key) <= '9'; }
  bool DeleteAfterPrinting() const { return deleteAfterPrinting_; }
  // Every press from now on tells journal of each copy before it is sent; null: none is told.
  void SetJournal(std::shared_ptr<PressJournal> journal) { journal_ = std::move(journal); }
  // What became of the job before it was listed (in an earlier run, as the job record tells):
  // the status line says it, and "Print new jobs at once" passes the job over; Print still
  // prints it. Nothing while a press runs.
  void ShowEarlierOutcome(const std::string& text, bool problem);
  void SetDeleteAfterPrinting(bool ticked) { deleteAfterPrinting_ = ticked; }

  // Sends the chosen number of copies off the window's thread and follows them; nothing while a
  // press runs or for no copies.
  void Print();
  // Print as "Print new jobs at once" presses it: a press kept from printing every copy only by
  // a print service that did not answer (PressReport::OnlyUnanswered) does not fail but waits
  // for the service (WaitingForService), with the copies it did not send.
  void PrintUnattended();
  // Waits for the print service: the copies not sent are sent again by TryAgain.
  bool WaitingForService() const { return wait_ != nullptr && !Printing(); }
  // Logs "Print tried again: " and sends the copies the job waits to send, as PrintUnattended
  // sends them; nothing unless it waits for the service.
  void TryAgain();
  // The wait for the print service ends ("Print new jobs at once" was unticked): the job failed,
  // as its press did; a press of it still running ends as Print's does.
  void StopWaiting();
  // Stops the press, or the wait for the print service; the job's files stay. Nothing while
  // neither runs, or once asked.
  void Cancel();
  // Asks a running press to stop because the program ends: the copy being sent is cancelled,
  // copies the spooler has accepted stay with it. Does not wait.
  void LeavePrinting();
  // Waits until deadline at most for a press asked to stop, then shows how it ended; raises what
  // the press raised. A press that has not ended by then is left running: its lines so far are
  // logged, then "Print left running: " with the data file, and the job's files are freed (its
  // copies are with the spooler or dropped); the job stays with the press and is never freed.
  // False then.
  bool FinishPrinting(std::chrono::steady_clock::time_point deadline);

  // The captions of the name's and the printer's lines, and the name a screen reader gives the
  // panel.
  std::string JobNameCaption() const;
  std::string PrinterNameCaption() const;
  std::string SpokenName() const;
  // Print and Delete while no press runs; Cancel while one runs, until it is pressed, and while
  // the job waits for the print service.
  JobPanelButtons Buttons() const;

  // The panel leaves the list: its printer's state is followed no more.
  void StopWatchingPrinter();
  // A press is sending or following this job's copies.
  bool Printing() const { return press_ != nullptr; }
  // Cancel was pressed and the press has not ended yet.
  bool Cancelling() const { return cancelling_; }
  // Printed with "Delete afte printing": the files are gone and the panel is not shown.
  bool Hidden() const { return hidden_; }
  // The press's progress and outcome; empty until the first Print.
  const std::string& StatusText() const { return statusText_; }
  // The status line as the panel shows it: for a job a web page sent, "From " and its origin,
  // then the status text on a line of its own; otherwise the status text.
  std::string StatusLine() const;
  bool StatusIsProblem() const { return statusProblem_; }
  // The printer's state as the spooler last told it.
  const std::string& PrinterStateText() const { return *printerStateText_; }
  // Share of the press's bytes handed to the spooler, 0 to 100.
  int Progress() const { return progress_; }

 private:
  struct ServiceWait;
  void Press(int copies, bool unattended);
  void StartPress(int copies);
  // PressThreadListener.
  void PressLinesReady() override;
  void PressProgressed(int percent) override;
  void PressSending(int copy, int copies) override;
  void PressFollowing(int waiting, int handed) override;
  void PressFinished() override;
  // Joins the press, logs its last lines and acts on how it ended; shown: on screen too, and told
  // to the observers.
  void EndPress(bool shown);
  void LeavePressRunning();
  bool DeletesAfter(const PressReport& report) const;
  // True when both files went.
  bool DeleteJobFiles();
  // Completes end (its times are set) from the job and report, tells the observers, then shows
  // the outcome; failed: the press raised an error; hides: printed with "Delete afte printing",
  // the panel is no longer shown; deleted: the job's files went.
  void TellEnd(PressEnd& end, const PressReport& report, bool failed, bool hides, bool deleted);
  // The press's report with the copies printed before it while the job waited for the service.
  PressReport WithWaitedCopies(const PressReport& report) const;
  // Fills what end says of the job and of its copies in report, as told.
  void Describe(PressEnd& end, const PressReport& report, PressOutcome outcome,
                const std::string& reason) const;
  // The job stops waiting for the print service, and ends as outcome, which its panel says as
  // text: logged first, then told.
  void EndWaiting(PressOutcome outcome, const std::string& text);
  void ShowStatus(const std::string& text, bool problem);
  void ShowPressStatus(const std::string& text);
  void ShowPrinterState();
  void PrinterStateChanged(const std::string& name) override;

  // Kept small, the small members side by side: thousands of panels may be listed.
  PanelServices services_;
  const JobObservers& observers_;
  std::unique_ptr<Job> job_;
  std::string statusText_;
  std::string sender_;
  const std::string* printerStateText_ = nullptr;  // one of the few lines there are
  PrinterWatch* printerWatch_ = nullptr;           // none once the panel no longer watches
  std::unique_ptr<PressThread> press_;
  std::unique_ptr<ServiceWait> wait_;  // while it waits for the print service, or is tried again
  std::shared_ptr<PressJournal> journal_;
  std::int32_t number_;
  int copies_ = kMinCopies;
  int progress_ = 0;
  JobOrigin origin_;
  bool deleteAfterPrinting_ = true;
  bool cancelling_ = false;
  bool hidden_ = false;
  bool statusProblem_ = false;
  bool pressLeftRunning_ = false;  // job_ belongs to a press left running
  bool unattended_ = false;        // the press waits out a print service that does not answer
};

// A ticket value as a label shows it: a value of any length would stall the window while the
// label lays it out, so the label shows its first kShownBytes bytes (never half a UTF-8
// character) and "..."; the run log keeps it whole.
inline constexpr std::size_t kShownBytes = 500;
std::string ShownValue(const std::string& value);

// The printer-state line for status, as a panel shows it; status null: not asked yet.
const std::string& PrinterStateText(const PrinterStatus* status);

}  // namespace quillaven
