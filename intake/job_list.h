// JobList: the listed jobs, one panel each in the order they were added, whichever front end
// shows them: AddJob, FindJobPanel, the start-up scan of the jobs folder, and Delete; its
// observers are told of every job as it comes, changes, ends its press and goes.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "intake/job_file_list.h"
#include "interfaces/print_service_bounds.h"
#include "jobs/job_observers.h"
#include "jobs/job_panel.h"

namespace quillaven {

class JobList {
 public:
  // Its panels work through services, and watch their printers through one watch of the list's
  // own (services.printers is not used). No one is told until observers are added.
  explicit JobList(const PanelServices& services);
  // The panels go oldest first, each freeing its files.
  ~JobList();
  JobList(const JobList&) = delete;
  JobList& operator=(const JobList&) = delete;

  // observer is told of the listed jobs from now on, after those added before it; it stays told
  // until it is removed, or the list goes.
  void AddObserver(JobListObserver& observer) { observers_.Add(observer); }
  void RemoveObserver(JobListObserver& observer) { observers_.Remove(observer); }

  // Adds a panel for the ticket at ticketPath, which came from origin, under JobListLock,
  // logging "Add Job: " first; sender: the web page's origin that sent it, if any. Raises what
  // logging or reading the ticket raises; no panel is added then.
  void AddJob(const std::string& ticketPath, JobOrigin origin, const std::string& sender = {});
  // The newest panel made from exactly ticketPath (byte for byte), or none.
  JobPanel* FindJobPanel(const std::string& ticketPath) const;
  // Whether the ticket at ticketPath is listed already, however the path is spelt: a shown job
  // holds the file it leads to, or it leads to no file and a job was listed from it (one that has
  // printed and gone, say). A new file under a listed job's name is not listed: it is a new job.
  // Also for a ticket expected (below) until it is added.
  bool Listed(const std::string& ticketPath) const;
  // The ticket at ticketPath is about to be written and then added by its writer (a web page's
  // job): Listed says yes for it until AddJob adds it, so the watch of the jobs folder, which
  // sees it arrive, does not list it first. ForgetExpected: it will not come after all.
  void ExpectJob(const std::string& ticketPath);
  void ForgetExpected(const std::string& ticketPath);
  // Re-reads list (the jobs folder) and adds a panel for each ticket in it that has none yet.
  // Raises EInOutError when the folder cannot be entered, or what AddJob raises.
  void ScanJobsDirectory(JobFileList& list);
  // Deletes the job of panel: under JobListLock, frees and deletes the job's files, logged, and
  // removes the panel. Nothing while it prints.
  void Delete(JobPanel& panel);

  // The panels, oldest first, hidden ones included.
  std::size_t Count() const { return panels_.size(); }
  JobPanel& operator[](std::size_t index) const { return *panels_[index]; }

  // The program ends: every press is asked to stop at once and waited for together, bound at
  // most from the first call, so a later call waits no longer than the first one's deadline;
  // copies the spooler has accepted stay with it. Raises the first error a press raised, after
  // all have been waited for.
  void EndPrinting(std::chrono::milliseconds bound = kEndWaitBound);

 private:
  void Index(JobPanel& panel);
  // Whether panel's job still owns the ticket file it was listed with.
  bool StillItsTicket(const JobPanel& panel, const FileIdentity& file) const;
  void Unindex(const JobPanel& panel);

  PrinterWatch printers_;  // outlives every panel
  PanelServices services_;
  JobObservers observers_;  // outlives every panel
  std::vector<std::unique_ptr<JobPanel>> panels_;
  // The panel listed last for each ticket path, keyed by that panel's own copy of the path: one
  // small entry a job keeps FindJobPanel quick with thousands listed.
  std::unordered_map<std::string_view, JobPanel*> byTicket_;
  // The panel that holds each ticket file, so Listed is quick with thousands listed too.
  std::unordered_map<FileIdentity, JobPanel*, FileIdentity::Hash> byTicketFile_;
  // Panels listed without a hold on their ticket: Listed compares their paths.
  std::size_t unheldTickets_ = 0;
  // The tickets expected, in their normal form.
  std::set<std::string> expected_;
  // When the end's waits end; none until the end begins.
  std::optional<std::chrono::steady_clock::time_point> endDeadline_;
};

}  // namespace quillaven
