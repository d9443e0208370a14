// JobList: adding, finding and deleting panels, and the start-up scan of the jobs folder.
#include "intake/job_list.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <mutex>

#include "intake/globaldef.h"
#include "interfaces/file_system_path.h"
#include "logs/ulogs.h"

namespace quillaven {

namespace {

// path in one form for every spelling of it: absolute (a bare name is taken in the current
// folder, the jobs folder, as opening it does), without "." steps or doubled separators.
std::string NormalPath(const std::string& path) {
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(FileSystemPath(path), error);
  if (error) absolute = FileSystemPath(path);
  return NarrowPath(absolute.lexically_normal());
}

}  // namespace

JobList::JobList(const PanelServices& services)
    : printers_(*services.jobs.printing, services.loop), services_(services) {
  services_.printers = &printers_;
}

JobList::~JobList() {
  // A vector does not promise the order in which it destroys its elements, so the loop fixes it.
  for (auto& panel : panels_) panel.reset();
}

void JobList::AddJob(const std::string& ticketPath, JobOrigin origin, const std::string& sender) {
  std::lock_guard lock(JobListLock());
  if (!expected_.empty()) expected_.erase(NormalPath(ticketPath));
  ToLog(kLogChannel, "Add Job: " + ticketPath);
  panels_.push_back(std::make_unique<JobPanel>(ticketPath, origin, services_, observers_));
  JobPanel& panel = *panels_.back();
  panel.SetSender(sender);
  Index(panel);
  if (const auto& file = panel.TheJob().TicketIdentity())
    byTicketFile_[*file] = &panel;
  else
    ++unheldTickets_;
  observers_.Listed(panel);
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

// A ticket held is found by its file, whatever path names it, also once its job printed and went
// (when it lay elsewhere than beside the data file, it stays). A job that deleted its ticket knows
// its file no more, so the path it was listed from, in its normal form, stands for it while the
// path leads nowhere. So do the paths of the few shown panels that never held their ticket.
bool JobList::Listed(const std::string& ticketPath) const {
  if (ticketPath.empty()) return false;
  if (!expected_.empty() && expected_.contains(NormalPath(ticketPath))) return true;
  const std::optional<FileIdentity> file = services_.jobs.files.IdentityOf(ticketPath);
  if (file) {
    const auto found = byTicketFile_.find(*file);
    if (found != byTicketFile_.end() && found->second->TheJob().TicketIdentity() == file &&
        StillItsTicket(*found->second, *file))
      return true;
    if (unheldTickets_ == 0) return false;
  }
  const std::string normal = NormalPath(ticketPath);
  return std::any_of(panels_.begin(), panels_.end(), [&](const auto& panel) {
    const bool stands = !file || (!panel->TheJob().TicketIdentity() && !panel->Hidden());
    return stands && NormalPath(panel->TheJob().TicketFileName()) == normal;
  });
}

// A ticket the job holds open keeps its number. One it let go (it printed and left the new files
// under its names, say) may have been deleted since, and the system may give its number to a new
// file at once: the number is the job's only while the job's own path still leads to it.
bool JobList::StillItsTicket(const JobPanel& panel, const FileIdentity& file) const {
  const Job& job = panel.TheJob();
  return job.TicketFileHeld() || services_.jobs.files.IdentityOf(job.TicketFileName()) == file;
}

void JobList::ExpectJob(const std::string& ticketPath) { expected_.insert(NormalPath(ticketPath)); }

void JobList::ForgetExpected(const std::string& ticketPath) {
  expected_.erase(NormalPath(ticketPath));
}

void JobList::ScanJobsDirectory(JobFileList& list) {
  list.Update();
  for (std::size_t i = 0; i < list.Count(); ++i)
    if (!FindJobPanel(list[i])) AddJob(list[i], JobOrigin::kScan);
}

void JobList::Delete(JobPanel& panel) {
  if (panel.Printing()) return;
  std::lock_guard lock(JobListLock());
  const std::optional<FileIdentity> ticketFile = panel.TheJob().TicketIdentity();
  panel.TheJob().DeleteFiles(true);
  const auto found = std::find_if(panels_.begin(), panels_.end(),
                                  [&panel](const auto& listed) { return listed.get() == &panel; });
  if (found == panels_.end()) return;
  Unindex(panel);
  if (ticketFile) {
    const auto held = byTicketFile_.find(*ticketFile);
    if (held != byTicketFile_.end() && held->second == &panel) byTicketFile_.erase(held);
  } else {
    --unheldTickets_;
  }
  observers_.Removed(panel);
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

// Whatever ends the run, the window's close or its destruction without one, the end waits once:
// one deadline for every press, so no wait comes after it.
void JobList::EndPrinting(std::chrono::milliseconds bound) {
  if (!endDeadline_) endDeadline_ = std::chrono::steady_clock::now() + bound;
  for (auto& panel : panels_) panel->LeavePrinting();
  std::exception_ptr error;
  for (auto& panel : panels_) {
    try {
      panel->FinishPrinting(*endDeadline_);
    } catch (...) {
      if (!error) error = std::current_exception();
    }
  }
  if (error) std::rethrow_exception(error);
}

}  // namespace quillaven
