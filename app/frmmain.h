// TfrmQuillaven: the main window with its Jobs and Settings pages and its closing rules.
#pragma once

#include <QWidget>

#include "app/program_paths.h"

class QCheckBox;
class QCloseEvent;
class QScrollArea;
class QSessionManager;
class QTabWidget;

namespace quillaven {

class TfrmQuillaven : public QWidget {
  Q_OBJECT

 public:
  // Builds the window and runs the start-up steps; throws what a step raises.
  explicit TfrmQuillaven(QWidget* parent = nullptr);

  // The tray menu's "Exit": closes the window whatever "Minimize on exit" says.
  void cmdExitClick();

  const ProgramPaths& Paths() const { return paths_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildForm();
  void LoadMinimizeOnExit();
  void cbMinOnExitClick();
  // Whether the window may close now; when not, the program goes to the tray instead.
  bool FormCloseQuery();
  void GoToTray();
  void CommitDataRequest(QSessionManager& manager);

  QTabWidget* PageControl1 = nullptr;
  QWidget* tshJobs = nullptr;
  QScrollArea* pnlJobs = nullptr;
  QWidget* TabSheet2 = nullptr;
  QCheckBox* cbMinOnExit = nullptr;

  ProgramPaths paths_;
  bool ExitRequested = false;
};

}  // namespace quillaven
