// TfrmQuillaven: the start-up steps of the window and the close decision.
#include "app/frmmain.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QSessionManager>
#include <QTabWidget>
#include <QTimer>

#include "app/settings.h"
#include "app/tray_icon.h"
#include "envsetup/env_installer.h"
#include "envsetup/environment_variables.h"
#include "envsetup/startup_diagnostics.h"
#include "intake/ipc_server.h"
#include "jobs/frmjobframe.h"
#include "logs/ulogs.h"
#include "platform/print_service_bounds.h"

namespace quillaven {

// Logged in place of failing when the desktop has no tray; the window then minimises instead.
inline constexpr char kNoTrayMessage[] =
    "Cannot Create System Shell Notification Icon: no tray on this desktop, "
    "the window minimises instead";

TfrmQuillaven::TfrmQuillaven(const std::string& exePath, const WindowServices& services,
                             QWidget* parent)
    : QWidget(parent), services_(services) {
  BuildForm();
  if (!TrayIcon->Available()) ToLog(kLogChannel, kNoTrayMessage);
  PageControl1->setCurrentWidget(tshJobs);
  LoadMinimizeOnExit();
  paths_ = DerivePaths(exePath);
  for (const auto& line : InstallerMemoLines(paths_))
    mmEnv->appendPlainText(QString::fromLocal8Bit(line));
  const StartupDiagnostics diagnostics(paths_, services_.environment, services_.directories,
                                       services_.printers);
  diagnostics.LogEnvironment();
  diagnostics.CheckDirectories();
  diagnostics.FindPrinters(Printers);
  JobFileList.Clear();
  JobFileList.SetDirectory(paths_.JobsDir);
  JobFileList.SetMask("*.job");
  ScanJobsDirectory();
  connect(qApp, &QGuiApplication::commitDataRequest, this, &TfrmQuillaven::CommitDataRequest);
}

TfrmQuillaven::~TfrmQuillaven() = default;

void TfrmQuillaven::LoadMinimizeOnExit() { cbMinOnExit->setChecked(MiniToExitValue()); }

void TfrmQuillaven::cbMinOnExitClick() { SetMiniToExit(cbMinOnExit->isChecked()); }

void TfrmQuillaven::btnSetEnvClick() {
  EnvironmentInstaller(services_.environmentStore, services_.environmentNotifier)
      .SetEnvironment(paths_, rbSystem->isChecked() ? EnvironmentScope::AllUsers
                                                    : EnvironmentScope::CurrentUser);
}

void TfrmQuillaven::btnDelEnvClick() {
  EnvironmentInstaller(services_.environmentStore, services_.environmentNotifier)
      .UninstallEnvironment();
}

void TfrmQuillaven::cmdExitClick() {
  ExitRequested = true;
  close();
}

void TfrmQuillaven::StopListening() { IPCServer->Close(); }

bool TfrmQuillaven::FormCloseQuery() {
  if (ExitRequested) return true;
  if (cbMinOnExit->isChecked()) {
    TrayIcon->Minimize();
    return false;
  }
  return true;
}

void TfrmQuillaven::closeEvent(QCloseEvent* event) {
  if (!FormCloseQuery()) {
    event->ignore();
    return;
  }
  event->accept();
  // Every press is asked to stop at once and waited for together, a bounded time, while this
  // instance still owns the run; copies the spooler has accepted stay with it.
  const auto panels = JobPanels();
  for (auto* panel : panels) panel->LeavePrinting();
  const QDeadlineTimer deadline(kEndWaitBound);
  std::exception_ptr error;
  for (auto* panel : panels) {
    try {
      panel->FinishPrinting(deadline);
    } catch (...) {
      if (!error) error = std::current_exception();
    }
  }
  QCoreApplication::quit();
  if (error) std::rethrow_exception(error);
}

// Minimising the window sends it to the tray, as the tray's own minimise does.
void TfrmQuillaven::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange && isMinimized() && TrayIcon->Available())
    QTimer::singleShot(0, this, [this] { TrayIcon->Minimize(); });
}

// A log-off asks the same question as any close; a refusal keeps the session from ending.
void TfrmQuillaven::CommitDataRequest(QSessionManager& manager) {
  if (!FormCloseQuery() && manager.allowsInteraction()) manager.cancel();
}

}  // namespace quillaven
