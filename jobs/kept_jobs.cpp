// KeptJobs: printed jobs moved aside for a number of days, removed once older, listed again.
#include "jobs/kept_jobs.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "interfaces/exception.h"
#include "interfaces/file_system_path.h"
#include "jobs/job_ticket.h"
#include "logs/ulogs.h"

namespace quillaven {
namespace {

namespace fs = std::filesystem;

inline constexpr char kTicketSuffix[] = ".job";
inline constexpr char kMovedTo[] = ". Moved to ";
inline constexpr char kLeftForAnotherFile[] =
    ". Left: the name leads to another file than the job's.";

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

bool IsTicketName(std::string_view name) {
  constexpr std::string_view suffix = kTicketSuffix;
  return name.size() > suffix.size() &&
         EqualsIgnoringCase(name.substr(name.size() - suffix.size()), suffix);
}

bool Exists(const std::string& path) {
  std::error_code ignored;
  return fs::exists(FileSystemPath(path), ignored);
}

// A data file's name in folder that neither it nor its ticket has yet: the name itself, then
// "<stem>~2<extension>", "~3" and on.
std::string FreeDataPath(const std::string& folder, const std::string& data) {
  const fs::path name = FileSystemPath(data).filename();
  const std::string stem = NarrowPath(name.stem());
  const std::string extension = NarrowPath(name.extension());
  std::string candidate = folder + NarrowPath(name);
  for (int n = 2; Exists(candidate) || Exists(TicketFileNameOf(candidate)); ++n)
    candidate = folder + stem + "~" + std::to_string(n) + extension;
  return candidate;
}

// Writes text to a new file at path; false, with nothing left there, when it cannot.
bool WriteNewFile(const std::string& path, const std::string& text) {
  {
    std::ofstream out(FileSystemPath(path), std::ios::binary | std::ios::trunc);
    if (out && out.write(text.data(), static_cast<std::streamsize>(text.size())) && out.flush())
      return true;
  }
  std::error_code ignored;
  fs::remove(FileSystemPath(path), ignored);
  return false;
}

// Whether path still leads to held (any file, where none was held).
bool LeadsTo(FileLocks& files, const std::string& path, const std::optional<FileIdentity>& held) {
  if (!held) return true;
  const std::optional<FileIdentity> now = files.IdentityOf(path);
  return !now || *now == *held;
}

void LogMoved(const std::string& from, const std::string& to) {
  ToLog(kLogChannel, "Delete file " + from + kMovedTo + to + ".");
}

void LogFailed(const char* prefix, const std::string& path) {
  ToLog(kLogChannel, prefix + path + ". Error.");
}

// Moves from to to, a name nothing has. A data file on another volume than the kept jobs' folder
// (a ticket may name one anywhere) is copied and then removed; when it cannot be removed, the
// copy goes again and the file stays where it was.
bool MoveFile(const std::string& from, const std::string& to) {
  std::error_code error;
  fs::rename(FileSystemPath(from), FileSystemPath(to), error);
  if (!error) return true;
  if (!fs::copy_file(FileSystemPath(from), FileSystemPath(to), fs::copy_options::none, error))
    return false;
  if (fs::remove(FileSystemPath(from), error)) return true;
  fs::remove(FileSystemPath(to), error);
  return false;
}

bool RemoveFileLogged(const fs::path& path) {
  std::error_code error;
  const bool removed = fs::remove(path, error);
  ToLog(kLogChannel,
        "Delete file " + NarrowPath(path) + (removed ? ". Successfully." : ". Error."));
  return removed;
}

}  // namespace

std::string TicketWithValue(const std::string& text, const std::string& key,
                            const std::string& value) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::size_t lineEnd = end;
    if (lineEnd > start && text[lineEnd - 1] == '\r') --lineEnd;
    const std::size_t equals = text.find('=', start);
    if (equals < lineEnd &&
        EqualsIgnoringCase(std::string_view(text).substr(start, equals - start), key))
      return text.substr(0, equals + 1) + value + text.substr(lineEnd);
    start = end + 1;
  }
  const bool endsInLine = text.empty() || text.back() == '\n';
  return text + (endsInLine ? "" : "\n") + key + "=" + value + "\n";
}

