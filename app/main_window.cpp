// MainWindow: the start-up steps, the settings of the window, and the close decision.
#include "app/main_window.h"

#include <chrono>

#include "app/settings.h"
#include "envsetup/env_installer.h"
#include "envsetup/startup_diagnostics.h"
#include "interfaces/exception.h"
#include "logs/ulogs.h"

namespace quillaven {
namespace {

JobServices WithKept(JobServices services, KeptJobs& kept) {
  services.kept = &kept;
  return services;
}

}  // namespace

MainWindow::MainWindow(const std::string& exePath, const WindowServices& services, EventLoop& loop,
                       MainWindowView& view, JobListObserver& jobsView)
    : exePath_(exePath),
      services_(services),
      loop_(loop),
      view_(view),
      kept_(services.jobs.files),
      recorder_(services.jobs.printing, loop),
      autoPrint_(loop),
      jobs_(PanelServices{WithKept(services.jobs, kept_), loop}) {
  jobs_.AddObserver(jobsView);
  jobs_.AddObserver(recorder_);
  jobs_.AddObserver(autoPrint_);
  recorder_.SetOnItsOwn(&autoPrint_);
  if (services.jobsFolder != nullptr)
    jobsWatch_ = std::make_unique<JobsWatch>(*services.jobsFolder, loop, jobs_);
}

void MainWindow::Start() {
  view_.ShowJobsPage();
  LoadMinimizeOnExit();
  if (SwitchValue(kAutoPrint)) {
    view_.ShowAutoPrint(true);
    SetAutoPrint(true);
  }
  paths_ = DerivePaths(exePath_);
  for (const auto& line : InstallerMemoLines(paths_)) view_.AppendMemoLine(line);
  const StartupDiagnostics diagnostics(paths_, services_.environment, services_.directories,
                                       services_.printers);
  diagnostics.LogEnvironment();
  diagnostics.CheckDirectories();
  diagnostics.FindPrinters(printers_);
  OpenRecord();
  SweepKept();
  jobFiles_.Clear();
  jobFiles_.SetDirectory(paths_.JobsDir);
  jobFiles_.SetMask("*.job");
  jobs_.ScanJobsDirectory(jobFiles_);
  jobFiles_.Clear();  // its names served the scan; thousands of them need not stay
  if (SwitchValue(kWatchJobs)) {
    view_.ShowWatchJobs(true);
    SetWatchJobs(true);
  }
  view_.ShowWebOrigins(WebOrigins());
  if (SwitchValue(kWebPrint)) view_.ShowWebPrint(true);
  if (!recorder_.Reading()) OpenWebEndpoint();  // else once the record is read
}

void MainWindow::SetWebPrint(bool ticked) {
  SetSwitch(kWebPrint, ticked);
  if (ticked) {
    if (!recorder_.Reading()) OpenWebEndpoint();  // else once the record is read
  } else if (web_) {
    web_->Stop();
    web_.reset();
    ToLog(kLogChannel, kWebClosed);
  }
}

std::vector<std::string> MainWindow::WebOrigins() const {
  const std::set<std::string> allowed = WordsValue(kWebOrigins);
  return {allowed.begin(), allowed.end()};
}

void MainWindow::RemoveWebOrigin(const std::string& origin) {
  std::set<std::string> allowed = WordsValue(kWebOrigins);
  if (allowed.erase(origin) == 0) return;
  if (web_) web_->Access().Forget(origin);
  KeepWebOrigins(allowed);
  ToLog(kLogChannel, kWebOriginRemoved + origin);
}

// The settings file is written at once, so an origin allowed or removed stays so whatever ends
// the run; one that cannot be written is logged, and the settings in memory still hold.
void MainWindow::KeepWebOrigins(const std::set<std::string>& allowed) {
  std::string words;
  for (const auto& origin : allowed) words += (words.empty() ? "" : " ") + origin;
  SettingsList().SetValue(kWebOrigins, words);
  if (services_.recordReplacer != nullptr) {
    try {
      SaveSettings(SettingsFilePath(paths_.ExeDir), *services_.recordReplacer);
    } catch (const Exception& error) {
      ToLog(kLogChannel, error.Message());
    }
  }
  view_.ShowWebOrigins({allowed.begin(), allowed.end()});
}

// Web pages are served once the jobs folder's own jobs are listed. A port that cannot be opened
// is logged: the program goes on without it.
void MainWindow::OpenWebEndpoint() {
  if (!SwitchValue(kWebPrint) || web_ || services_.webOwners == nullptr ||
      services_.recordReplacer == nullptr)
    return;
  auto web = std::make_unique<WebEndpoint>(
      WebEndpointServices{loop_, jobs_, services_.printers, *services_.webOwners,
                          *services_.recordReplacer, paths_.JobsDir, record_.get(),
                          services_.jobs.printing},
      WordsValue(kWebOrigins),
      [this](const std::set<std::string>& allowed) { KeepWebOrigins(allowed); },
      services_.webOptions);
  web->Access().SetView(webAccessView_);
  try {
    web->Start();
  } catch (const Exception& error) {
    ToLog(kLogChannel, error.Message());
    return;
  }
  ToLog(kLogChannel, kWebListening + std::to_string(web->Port()));
  web_ = std::move(web);
}

// The record opens before the scan and is read beside it, so the window need not wait for a large
// one: the jobs listed meanwhile are looked up in it once it is read, and nothing prints on its
// own before (web pages are served from then on too). One that cannot be read or rewritten is
// logged and not kept: printing goes on without it.
bool MainWindow::OpenRecord() {
  if (services_.recordAppender == nullptr || services_.recordReplacer == nullptr) return false;
  record_ = std::make_shared<JobRecord>(RecordPathIn(paths_.ExeDir), *services_.recordAppender,
                                        *services_.recordReplacer);
  autoPrint_.Hold(true);
  recorder_.OpenRecord(
      record_,
      std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now()),
      DaysValue(kKeepHistory, kDefaultKeepHistoryDays),
      [this](const std::optional<std::string>& error) {
        if (error) ToLog(kLogChannel, *error);
        autoPrint_.Hold(false);
        if (!printingEnded_) OpenWebEndpoint();
      });
  return true;
}

