// The main window's form: its components with their names, captions, places and handlers.
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "ui/qt/frmmain.h"
#include "ui/qt/job_scroll_box.h"
#include "ui/qt/named.h"
#include "ui/qt/program_icon.h"
#include "ui/qt/tray_icon.h"
#include "ui/qt/ipc_server.h"

namespace quillaven {

void TfrmQuillaven::BuildForm() {
  setObjectName("frmQuillaven");
  setWindowTitle("Quillaven");
  setWindowIcon(ProgramIcon());
  move(502, 216);
  resize(681, 524);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  PageControl1 = Named(new QTabWidget(this), "PageControl1", "Pages");
  layout->addWidget(PageControl1);
  BuildJobsPage();
  BuildSettingsPage();
  PageControl1->setCurrentWidget(TabSheet2);
  BuildTray();
  IPCServer = new quillaven::IPCServer(
      this, [this](const std::string& text) { model_->IPCServerClientRead(text); });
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
  GroupBox1->setGeometry(0, 0, 673, 129);
  auto* groupLayout = new QHBoxLayout(GroupBox1);
  Panel3 = Named(new QFrame(GroupBox1), "Panel3");
  Panel3->setFixedWidth(114);
  btnSetEnv = Named(new QPushButton("Install", Panel3), "btnSetEnv");
  btnSetEnv->setGeometry(1, 3, 104, 25);
  btnDelEnv = Named(new QPushButton("Uninstall", Panel3), "btnDelEnv");
  btnDelEnv->setGeometry(1, 29, 104, 25);
  connect(btnSetEnv, &QPushButton::clicked, this, &TfrmQuillaven::btnSetEnvClick);
  connect(btnDelEnv, &QPushButton::clicked, this, [this] { btnDelEnvClick(); });
  rbSystem = Named(new QRadioButton("For All", Panel3), "rbSystem");
  rbSystem->setGeometry(7, 64, 73, 17);
  rbSystem->setChecked(true);
  rbCurrentUser = Named(new QRadioButton("For Current User", Panel3), "rbCurrentUser");
  rbCurrentUser->setGeometry(7, 80, 106, 17);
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
  cbMinOnExit = Named(new QCheckBox("Minimize on exit", TabSheet2), "cbMinOnExit");
  cbMinOnExit->setGeometry(16, 152, 121, 17);
  connect(cbMinOnExit, &QCheckBox::toggled, this,
          [this](bool ticked) { model_->cbMinOnExitClick(ticked); });
  PageControl1->addTab(TabSheet2, "Settings");
}

void TfrmQuillaven::BuildTray() {
  TrayPopupMenu = Named(new QMenu(this), "TrayPopupMenu", "Quillaven");
  cmdExit = TrayPopupMenu->addAction("Exit");
  cmdExit->setObjectName("cmdExit");
  connect(cmdExit, &QAction::triggered, this, [this] { cmdExitClick(); });
  TrayIcon = new TTrayIcon(this, windowIcon(), TrayPopupMenu);
}

}  // namespace quillaven
