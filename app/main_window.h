// MainWindow: what the main window does, whichever front end draws it: the start-up steps in
// their order, "Minimize on exit", the close decision, Install and Uninstall, the job list, and
// the unattended switches "Watch the jobs folder" and "Print new jobs at once".
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/program_paths.h"
#include "base/string_list.h"
#include "endpoint/web_endpoint.h"
#include "intake/auto_print.h"
#include "intake/job_file_list.h"
#include "intake/job_list.h"
#include "intake/jobs_watch.h"
#include "interfaces/directories.h"
#include "interfaces/environment_store.h"
#include "interfaces/event_loop.h"
#include "interfaces/folder_watch.h"
#include "interfaces/printer_catalog.h"
#include "interfaces/process_environment.h"
#include "record/job_record.h"
#include "record/job_recorder.h"

namespace quillaven {

// Logged, with the text, for a hand-off of a job listed already, while the folder is watched and
// while it is not.
inline constexpr char kHandOffListedByWatch[] = "Hand-off of a job the watch has listed already: ";
inline constexpr char kHandOffListed[] = "Hand-off of a job listed already: ";
// Logged, with the port, once the endpoint for web pages listens.
inline constexpr char kWebListening[] = "Web pages may print: listening on port ";
// Logged once "Let web pages print" is unticked and the endpoint's port is closed.
inline constexpr char kWebClosed[] = "Web pages may print no more: the port is closed";
// Logged, with the origin, when "Remove" takes an origin off the allowed ones.
inline constexpr char kWebOriginRemoved[] = "Web pages: no longer allowed to print: ";

// The Settings page's captions for web pages: the switch, the list of the origins allowed (its
// caption and its spoken name) and the button that takes the selected one off it.
inline constexpr char kWebPrintCaption[] = "Let web pages print";
inline constexpr char kWebOriginsCaption[] = "Web pages allowed to print:";
inline constexpr char kWebOriginsName[] = "Web pages allowed to print";
inline constexpr char kRemoveOriginCaption[] = "Remove";

// What the window works through: the jobs' platform services, and those of the Settings page and
// the start-up reports; they outlive the window.
struct WindowServices {
  JobServices jobs;
  EnvironmentStore& environmentStore;
  EnvironmentNotifier& environmentNotifier;
  const ProcessEnvironment& environment;
  Directories& directories;
  PrinterCatalog& printers;
  // The change notification "Watch the jobs folder" works through; none: the box does nothing.
  FolderWatch* jobsFolder = nullptr;
  // What the job record is written through; either none: no record is kept. The replacer also
  // writes web pages' jobs, and the settings file when the origins allowed change.
  const SyncedFileAppender* recordAppender = nullptr;
  const FileReplacer* recordReplacer = nullptr;
  // Who holds a web page's connection; none: no port is opened for web pages.
  const ConnectionOwners* webOwners = nullptr;
  // The endpoint's port and bounds; tests take a free port.
  WebServerOptions webOptions = {};
};

// What the model asks of the window it runs in.
class MainWindowView {
 public:
  virtual ~MainWindowView() = default;
  virtual void ShowJobsPage() = 0;
  // Ticks or unticks the "Minimize on exit" box, without it reporting a click.
  virtual void ShowMinimizeOnExit(bool ticked) = 0;
  // Ticks or unticks "Watch the jobs folder" and "Print new jobs at once", without a click.
  virtual void ShowWatchJobs(bool ticked) = 0;
  virtual void ShowAutoPrint(bool ticked) = 0;
  // Ticks or unticks "Let web pages print", without a click.
  virtual void ShowWebPrint(bool /*ticked*/) {}
  // The origins allowed to print from web pages, in order, as the Settings page lists them; told
  // again each time one is allowed or removed.
  virtual void ShowWebOrigins(const std::vector<std::string>& /*origins*/) {}
  // Appends one line to the installer's memo.
  virtual void AppendMemoLine(const std::string& line) = 0;
  // Sends the program to the tray (or minimises it where the desktop has no tray).
  virtual void MinimizeToTray() = 0;
  // Asks the window to close, as any close request does: FormCloseQuery decides.
  virtual void RequestClose() = 0;
};

class MainWindow {
 public:
  // Derives nothing yet: Start runs the start-up steps once the view has built its form. jobsView
  // is the job list's first observer, the job record's recorder its second, so a job's listing is
  // on disk (and what became of it before is on its panel) before "Print new jobs at once", the
  // third, hears of it.
  MainWindow(const std::string& exePath, const WindowServices& services, EventLoop& loop,
             MainWindowView& view, JobListObserver& jobsView);