// Printed jobs kept past their days go before the scan; the folder is made when a job is kept.
void MainWindow::SweepKept() {
  kept_.SetFolder(SubfolderPath(paths_.ExeDir, kPrintedFolderName));
  kept_.SetDays(DaysValue(kKeepPrinted, 0));
  kept_.RemoveOld();
}

void MainWindow::SetKeepPrinted(int days) {
  SetDays(kKeepPrinted, days);
  kept_.SetDays(days);
}

void MainWindow::PrintAgain(const RecordEntry& entry) {
  const std::optional<std::string> kept = kept_.Find(entry.data.identity);
  if (!kept) return;
  const int copies = entry.copiesPrinted > 0 ? entry.copiesPrinted : entry.copiesAsked;
  jobs_.AddJob(kept_.ListAgain(*kept, copies > 0 ? copies : 1, paths_.JobsDir), JobOrigin::kAgain);
}

// A true setting ticks the box, which writes it back as "true", as a click would; a false one
// leaves the box and the setting as they are.
void MainWindow::LoadMinimizeOnExit() {
  if (!MiniToExitValue()) return;
  view_.ShowMinimizeOnExit(true);
  SetMinimizeOnExit(true);
}

void MainWindow::SetMinimizeOnExit(bool ticked) {
  minimizeOnExit_ = ticked;
  SetMiniToExit(ticked);
}

void MainWindow::SetWatchJobs(bool ticked) {
  SetSwitch(kWatchJobs, ticked);
  if (!jobsWatch_) return;
  if (ticked)
    jobsWatch_->Start(paths_.JobsDir);
  else
    jobsWatch_->Stop();
}

void MainWindow::SetAutoPrint(bool ticked) {
  SetSwitch(kAutoPrint, ticked);
  autoPrint_.SetOn(ticked);
  recorder_.SetPrintsOnItsOwn(ticked);
}

// A job is listed once: a producer may both drop a ticket into the watched folder and hand it
// over, or hand one over twice; a new file under a listed job's name is a new job.
void MainWindow::TextHandedOver(const std::string& text) {
  if (jobs_.Listed(text)) {
    const bool watched = jobsWatch_ && jobsWatch_->Watching();
    ToLog(kLogChannel, (watched ? kHandOffListedByWatch : kHandOffListed) + text);
    return;
  }
  jobs_.AddJob(text, JobOrigin::kHandOff);
}

bool MainWindow::MayClose() {
  if (exitRequested_) return true;
  if (minimizeOnExit_) {
    view_.MinimizeToTray();
    return false;
  }
  return true;
}

void MainWindow::Exit() {
  exitRequested_ = true;
  view_.RequestClose();
}

// Whatever ends the run, the window's close or its destruction without one, the job list's end
// waits once.
MainWindow::~MainWindow() {
  try {
    EndPrinting();
  } catch (...) {
  }
}

void MainWindow::EndRun() { EndPrinting(); }

void MainWindow::EndPrinting() {
  // Nothing new is listed or started from here on: jobs waiting to print stay listed.
  printingEnded_ = true;
  if (web_) web_->Stop();
  if (jobsWatch_) jobsWatch_->Stop();
  autoPrint_.Stop();
  jobs_.EndPrinting();
}

void MainWindow::InstallEnvironment(bool forAllUsers) {
  EnvironmentInstaller(services_.environmentStore, services_.environmentNotifier)
      .SetEnvironment(paths_,
                      forAllUsers ? EnvironmentScope::AllUsers : EnvironmentScope::CurrentUser);
}

void MainWindow::UninstallEnvironment() {
  EnvironmentInstaller(services_.environmentStore, services_.environmentNotifier)
      .UninstallEnvironment();
}

}  // namespace quillaven
