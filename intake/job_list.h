// JobList: the listed jobs, one panel each in the order they were added, whichever front end
// shows them: AddJob, FindJobPanel, the start-up scan of the jobs folder, and Delete.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "intake/job_file_list.h"
#include "interfaces/print_service_bounds.h"
#include "jobs/job_panel.h"

namespace quillaven {

// Told on the window's thread as panels come, change and go: each listed panel tells it of its
// changes itself.
class JobListView : public JobPanelObserver {
 public:
  // panel was appended as the last of the list.
  virtual void JobAdded(JobPanel& panel) = 0;
  // panel leaves the list; it is destroyed once the event that removed it has been handled.
  virtual void JobRemoved(JobPanel& panel) = 0;
};

class JobList {
 public:
  // Its panels work through services, and watch their printers through one watch of the list's
  // own (services.printers is not used).
  JobList(const PanelServices& services, JobListView& view);
  // The panels go oldest first, each freeing its files.
  ~JobList();
  JobList(const JobList&) = delete;
  JobList& operator=(const JobList&) = delete;

  // Adds a panel for the ticket at ticketPath under JobListLock, logging "Add Job: " first.
  // Raises what logging or reading the ticket raises; no panel is added then.
  void AddJob(const std::string& ticketPath);
  // The newest panel made from exactly ticketPath (byte for byte), or none.
  JobPanel* FindJobPanel(const std::string& ticketPath) const;
  // Whether the ticket at ticketPath is listed already, however the path is spelt: a shown job
  // holds the file it leads to, or it leads to no file and a job was listed from it (one that has
  // printed and gone, say). A new file under a listed job's name is not listed: it is a new job.
  bool Listed(const std::string& ticketPath) const;
  // Re-reads list (the jobs folder) and adds a panel for each ticket in it that has none yet.
  // Raises EInOutError when the folder cannot be entered, or what AddJob raises.
  void ScanJobsDirectory(JobFileList& list);
  // Delete of panel: under JobListLock, frees and deletes the job's files, logged, and removes
  // the panel. Nothing while it prints.
  void BitBtn1Click(JobPanel& panel);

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
  void Unindex(const JobPanel& panel);

  PrinterWatch printers_;  // outlives every panel
  PanelServices services_;
  JobListView& view_;
  std::vector<std::unique_ptr<JobPanel>> panels_;
  // The panel listed last for each ticket path, keyed by that panel's own copy of the path: one
  // small entry a job keeps FindJobPanel quick with thousands listed.
  std::unordered_map<std::string_view, JobPanel*> byTicket_;
  // The panel that holds each ticket file, so Listed is quick with thousands listed too.
  std::unordered_map<FileIdentity, JobPanel*, FileIdentity::Hash> byTicketFile_;
  // Panels listed without a hold on their ticket: Listed compares their paths.
  std::size_t unheldTickets_ = 0;
  // When the end's waits end; none until the end begins.
  std::optional<std::chrono::steady_clock::time_point> endDeadline_;
};

}  // namespace quillaven
