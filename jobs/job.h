// A listed print job: its ticket's values, the locks on its two files, their deletion, and its raw
// printing.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "base/string_list.h"
#include "interfaces/file_locks.h"
#include "interfaces/held_file.h"
#include "interfaces/print_service.h"
#include "interfaces/spooler.h"
#include "interfaces/text_converter.h"
#include "jobs/job_ticket.h"
#include "jobs/kept_jobs.h"
#include "jobs/print_raw.h"

namespace quillaven {

// The platform services a job works through; they outlive every job that uses them.
struct JobServices {
  FileLocks& files;
  const TextConverter& text;
  // Spoolers of their own for the threads that print in the background; job panels need it.
  const PrintService* printing = nullptr;
  // Where printed jobs go instead of being deleted, while it keeps any; none: they are deleted.
  KeptJobs* kept = nullptr;
};

class Job {
 public:
  // Reads the ticket at ticketPath once. Throws EFOpenError ("Cannot open file <ticketPath>")
  // when it cannot be loaded, also when a listed job holds it. Logs no lock yet; the ticket may
  // stay open from its reading, for LockFiles to keep.
  Job(const std::string& ticketPath, const JobServices& services);
  // Unlocks what is still held.
  ~Job();
  Job(const Job&) = delete;
  Job& operator=(const Job&) = delete;

  // Ticket value "file".
  const std::string& DataFileName() const { return ticket_.File(); }
  // Ticket value "printer", unconverted.
  const std::string& PrinterName() const { return ticket_.Printer(); }
  // The path the job was created from.
  const std::string& TicketFileName() const { return ticketFileName_; }
  // Ticket value "copies" as a number, 1 when missing or not a number.
  std::int32_t Copies() const { return ticket_.Copies(); }
  // Ticket value "copies" exactly as written, empty when missing.
  const std::string& CopiesText() const { return ticket_.CopiesText(); }
  // The name as shown and printed: "name" and three blanks, converted; empty when "name" is not
  // well-formed UTF-8.
  const std::string& ConvertedName() const { return convertedName_; }

  // Logs the "Job parameter:" line and one line each for file, name, printer and copies.
  void LogParameters() const;
  // Locks the data file, then the ticket, logging one line for each; a file that cannot be
  // locked stays free and the job stays usable. A file already held stays held.
  void LockFiles();
  // Frees each held file, logging one line for each; nothing for a file not held. Safe while a
  // press reads the data file on its thread: a read in progress ends first, and later ones fail.
  void UnlockFiles();
  // The same, waiting until deadline at most for a read in progress; false, with the files still
  // held, when it has not ended by then.
  bool UnlockFilesBy(std::chrono::steady_clock::time_point deadline);
  bool DataFileHeld() const { return dataFile_ != nullptr; }
  bool TicketFileHeld() const { return ticketFile_ != nullptr; }
  // The ticket the job holds or held, also once freed: a path that leads to another file is
  // another job. None when it was never held, or once the job deleted it.
  const std::optional<FileIdentity>& TicketIdentity() const { return ticketIdentity_; }
  // Frees the files, then deletes DataFileName() + ".job" and DataFileName(), each only while it
  // still leads to the file the job held there (any file, where it held none); logEach: one line
  // each, as Delete logs them, otherwise a line only for a file left. A ticket written again in
  // place since it was read is another job's: both files are left, each with its line. Without
  // logEach (printed with "Delete afte printing") and while services.kept keeps jobs, the two
  // files are moved there instead, by the same checks, one line each.
  void DeleteFiles(bool logEach);

  // Prints the data file once, as one raw document named ConvertedName() on PrinterName(),
  // through spooler, which belongs to the calling thread, telling listener of the bytes handed
  // over and stopping when it asks to. A failure is one line to listener. Once the files are
  // freed, reads of the data file fail.
  RawPrintResult PrintRaw(Spooler& spooler, RawPrintListener& listener);

 private:
  class SharedDataFile;
  void UnlockHeldFiles();
  // The held ticket no longer holds what was read from it.
  bool TicketRewritten();

  JobServices services_;
  std::unique_ptr<HeldFile> ticketReadHold_;  // the ticket's lock from its reading, until LockFiles
  std::string ticketText_;                    // the ticket as it was read
  JobTicket ticket_;
  std::string ticketFileName_;
  std::string convertedName_;
  std::mutex dataFileMutex_;  // a press's reads of the data file, and its freeing
  std::unique_ptr<HeldFile> dataFile_;
  std::unique_ptr<HeldFile> ticketFile_;
  // The files held, as they were when locked; kept once freed, for the deletion.
  std::optional<FileIdentity> dataIdentity_;
  std::optional<FileIdentity> ticketIdentity_;
};

}  // namespace quillaven
