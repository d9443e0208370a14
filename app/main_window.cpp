// MainWindow: the start-up steps, the settings of the window, and the close decision.
#include "app/main_window.h"

#include "app/settings.h"
#include "envsetup/env_installer.h"
#include "envsetup/environment_variables.h"
#include "envsetup/startup_diagnostics.h"
#include "interfaces/print_service_bounds.h"

namespace quillaven {

MainWindow::MainWindow(const std::string& exePath, const WindowServices& services, EventLoop& loop,
                       MainWindowView& view, JobListView& jobsView)
    : exePath_(exePath),
      services_(services),
      view_(view),
      jobs_(PanelServices{services.jobs, loop}, jobsView) {}

void MainWindow::Start() {
  view_.ShowJobsPage();
  LoadMinimizeOnExit();
  paths_ = DerivePaths(exePath_);
  for (const auto& line : InstallerMemoLines(paths_)) view_.AppendMemoLine(line);
  const StartupDiagnostics diagnostics(paths_, services_.environment, services_.directories,
                                       services_.printers);
  diagnostics.LogEnvironment();
  diagnostics.CheckDirectories();
  diagnostics.FindPrinters(Printers);
  JobFileList.Clear();
  JobFileList.SetDirectory(paths_.JobsDir);
  JobFileList.SetMask("*.job");
  jobs_.ScanJobsDirectory(JobFileList);
}

// A true setting ticks the box, which writes it back as "true", as a click would; a false one
// leaves the box and the setting as they are.
void MainWindow::LoadMinimizeOnExit() {
  if (!MiniToExitValue()) return;
  view_.ShowMinimizeOnExit(true);
  cbMinOnExitClick(true);
}

void MainWindow::cbMinOnExitClick(bool ticked) {
  minimizeOnExit_ = ticked;
  SetMiniToExit(ticked);
}

bool MainWindow::FormCloseQuery() {
  if (ExitRequested) return true;
  if (minimizeOnExit_) {
    view_.MinimizeToTray();
    return false;
  }
  return true;
}

void MainWindow::cmdExitClick() {
  ExitRequested = true;
  view_.RequestClose();
}

// Whatever ends the run, the window's close or its destruction without one, the end waits once:
// one deadline for every press, so no wait comes after it.
MainWindow::~MainWindow() {
  try {
    EndPrinting();
  } catch (...) {
  }
}

void MainWindow::FormClose() { EndPrinting(); }

void MainWindow::EndPrinting() {
  if (!endDeadline_) endDeadline_ = std::chrono::steady_clock::now() + kEndWaitBound;
  jobs_.EndPrinting(*endDeadline_);
}

void MainWindow::btnSetEnvClick(bool forAllUsers) {
  EnvironmentInstaller(services_.environmentStore, services_.environmentNotifier)
      .SetEnvironment(paths_,
                      forAllUsers ? EnvironmentScope::AllUsers : EnvironmentScope::CurrentUser);
}

void MainWindow::btnDelEnvClick() {
  EnvironmentInstaller(services_.environmentStore, services_.environmentNotifier)
      .UninstallEnvironment();
}

}  // namespace quillaven