void KeptJobs::RemoveOld() {
  std::error_code error;
  fs::directory_iterator it(FileSystemPath(folder_), error);
  if (error) return;
  const auto cutoff = fs::file_time_type::clock::now() - std::chrono::hours(24) * Days();
  // Each file with its ticket's age, or its own where it has no ticket.
  std::vector<fs::path> stay;
  for (const fs::directory_entry& entry : it) {
    std::error_code ignored;
    if (!entry.is_regular_file(ignored) || IsHiddenEntry(entry.path())) continue;
    const std::string name = NarrowPath(entry.path().filename());
    fs::path aged = entry.path();
    if (!IsTicketName(name)) {
      fs::path ticket = entry.path();
      ticket += kTicketSuffix;
      if (fs::is_regular_file(ticket, ignored)) aged = ticket;
    }
    const auto written = fs::last_write_time(aged, ignored);
    if (Days() > 0 && !ignored && written >= cutoff) {
      if (!IsTicketName(name)) stay.push_back(entry.path());
      continue;
    }
    RemoveFileLogged(entry.path());
  }
  for (const fs::path& data : stay) Learn(NarrowPath(data));
}

KeptFiles KeptJobs::Keep(const std::string& ticket, const std::optional<FileIdentity>& heldTicket,
                         const std::string& data, const std::optional<FileIdentity>& heldData,
                         const std::string& ticketText) {
  std::error_code ignored;
  fs::create_directory(FileSystemPath(folder_), ignored);
  const std::string keptData = FreeDataPath(folder_, data);
  const std::string keptTicket = TicketFileNameOf(keptData);
  if (!LeadsTo(files_, ticket, heldTicket)) {
    ToLog(kLogChannel, "Delete file " + ticket + kLeftForAnotherFile);
    if (!LeadsTo(files_, data, heldData))
      ToLog(kLogChannel, "Delete file " + data + kLeftForAnotherFile);
    return {};
  }
  // The ticket first: a run cut short here leaves a data file no ticket lists, never a job twice.
  if (!WriteNewFile(keptTicket, TicketWithValue(ticketText, "file", keptData)) ||
      !fs::remove(FileSystemPath(ticket), ignored)) {
    std::error_code cleanup;
    fs::remove(FileSystemPath(keptTicket), cleanup);
    LogFailed("Delete file ", ticket);
    LogFailed("Delete File ", data);
    return {};
  }
  LogMoved(ticket, keptTicket);
  if (!LeadsTo(files_, data, heldData)) {
    ToLog(kLogChannel, "Delete file " + data + kLeftForAnotherFile);
    return {true, false};
  }
  if (!MoveFile(data, keptData)) {
    LogFailed("Delete File ", data);
    return {true, false};
  }
  LogMoved(data, keptData);
  Learn(keptData);
  // A data file copied from another volume is another file: the job's own identity finds it too.
  if (heldData) {
    std::lock_guard lock(mutex_);
    byIdentity_[*heldData] = keptData;
  }
  return {true, true};
}

void KeptJobs::Learn(const std::string& keptData) {
  const std::optional<FileIdentity> identity = files_.IdentityOf(keptData);
  if (!identity) return;
  std::lock_guard lock(mutex_);
  byIdentity_[*identity] = keptData;
}

std::optional<std::string> KeptJobs::Find(const FileIdentity& identity) const {
  if (!Keeping()) return std::nullopt;
  std::lock_guard lock(mutex_);
  const auto found = byIdentity_.find(identity);
  if (found == byIdentity_.end()) return std::nullopt;
  return found->second;
}

std::string KeptJobs::ListAgain(const std::string& keptData, int copies,
                                const std::string& jobsDir) const {
  const std::string ticketText = files_.ReadSharedFile(TicketFileNameOf(keptData));
  const std::string data = FreeDataPath(jobsDir, keptData);
  const std::string ticket = TicketFileNameOf(data);
  std::error_code error;
  fs::copy_file(FileSystemPath(keptData), FileSystemPath(data), fs::copy_options::none, error);
  if (error) throw EFCreateError(data);
  const std::string text =
      TicketWithValue(TicketWithValue(ticketText, "file", data), "copies", std::to_string(copies));
  if (!WriteNewFile(ticket, text)) {
    fs::remove(FileSystemPath(data), error);
    throw EFCreateError(ticket);
  }
  return ticket;
}

}  // namespace quillaven
