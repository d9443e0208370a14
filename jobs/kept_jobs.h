// KeptJobs: the "printed" folder beside the jobs folder, where "Delete afte printing" moves a
// printed job's two files while KeepPrinted gives days, their removal once older, and the listing
// of a kept job again as a new one.
#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "interfaces/file_identity.h"
#include "interfaces/file_locks.h"

namespace quillaven {

// The folder below the program's folder that holds the kept jobs.
inline constexpr char kPrintedFolderName[] = "printed";

// Which of a job's two files left the jobs folder for the kept jobs' folder.
struct KeptFiles {
  bool ticket = false;
  bool data = false;
};

// The folder and the days are set once at start-up (the days again from the Settings page); the
// rest is called from the window's thread.
class KeptJobs {
 public:
  // Asks files which file a path leads to; files outlives this.
  explicit KeptJobs(FileLocks& files) : files_(files) {}

  // The kept jobs' folder, ending in its separator.
  void SetFolder(std::string folder) { folder_ = std::move(folder); }
  const std::string& Folder() const { return folder_; }
  // How many days a kept job stays; 0 or less keeps nothing.
  void SetDays(int days) { days_ = days < 0 ? 0 : days; }
  int Days() const { return days_; }
  // Whether printed jobs are moved rather than deleted.
  bool Keeping() const { return Days() > 0 && !folder_.empty(); }

  // Start-up: removes every kept file older than Days() (all of them with 0; a job's age is that
  // of its ticket, written when it was kept), one run-log line each, then learns which files stay.
  // A folder that cannot be read is passed over: nothing is kept from it.
  void RemoveOld();

  // Moves a printed job's ticket and data file into the folder under names no kept file has,
  // the ticket's "file" value pointing at the moved data file: the ticket is written there from
  // ticketText, then its old path removed, then the data file moved. A path that no longer leads
  // to the file the job held (heldTicket, heldData; none: any file) is left, with its line. One
  // run-log line for each file, in the shape of the deletion's. Says which files were moved.
  KeptFiles Keep(const std::string& ticket, const std::optional<FileIdentity>& heldTicket,
                 const std::string& data, const std::optional<FileIdentity>& heldData,
                 const std::string& ticketText);

  // The kept data file that was the data file of identity when it was listed; none when it is
  // not kept (never, removed since, or nothing is kept).
  std::optional<std::string> Find(const FileIdentity& identity) const;

  // Copies the kept job of keptData into jobsDir (ending in its separator) under names no file
  // there has, its ticket's copies set to copies; returns the new ticket's path. Throws
  // EFOpenError (the kept ticket) when it cannot be read, EFCreateError (the new path) when a
  // copy cannot be written; nothing is left in jobsDir then.
  std::string ListAgain(const std::string& keptData, int copies, const std::string& jobsDir) const;

 private:
  void Learn(const std::string& keptData);

  FileLocks& files_;
  std::string folder_;
  std::atomic<int> days_ = 0;
  mutable std::mutex mutex_;
  std::unordered_map<FileIdentity, std::string, FileIdentity::Hash> byIdentity_;
};

// text with the first line whose key is key (letters in any case) given value instead, or a line
// key=value added at the end when none has it.
std::string TicketWithValue(const std::string& text, const std::string& key,
                            const std::string& value);

}  // namespace quillaven
