// TfrmQuillaven: the main window with its Jobs and Settings pages, the tray icon and the closing
// rules.
#pragma once

#include <QWidget>
#include <memory>

#include "app/program_paths.h"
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

class TTrayIcon;

class TfrmQuillaven : public QWidget {
  Q_OBJECT

 public:
  // Builds the window for the executable at exePath and runs the start-up steps in their order;
  // throws what a step raises.
  explicit TfrmQuillaven(const std::string& exePath, QWidget* parent = nullptr);
  ~TfrmQuillaven() override;

  // The tray menu's "Exit": closes the window whatever "Minimize on exit" says.
  void cmdExitClick();

  const ProgramPaths& Paths() const { return paths_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // The form: every component with its name, caption and place.
  void BuildForm();
  void BuildJobsPage();
  void BuildSettingsPage();
  void BuildTray();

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

 private:
  ProgramPaths paths_;
  StringList Printers;
  bool ExitRequested = false;
};

}  // namespace quillaven
