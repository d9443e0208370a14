// TfrmQuillaven: the Qt view of the main window: its Jobs, Settings and History pages, the tray
// icon and the hand-off listener. What it does is the MainWindow's; the window builds its widgets,
// forwards their events and shows what the model tells it.
#pragma once

#include <QWidget>
#include <memory>

#include "app/main_window.h"
#include "intake/hand_off_listener.h"
#include "ui/qt/qt_event_loop.h"
#include "views/history_rows.h"

class QAction;
class QCheckBox;
class QCloseEvent;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QSpinBox;
class QTableView;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSessionManager;
class QTabWidget;

namespace quillaven {

class HistoryTableModel;
class IPCServer;
class TJobScrollBox;
class TTrayIcon;
class TfrmJobs;

class TfrmQuillaven : public QWidget, private MainWindowView, private HandOffReceiver {
  Q_OBJECT

 public:
  // Builds the window for the executable at exePath and runs the start-up steps in their order;
  // throws what a step raises.
  TfrmQuillaven(const std::string& exePath, const WindowServices& services,
                QWidget* parent = nullptr);
  ~TfrmQuillaven() override;

  // The tray menu's "Exit": closes the window whatever "Minimize on exit" says.
  void cmdExitClick() { model_->Exit(); }
  // Closes the hand-off listener for good, once the window has closed.
  void StopListening();
  // "Install": the five variables into the chosen scope only. Raises when a value cannot be set.
  void btnSetEnvClick();
  // "Uninstall": the five variables out of both scopes.
  void btnDelEnvClick() { model_->UninstallEnvironment(); }
  // The Settings page's check boxes were ticked or unticked: the model follows them.
  void cbMinOnExitClick(bool ticked) { model_->SetMinimizeOnExit(ticked); }
  void cbWatchJobsClick(bool ticked) { model_->SetWatchJobs(ticked); }
  void cbAutoPrintClick(bool ticked) { model_->SetAutoPrint(ticked); }
  // "Let web pages print" was ticked or unticked: the model opens or closes the port.
  void cbWebPrintClick(bool ticked) { model_->SetWebPrint(ticked); }
  // "Remove" under the allowed web pages: the selected origin is allowed no more.
  void btnRemoveOriginClick();
  // "Keep printed jobs" set to days: the model follows it.
  void seKeepPrintedChange(int days) { model_->SetKeepPrinted(days); }
  // The History page's filter box changed: the rows narrow to it.
  void edtHistoryFilterChange(const QString& text);
  // "Print again" on the History page's current row. Raises what listing the job raises.
  void btnPrintAgainClick();
  // The History page's rows, for tests.
  HistoryRows& History() { return *history_; }
  // The hand-off listener read a whole text: the model lists the job it names. Raises what
  // listing it raises.
  void IPCServerClientRead(const std::string& text) { model_->TextHandedOver(text); }
  const ProgramPaths& Paths() const { return model_->Paths(); }
  MainWindow& Model() { return *model_; }

  // Adds a panel for the ticket at ticketPath, logging "Add Job: " first. Raises what logging or
  // reading the ticket raises; no panel is added then.
  void AddJob(const std::string& ticketPath) {
    model_->Jobs().AddJob(ticketPath, JobOrigin::kHandOff);
  }
  // The view of the newest panel made from exactly ticketPath, or none (also while it is off
  // screen).
  TfrmJobs* FindJobPanel(const std::string& ticketPath) const;
  // The views of the listed panels on screen, in list order.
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
  void BuildUnattendedSwitches();
  void BuildKeepPrinted();
  // "Let web pages print" and the allowed origins with "Remove", below "Keep printed jobs".
  void BuildWebPrint();
  // "Remove" works while an origin is selected.
  void ShowRemoveOrigin();
  void BuildHistoryPage();
  // The History page's rows over the record the model opened, told of the job list's events.
  void StartHistory();
  // "Print again" is enabled for the selected row only where the rows offer it.
  void ShowPrintAgain();
  // The History row selected, by a click, the keyboard or a screen reader; -1 for none.
  int SelectedHistoryRow() const;
  void BuildTray();
  void CommitDataRequest(QSessionManager& manager);

  void ShowJobsPage() override;
  void ShowMinimizeOnExit(bool ticked) override;
  void ShowWatchJobs(bool ticked) override;
  void ShowAutoPrint(bool ticked) override;
  void ShowWebPrint(bool ticked) override;
  void ShowWebOrigins(const std::vector<std::string>& origins) override;
  void AppendMemoLine(const std::string& line) override;
  void MinimizeToTray() override;
  void RequestClose() override { close(); }
  // HandOffReceiver: the listener's text goes to its handler.
  void TextHandedOver(const std::string& text) override { IPCServerClientRead(text); }

 public:
  // Components, named as the form names them.
  QTabWidget* PageControl1 = nullptr;
  QWidget* tshJobs = nullptr;
  QFrame* Panel1 = nullptr;
  TJobScrollBox* pnlJobs = nullptr;
  QWidget* TabSheet2 = nullptr;
  QGroupBox* GroupBox1 = nullptr;
  QFrame* Panel3 = nullptr;
  QPushButton* btnSetEnv = nullptr;
  QPushButton* btnDelEnv = nullptr;
  QRadioButton* rbSystem = nullptr;
  QRadioButton* rbCurrentUser = nullptr;
  QPlainTextEdit* mmEnv = nullptr;
  QCheckBox* cbMinOnExit = nullptr;
  QCheckBox* cbWatchJobs = nullptr;
  QCheckBox* cbAutoPrint = nullptr;
  QLabel* lblKeepPrinted = nullptr;
  QSpinBox* seKeepPrinted = nullptr;
  QCheckBox* cbWebPrint = nullptr;
  QLabel* lblWebOrigins = nullptr;
  QListWidget* lbWebOrigins = nullptr;
  QPushButton* btnRemoveOrigin = nullptr;
  QWidget* tshHistory = nullptr;
  QLineEdit* edtHistoryFilter = nullptr;
  QPushButton* btnPrintAgain = nullptr;
  QTableView* lvHistory = nullptr;
  TTrayIcon* TrayIcon = nullptr;
  QMenu* TrayPopupMenu = nullptr;
  QAction* cmdExit = nullptr;
  quillaven::IPCServer* IPCServer = nullptr;

 private:
  QtEventLoop& loop_ = QtEventLoop::ForWindow(this);
  std::unique_ptr<MainWindow> model_;
  std::unique_ptr<HistoryRows> history_;
  HistoryTableModel* historyModel_ = nullptr;
};

}  // namespace quillaven
