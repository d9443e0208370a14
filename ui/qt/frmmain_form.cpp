// The main window's form: its components with their names, captions, places and handlers.
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/qt/form_controls.h"
#include "ui/qt/frmmain.h"
#include "ui/qt/ipc_server.h"
#include "ui/qt/job_scroll_box.h"
#include "ui/qt/program_icon.h"
#include "ui/qt/tray_icon.h"

namespace quillaven {
namespace {

inline constexpr QPoint kWindowPlace{502, 216};
inline constexpr QSize kWindowSize{681, 524};

// Where a window designed at designed goes: there, where it lies wholly on the available area of
// the screen it is on (or the main screen); otherwise as little away from there as keeps it on
// that area, made smaller if it is larger than the area.
QRect PlaceOnScreen(const QRect& designed) {
  QScreen* screen = QGuiApplication::screenAt(designed.center());
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return designed;
  const QRect area = screen->availableGeometry();
  QRect placed(designed.topLeft(), designed.size().boundedTo(area.size()));
  placed.moveLeft(
      std::max(area.left(), std::min(placed.left(), area.right() + 1 - placed.width())));
  placed.moveTop(std::max(area.top(), std::min(placed.top(), area.bottom() + 1 - placed.height())));
  return placed;
}

// The Settings page's designed places and sizes, kept wherever the desktop's font fits in them.
inline constexpr QSize kGroupBoxSize{673, 129};
inline constexpr int kPanel3Width = 114;
inline constexpr QPoint kSetEnvPlace{1, 3};  // Uninstall follows 1 pixel below
inline constexpr QSize kButtonSize{104, 25};
inline constexpr int kScopeLeft = 7;
inline constexpr int kScopeGap = 10;   // between Uninstall and "For All"
inline constexpr int kScopeStep = 16;  // from "For All" to "For Current User"
inline constexpr QSize kSystemSize{73, 17};
inline constexpr QSize kCurrentUserSize{106, 17};
inline constexpr int kMinOnExitLeft = 16;
inline constexpr int kMinOnExitGap = 23;  // below the group box
inline constexpr QSize kMinOnExitSize{121, 17};
inline constexpr int kSwitchStep = 6;  // between the check boxes below "Minimize on exit"
inline constexpr QSize kWatchJobsSize{160, 17};
inline constexpr QSize kAutoPrintSize{160, 17};

}  // namespace

void TfrmQuillaven::BuildForm() {
  setObjectName("frmQuillaven");
  setWindowTitle("Quillaven");
  setWindowIcon(ProgramIcon());
  const QRect placed = PlaceOnScreen(QRect(kWindowPlace, kWindowSize));
  move(placed.topLeft());
  resize(placed.size());
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  PageControl1 = Named(new QTabWidget(this), "PageControl1", "Pages");
  layout->addWidget(PageControl1);
  BuildJobsPage();
  BuildSettingsPage();
  BuildHistoryPage();
  PageControl1->setCurrentWidget(TabSheet2);
  BuildTray();
  HandOffReceiver& receiver = *this;
  IPCServer = new quillaven::IPCServer(this, loop_, receiver);
}

void TfrmQuillaven::BuildJobsPage() {
  tshJobs = Named(new QWidget, "tshJobs", "Jobs");
  auto* layout = new QVBoxLayout(tshJobs);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  Panel1 = Named(new QFrame(tshJobs), "Panel1");
  Panel1->setFixedHeight(41);
  layout->addWidget(Panel1);
  pnlJobs = Named(new TJobScrollBox(tshJobs), "pnlJobs", "Job list");
  layout->addWidget(pnlJobs);
  PageControl1->addTab(tshJobs, "Jobs");
}

void TfrmQuillaven::BuildSettingsPage() {
  TabSheet2 = Named(new QWidget, "TabSheet2", "Settings");
  GroupBox1 = Named(new QGroupBox("Environment Variables", TabSheet2), "GroupBox1");
  auto* groupLayout = new QHBoxLayout(GroupBox1);
  Panel3 = Named(new QFrame(GroupBox1), "Panel3");
  BuildInstallerControls();
  groupLayout->addWidget(Panel3);
  mmEnv =
      Named(new QPlainTextEdit(GroupBox1), "mmEnv", "Environment variables that Install writes");
  QFont courier("Courier New");
  courier.setStyleHint(QFont::Monospace);
  courier.setPixelSize(11);
  mmEnv->setFont(courier);
  mmEnv->setReadOnly(true);
  mmEnv->setLineWrapMode(QPlainTextEdit::NoWrap);
  mmEnv->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  mmEnv->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  groupLayout->addWidget(mmEnv);
  groupLayout->activate();
  const int groupHeight = std::max(kGroupBoxSize.height(), GroupBox1->minimumSizeHint().height());
  GroupBox1->setGeometry(0, 0, kGroupBoxSize.width(), groupHeight);
  cbMinOnExit = Named(new QCheckBox("Minimize on exit", TabSheet2), "cbMinOnExit");
  cbMinOnExit->setGeometry(QRect(QPoint(kMinOnExitLeft, groupHeight + kMinOnExitGap),
                                 FittedSize(cbMinOnExit, kMinOnExitSize)));
  connect(cbMinOnExit, &QCheckBox::toggled, this, &TfrmQuillaven::cbMinOnExitClick);
  BuildUnattendedSwitches();
  PageControl1->addTab(TabSheet2, "Settings");
}

// "Watch the jobs folder" and "Print new jobs at once", each below the box before it.
void TfrmQuillaven::BuildUnattendedSwitches() {
  cbWatchJobs = Named(new QCheckBox("Watch the jobs folder", TabSheet2), "cbWatchJobs");
  cbWatchJobs->setGeometry(
      QRect(QPoint(kMinOnExitLeft, cbMinOnExit->geometry().bottom() + 1 + kSwitchStep),
            FittedSize(cbWatchJobs, kWatchJobsSize)));
  connect(cbWatchJobs, &QCheckBox::toggled, this, &TfrmQuillaven::cbWatchJobsClick);
  cbAutoPrint = Named(new QCheckBox("Print new jobs at once", TabSheet2), "cbAutoPrint");
  cbAutoPrint->setGeometry(
      QRect(QPoint(kMinOnExitLeft, cbWatchJobs->geometry().bottom() + 1 + kSwitchStep),
            FittedSize(cbAutoPrint, kAutoPrintSize)));
  connect(cbAutoPrint, &QCheckBox::toggled, this, &TfrmQuillaven::cbAutoPrintClick);
  BuildKeepPrinted();
  BuildWebPrint();
}

// Install and Uninstall, then the two scope buttons, each below the one before at its designed
// place, pushed down where a control above needs more room for its caption.
void TfrmQuillaven::BuildInstallerControls() {
  btnSetEnv = Named(new QPushButton("Install", Panel3), "btnSetEnv");
  btnSetEnv->setGeometry(QRect(kSetEnvPlace, FittedSize(btnSetEnv, kButtonSize)));
  btnDelEnv = Named(new QPushButton("Uninstall", Panel3), "btnDelEnv");
  btnDelEnv->setGeometry(QRect(QPoint(kSetEnvPlace.x(), btnSetEnv->geometry().bottom() + 2),
                               FittedSize(btnDelEnv, kButtonSize)));
  connect(btnSetEnv, &QPushButton::clicked, this, &TfrmQuillaven::btnSetEnvClick);
  connect(btnDelEnv, &QPushButton::clicked, this, &TfrmQuillaven::btnDelEnvClick);
  rbSystem = Named(new QRadioButton("For All", Panel3), "rbSystem");
  rbSystem->setGeometry(QRect(QPoint(kScopeLeft, btnDelEnv->geometry().bottom() + 1 + kScopeGap),
                              FittedSize(rbSystem, kSystemSize)));
  rbSystem->setChecked(true);
  rbCurrentUser = Named(new QRadioButton("For Current User", Panel3), "rbCurrentUser");
  rbCurrentUser->setGeometry(QRect(
      QPoint(kScopeLeft, rbSystem->y() + kScopeStep + rbSystem->height() - kSystemSize.height()),
      FittedSize(rbCurrentUser, kCurrentUserSize)));
  int right = 0;
  for (QWidget* control : {static_cast<QWidget*>(btnSetEnv), static_cast<QWidget*>(btnDelEnv),
                           static_cast<QWidget*>(rbSystem), static_cast<QWidget*>(rbCurrentUser)})
    right = std::max(right, control->geometry().right() + 1);
  Panel3->setFixedWidth(std::max(kPanel3Width, right + 1));
  Panel3->setMinimumHeight(rbCurrentUser->geometry().bottom() + 1);
}

void TfrmQuillaven::BuildTray() {
  TrayPopupMenu = Named(new QMenu(this), "TrayPopupMenu", "Quillaven");
  cmdExit = TrayPopupMenu->addAction("Exit");
  cmdExit->setObjectName("cmdExit");
  connect(cmdExit, &QAction::triggered, this, [this] { cmdExitClick(); });
  TrayIcon = new TTrayIcon(this, windowIcon(), TrayPopupMenu);
}

}  // namespace quillaven
