// TfrmQuillaven: the form, its start-up steps and the close decision.
#include "app/frmmain.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QScrollArea>
#include <QSessionManager>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/settings.h"
#include "platform/posix/executable_path.h"

namespace quillaven {
namespace {

template <typename Widget>
Widget* Named(Widget* widget, const char* name, const QString& accessibleName = {}) {
  widget->setObjectName(name);
  if (!accessibleName.isEmpty()) widget->setAccessibleName(accessibleName);
  return widget;
}

}  // namespace

TfrmQuillaven::TfrmQuillaven(QWidget* parent) : QWidget(parent) {
  BuildForm();
  PageControl1->setCurrentWidget(tshJobs);
  LoadMinimizeOnExit();
  paths_ = DerivePaths(ExecutablePath());
  connect(qApp, &QGuiApplication::commitDataRequest, this, &TfrmQuillaven::CommitDataRequest);
}

void TfrmQuillaven::BuildForm() {
  setObjectName("frmQuillaven");
  setWindowTitle("Quillaven");
  setGeometry(502, 216, 681, 524);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  PageControl1 = Named(new QTabWidget(this), "PageControl1", "Pages");
  layout->addWidget(PageControl1);

  tshJobs = Named(new QWidget, "tshJobs", "Jobs");
  auto* jobsLayout = new QVBoxLayout(tshJobs);
  jobsLayout->setContentsMargins(0, 0, 0, 0);
  auto* panel1 = Named(new QFrame(tshJobs), "Panel1");
  panel1->setFixedHeight(41);
  jobsLayout->addWidget(panel1);
  pnlJobs = Named(new QScrollArea(tshJobs), "pnlJobs", "Job list");
  pnlJobs->setWidgetResizable(true);
  jobsLayout->addWidget(pnlJobs);
  PageControl1->addTab(tshJobs, "Jobs");

  TabSheet2 = Named(new QWidget, "TabSheet2", "Settings");
  cbMinOnExit = Named(new QCheckBox("Minimize on exit", TabSheet2), "cbMinOnExit");
  cbMinOnExit->setGeometry(16, 152, 121, 17);
  connect(cbMinOnExit, &QCheckBox::toggled, this, &TfrmQuillaven::cbMinOnExitClick);
  PageControl1->addTab(TabSheet2, "Settings");
  PageControl1->setCurrentWidget(TabSheet2);
}

void TfrmQuillaven::LoadMinimizeOnExit() { cbMinOnExit->setChecked(MiniToExitValue()); }

void TfrmQuillaven::cbMinOnExitClick() { SetMiniToExit(cbMinOnExit->isChecked()); }

void TfrmQuillaven::cmdExitClick() {
  ExitRequested = true;
  close();
}

bool TfrmQuillaven::FormCloseQuery() {
  if (ExitRequested) return true;
  if (cbMinOnExit->isChecked()) {
    GoToTray();
    return false;
  }
  return true;
}

void TfrmQuillaven::GoToTray() { showMinimized(); }

void TfrmQuillaven::closeEvent(QCloseEvent* event) {
  if (!FormCloseQuery()) {
    event->ignore();
    return;
  }
  event->accept();
  QCoreApplication::quit();
}

// A log-off asks the same question as any close; a refusal keeps the session from ending.
void TfrmQuillaven::CommitDataRequest(QSessionManager& manager) {
  if (!FormCloseQuery() && manager.allowsInteraction()) manager.cancel();
}

}  // namespace quillaven
