// TfrmQuillaven: the window's start-up, what the model asks of it, and its close requests.
#include "ui/qt/frmmain.h"

#include <QAccessibleWidget>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSessionManager>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>

#include "logs/ulogs.h"
#include "ui/qt/frmjobframe.h"
#include "ui/qt/ipc_server.h"
#include "ui/qt/job_scroll_box.h"
#include "ui/qt/tray_icon.h"
#include "ui/qt/web_access_prompts.h"

namespace quillaven {

// Logged in place of failing when the desktop has no tray; the window then minimises instead.
inline constexpr char kNoTrayMessage[] =
    "Cannot Create System Shell Notification Icon: no tray on this desktop, "
    "the window minimises instead";

namespace {

// Screen readers list and announce windows by their role: the main window is one (a frame), not
// the filler a plain widget is taken for.
QAccessibleInterface* MainWindowAccessible(const QString&, QObject* object) {
  auto* window = qobject_cast<TfrmQuillaven*>(object);
  return window != nullptr ? new QAccessibleWidget(window, QAccessible::Window) : nullptr;
}

}  // namespace

TfrmQuillaven::TfrmQuillaven(const std::string& exePath, const WindowServices& services,
                             QWidget* parent)
    : QWidget(parent) {
  static const bool accessibleAsWindow = (QAccessible::installFactory(MainWindowAccessible), true);
  (void)accessibleAsWindow;
  BuildForm();
  MainWindowView& view = *this;
  model_ = std::make_unique<MainWindow>(exePath, services, loop_, view, pnlJobs->ListView());
  pnlJobs->SetList(&model_->Jobs());
  model_->SetWebAccessView(new WebAccessPrompts(
      this,
      [this](const std::string& origin, bool allow) { model_->ChooseWebAccess(origin, allow); }));
  if (!TrayIcon->Available()) ToLog(kLogChannel, kNoTrayMessage);
  model_->Start();
  StartHistory();
  pnlJobs->SetEmptyText(EmptyListText(model_->Paths().JobsDir));
  connect(qApp, &QGuiApplication::commitDataRequest, this, &TfrmQuillaven::CommitDataRequest);
}

// Nothing posted reaches the window from now on; its model then goes, with the end's waits.
TfrmQuillaven::~TfrmQuillaven() {
  loop_.Close();
  if (history_) model_->Jobs().RemoveObserver(*history_);
  model_.reset();
}

void TfrmQuillaven::btnSetEnvClick() { model_->InstallEnvironment(rbSystem->isChecked()); }

TfrmJobs* TfrmQuillaven::FindJobPanel(const std::string& ticketPath) const {
  pnlJobs->Views();  // views for the panels on screen first
  return pnlJobs->ViewOf(model_->Jobs().FindJobPanel(ticketPath));
}

QList<TfrmJobs*> TfrmQuillaven::JobPanels() const { return pnlJobs->Views(); }

void TfrmQuillaven::ShowJobsPage() { PageControl1->setCurrentWidget(tshJobs); }

void TfrmQuillaven::ShowMinimizeOnExit(bool ticked) {
  const QSignalBlocker blocker(cbMinOnExit);
  cbMinOnExit->setChecked(ticked);
}

void TfrmQuillaven::ShowWatchJobs(bool ticked) {
  const QSignalBlocker blocker(cbWatchJobs);
  cbWatchJobs->setChecked(ticked);
}

void TfrmQuillaven::ShowAutoPrint(bool ticked) {
  const QSignalBlocker blocker(cbAutoPrint);
  cbAutoPrint->setChecked(ticked);
}

void TfrmQuillaven::AppendMemoLine(const std::string& line) {
  mmEnv->appendPlainText(QString::fromLocal8Bit(line));
}

void TfrmQuillaven::MinimizeToTray() { TrayIcon->Minimize(); }

void TfrmQuillaven::StopListening() { IPCServer->Close(); }

void TfrmQuillaven::closeEvent(QCloseEvent* event) {
  if (!model_->MayClose()) {
    event->ignore();
    return;
  }
  event->accept();
  // The loop ends whatever a press raised; what it raised still reaches the box.
  struct QuitAfter {
    ~QuitAfter() { QCoreApplication::quit(); }
  } quit;
  model_->EndRun();
}

// Minimising the window sends it to the tray, as the tray's own minimise does.
void TfrmQuillaven::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange && isMinimized() && TrayIcon->Available())
    QTimer::singleShot(0, this, [this] { TrayIcon->Minimize(); });
}

// A log-off asks the same question as any close; a refusal keeps the session from ending.
void TfrmQuillaven::CommitDataRequest(QSessionManager& manager) {
  if (!model_->MayClose() && manager.allowsInteraction()) manager.cancel();
}

}  // namespace quillaven
