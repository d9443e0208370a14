// TfrmQuillaven: the main window with its Jobs and Settings pages, the tray icon and the closing
// rules.
#pragma once

#include <QWidget>
#include <memory>

#include "app/program_paths.h"
#include "intake/job_file_list.h"
#include "jobs/job.h"
#include "platform/directories.h"
#include "platform/environment_notifier.h"
#include "platform/environment_store.h"
#include "platform/printer_catalog.h"
#include "platform/process_environment.h"
#include "platform/string_list.h"

class QAction;
class QCheckBox;
class QCloseEvent;
class QFrame;
class QGroupBox;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSessionManager;
class QTabWidget;

namespace quillaven {

class IPCServer;
class TTrayIcon;
class TfrmJobs;

// What the window works through: the job's platform services, and those of the Settings page and
// the start-up reports.
struct WindowServices {
  JobServices jobs;
  EnvironmentStore& environmentStore;
  EnvironmentNotifier& environmentNotifier;
  const ProcessEnvironment& environment;
  Directories& directories;
  PrinterCatalog& printers;
};

class TfrmQuillaven : public QWidget {
  Q_OBJECT

 public:
  // Builds the window for the executable at exePath and runs the start-up steps in their order;
  // throws what a step raises.
  TfrmQuillaven(const std::string& exePath, const WindowServices& services,
                QWidget* parent = nullptr);
  ~TfrmQuillaven() override;

  // The tray menu's "Exit": closes the window whatever "Minimize on exit" says.
  void cmdExitClick();
  // Closes the hand-off listener for good, once the window has closed.
  void StopListening();
  // "Install": the five variables into the chosen scope only. Raises when a value cannot be set.
  void btnSetEnvClick();
  // "Uninstall": the five variables out of both scopes.
  void btnDelEnvClick();
  // The printers found at start-up.
  const StringList& FoundPrinters() const { return Printers; }

  const ProgramPaths& Paths() const { return paths_; }

  // Adds a panel for the ticket at ticketPath, logging "Add Job: " first. Raises what logging or
  // reading the ticket raises; no panel is added then.
  void AddJob(const std::string& ticketPath);
  // The newest panel made from exactly ticketPath, or none.
  TfrmJobs* FindJobPanel(const std::string& ticketPath) const;
  // Adds a panel for each ticket in the jobs folder that has none yet. Raises EInOutError when the
  // folder cannot be entered, or what AddJob raises.
  void ScanJobsDirectory();
  // The listed panels, oldest first (hidden ones included).
  QList<TfrmJobs*> JobPanels() const;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // The form: every component with its name, caption and place.
  void BuildForm();
  void BuildJobsPage();
  void BuildSettingsPage();
  void BuildInstallerControls();
  void BuildTray();

  void IPCServerClientRead(const std::string& text);
  void LoadMinimizeOnExit();
  void cbMinOnExitClick();
  // Whether the window may close now; when not, the program goes to the tray instead.
  bool FormCloseQuery();
  void CommitDataRequest(QSessionManager& manager);

 public:
  // Components, named as the form names them.
  QTabWidget* PageControl1 = nullptr;
  QWidget* tshJobs = nullptr;
  QFrame* Panel1 = nullptr;
  QScrollArea* pnlJobs = nullptr;
  QWidget* pnlJobsStack = nullptr;
  QWidget* TabSheet2 = nullptr;
  QGroupBox* GroupBox1 = nullptr;
  QFrame* Panel3 = nullptr;
  QPushButton* btnSetEnv = nullptr;
  QPushButton* btnDelEnv = nullptr;
  QRadioButton* rbSystem = nullptr;
  QRadioButton* rbCurrentUser = nullptr;
  QPlainTextEdit* mmEnv = nullptr;
  QCheckBox* cbMinOnExit = nullptr;
  TTrayIcon* TrayIcon = nullptr;
  QMenu* TrayPopupMenu = nullptr;
  QAction* cmdExit = nullptr;
  quillaven::IPCServer* IPCServer = nullptr;

 private:
  WindowServices services_;
  ProgramPaths paths_;
  StringList Printers;
  quillaven::JobFileList JobFileList;
  bool ExitRequested = false;
};

}  // namespace quillaven
