// The job list of the main window: adding, finding and the start-up scan of the jobs folder.
#include <QLayout>

#include "app/frmmain.h"
#include "intake/globaldef.h"
#include "jobs/frmjobframe.h"
#include "logs/ulogs.h"

namespace quillaven {

void TfrmQuillaven::AddJob(const std::string& ticketPath) {
  std::lock_guard lock(JobListLock());
  ToLog(kLogChannel, "Add Job: " + ticketPath);
  auto* panel = new TfrmJobs(ticketPath, services_.jobs);
  auto* stack = static_cast<QBoxLayout*>(pnlJobsStack->layout());
  stack->insertWidget(stack->count() - 1, panel);  // below every panel, above the stretch
}

QList<TfrmJobs*> TfrmQuillaven::JobPanels() const {
  return pnlJobsStack->findChildren<TfrmJobs*>(QString(), Qt::FindDirectChildrenOnly);
}

TfrmJobs* TfrmQuillaven::FindJobPanel(const std::string& ticketPath) const {
  const auto panels = JobPanels();
  for (auto panel = panels.rbegin(); panel != panels.rend(); ++panel)
    if ((*panel)->GetTicketFileName() == ticketPath) return *panel;
  return nullptr;
}

void TfrmQuillaven::ScanJobsDirectory() {
  JobFileList.Update();
  for (std::size_t i = 0; i < JobFileList.Count(); ++i)
    if (!FindJobPanel(JobFileList[i])) AddJob(JobFileList[i]);
}

void TfrmQuillaven::IPCServerClientRead(const std::string& text) { AddJob(text); }

}  // namespace quillaven
