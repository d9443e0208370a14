// JobList: adding, finding and deleting panels, and the start-up scan of the jobs folder.
#include "intake/job_list.h"

#include <algorithm>
#include <exception>
#include <mutex>

#include "intake/globaldef.h"
#include "jobs/job_files.h"
#include "logs/ulogs.h"

namespace quillaven {

JobList::JobList(const PanelServices& services, JobListView& view)
    : printers_(*services.jobs.printing, services.loop), services_(services), view_(view) {
  services_.printers = &printers_;
}

JobList::~JobList() {
  for (auto& panel : panels_) panel.reset();
}

void JobList::AddJob(const std::string& ticketPath) {
  std::lock_guard lock(JobListLock());
  ToLog(kLogChannel, "Add Job: " + ticketPath);
  panels_.push_back(std::make_unique<JobPanel>(ticketPath, services_, view_));
  JobPanel& panel = *panels_.back();
  Index(panel);
  view_.JobAdded(panel);
}

// The key is the path panel holds, so it lives exactly as long as the entry that names panel.
void JobList::Index(JobPanel& panel) {
  const std::string& path = panel.TheJob().TicketFileName();
  byTicket_.erase(path);
  byTicket_.emplace(path, &panel);
}

JobPanel* JobList::FindJobPanel(const std::string& ticketPath) const {
  const auto found = byTicket_.find(ticketPath);
  return found == byTicket_.end() ? nullptr : found->second;
}

void JobList::ScanJobsDirectory(JobFileList& list) {
  list.Update();
  for (std::size_t i = 0; i < list.Count(); ++i)
    if (!FindJobPanel(list[i])) AddJob(list[i]);
}

void JobList::BitBtn1Click(JobPanel& panel) {
  if (panel.Printing()) return;
  std::lock_guard lock(JobListLock());
  panel.TheJob().UnlockFiles();
  DeleteJobFilesLogged(panel.TheJob().DataFileName());
  const auto found = std::find_if(panels_.begin(), panels_.end(),
                                  [&panel](const auto& listed) { return listed.get() == &panel; });
  if (found == panels_.end()) return;
  Unindex(panel);
  view_.JobRemoved(panel);
  // The panel goes once the click that removed it has been handled, maybe after the list.
  panel.StopWatchingPrinter();
  services_.loop.Post([gone = std::shared_ptr<JobPanel>(std::move(*found))] {});
  panels_.erase(found);
}

// Once panel goes, the panel listed last before it for the same path, if any, is found again.
void JobList::Unindex(const JobPanel& panel) {
  const std::string& path = panel.TheJob().TicketFileName();
  const auto found = byTicket_.find(path);
  if (found == byTicket_.end() || found->second != &panel) return;
  byTicket_.erase(found);
  for (auto listed = panels_.rbegin(); listed != panels_.rend(); ++listed)
    if (listed->get() != &panel && (*listed)->TheJob().TicketFileName() == path) {
      Index(**listed);
      return;
    }
}

void JobList::EndPrinting(std::chrono::steady_clock::time_point deadline) {
  for (auto& panel : panels_) panel->LeavePrinting();
  std::exception_ptr error;
  for (auto& panel : panels_) {
    try {
      panel->FinishPrinting(deadline);
    } catch (...) {
      if (!error) error = std::current_exception();
    }
  }
  if (error) std::rethrow_exception(error);
}

}  // namespace quillaven