  // The start-up steps after the form: Jobs page, "Minimize on exit" from the settings, the
  // paths, the memo, the start-up reports, the scan of the jobs folder, then the watch of it when
  // "Watch the jobs folder" is set, and the endpoint for web pages with "Let web pages print".
  // Throws what a step raises.
  void Start();

  // "Minimize on exit" is ticked or not: the setting follows it (in memory).
  void SetMinimizeOnExit(bool ticked);
  // "Watch the jobs folder" is ticked or not: the setting follows it, and the watch starts
  // (listing what arrived meanwhile) or stops. Raises what starting the watch raises.
  void SetWatchJobs(bool ticked);
  // "Print new jobs at once" is ticked or not: the setting follows it; jobs listed from now on
  // print.
  void SetAutoPrint(bool ticked);
  // Whether the window may close now; when not, the program goes to the tray instead.
  bool MayClose();
  // The tray menu's "Exit": closes the window whatever "Minimize on exit" says.
  void Exit();
  // The program's end, once: every press is asked to stop and all are waited for together,
  // kEndWaitBound at most from the first call; a press still running then is left running, its
  // job's files freed. Raises what a press raised.
  ~MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;
  // The window closes: the program's end begins, while this instance still owns the run; the
  // watch stops and jobs waiting to print stay listed.
  void EndRun();
  // "Install": the five variables into the chosen scope only. Raises when a value cannot be set.
  void InstallEnvironment(bool forAllUsers);
  // "Uninstall": the five variables out of both scopes.
  void UninstallEnvironment();
  // A hand-off text arrived: the job it names is added, unless it is listed already (a line says
  // so then). Raises what AddJob raises.
  void TextHandedOver(const std::string& text);

  // "Let web pages print" is ticked or not: the setting follows it, and the endpoint's port opens
  // at once (logged, or why it cannot be) or closes at once, with every prompt it had open.
  void SetWebPrint(bool ticked);
  // The origins allowed to print from web pages, in order (the WebOrigins setting's).
  std::vector<std::string> WebOrigins() const;
  // "Remove" on an allowed origin: it leaves the settings at once, written to the settings file,
  // and must ask again before it prints.
  void RemoveWebOrigin(const std::string& origin);

  // The window that shows web pages' prompts for access; set before Start. None: no page is
  // given access that it does not have already.
  void SetWebAccessView(WebAccessView* view) { webAccessView_ = view; }
  // The person chose on origin's prompt: Allow (allow) or Deny.
  void ChooseWebAccess(const std::string& origin, bool allow) {
    if (web_) web_->Access().Choose(origin, allow);
  }
  // The endpoint for web pages; none without "Let web pages print" or when its port could not
  // be opened.
  WebEndpoint* Web() { return web_.get(); }

  const ProgramPaths& Paths() const { return paths_; }
  JobList& Jobs() { return jobs_; }
  // The job record, opened by Start (its old jobs dropped); none before, without the services
  // for it, or when it could not be opened (the run log says why).
  JobRecord* Record() { return record_.get(); }
  // The printed jobs kept, in the "printed" folder beside the jobs folder once Start has run.
  const KeptJobs& Kept() const { return kept_; }
  // "Keep printed jobs" set to days: the setting follows it (in memory); jobs printed from now on
  // are kept that long, or deleted with 0.
  void SetKeepPrinted(int days);
  // "Print again" on a kept job: its files are copied into the jobs folder as a new job, its
  // copies those printed last (those asked, where none printed), and listed; it prints as any job
  // listed does. Throws what copying or listing raises; nothing happens for a job not kept.
  void PrintAgain(const RecordEntry& entry);

 private:
  void LoadMinimizeOnExit();
  // Starts reading the record; false when there is none to read.
  bool OpenRecord();
  void OpenWebEndpoint();
  // The allowed origins are now allowed: into the settings, written at once, and shown.
  void KeepWebOrigins(const std::set<std::string>& allowed);
  void SweepKept();
  void EndPrinting();

  std::string exePath_;
  WindowServices services_;
  EventLoop& loop_;
  MainWindowView& view_;
  ProgramPaths paths_;
  StringList printers_;
  JobFileList jobFiles_;
  KeptJobs kept_;                      // before the job list, whose jobs move printed files into it
  std::shared_ptr<JobRecord> record_;  // kept too by the presses that write its copy lines
  JobRecorder recorder_;               // the job list's second observer, after its view
  AutoPrint autoPrint_;                // its third
  JobList jobs_;
  std::unique_ptr<JobsWatch> jobsWatch_;
  std::unique_ptr<WebEndpoint> web_;  // with "Let web pages print" ticked
  WebAccessView* webAccessView_ = nullptr;
  bool minimizeOnExit_ = false;
  bool exitRequested_ = false;
  bool printingEnded_ = false;  // nothing new is listed or started any more
};

}  // namespace quillaven
