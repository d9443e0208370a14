// Replacing a file through a uniquely named new file in its folder.
#include "platform/posix/file_replacer_posix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <optional>
#include <random>

#include "interfaces/exception.h"

namespace quillaven {
namespace {

// As many links as the system itself follows in one path.
inline constexpr int kMaxLinks = 40;
inline constexpr int kNameAttempts = 100;
inline constexpr char kNameLetters[] =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

std::string FolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The file that path finally names once its links are followed (it may not exist yet); none when
// the links run in a circle or too deep.
std::optional<std::string> LinkTarget(std::string path) {
  for (int hop = 0; hop < kMaxLinks; ++hop) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    std::string target(PATH_MAX, '\0');
    const ssize_t length = readlink(path.c_str(), target.data(), target.size());
    if (length < 0 || static_cast<std::size_t>(length) >= target.size()) return std::nullopt;
    target.resize(static_cast<std::size_t>(length));
    path = target.front() == '/' ? target : FolderOf(path) + target;
  }
  return std::nullopt;
}

// A new, empty file beside target that nobody else can have made or linked: created exclusively,
// and never through a link. -1 when none can be made.
int CreateNewFile(const std::string& target, std::string& name) {
  const std::string folder = FolderOf(target);
  const std::string stem = folder + "." + target.substr(folder.size()) + ".";
  std::random_device seed;
  std::mt19937 random(seed());
  std::uniform_int_distribution<std::size_t> letter(0, sizeof kNameLetters - 2);
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    name = stem;
    for (int i = 0; i < 6; ++i) name += kNameLetters[letter(random)];
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// An existing file must be a plain file this process may write, as when it is written in place.
bool Writable(const std::string& target, const struct stat& old) {
  if (!S_ISREG(old.st_mode)) return false;
  const int fd = open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  close(fd);
  return true;
}

// The new file takes the old one's mode and owner; where the owner cannot be kept, it stays ours.
void KeepAttributes(int fd, const struct stat& old) {
  if (old.st_uid != geteuid() || old.st_gid != getegid()) (void)!fchown(fd, old.st_uid, old.st_gid);
  fchmod(fd, old.st_mode & 07777);
}

bool WriteAll(int fd, std::string_view text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t wrote = write(fd, text.data() + done, text.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    done += static_cast<std::size_t>(wrote);
  }
  return true;
}

// Makes the rename in folder last across a crash.
void SyncFolder(const std::string& folder) {
  const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

std::pair<std::string, std::string> PosixFileReplacer::Write(const std::string& path,
                                                             std::string_view text) const {
  const auto target = LinkTarget(path);
  if (!target) throw EFCreateError(path);
  struct stat old {};
  const bool exists = stat(target->c_str(), &old) == 0;
  if (exists && !Writable(*target, old)) throw EFCreateError(path);
  std::string name;
  const int fd = CreateNewFile(*target, name);
  if (fd < 0) throw EFCreateError(path);
  if (exists)
    KeepAttributes(fd, old);
  else if (newFileMode_)
    fchmod(fd, static_cast<mode_t>(*newFileMode_));
  const bool written = WriteAll(fd, text) && fsync(fd) == 0;
  if (close(fd) != 0 || !written) {
    unlink(name.c_str());
    throw EFCreateError(path);
  }
  return {name, *target};
}

void PosixFileReplacer::Replace(const std::string& path, const std::string& text) const {
  ReplaceAll({{path, text}});
}

// Each file is written and renamed in turn, so one that fails leaves those before it replaced and
// the rest as they were; the folders of those renamed are flushed all the same.
void PosixFileReplacer::ReplaceAll(
    const std::vector<std::pair<std::string, std::string_view>>& files) const {
  std::vector<std::string> folders;
  const auto syncFolders = [&folders] {
    for (const auto& folder : folders) SyncFolder(folder);
  };
  for (const auto& [path, text] : files) {
    std::pair<std::string, std::string> written;
    try {
      written = Write(path, text);
    } catch (...) {
      syncFolders();
      throw;
    }
    const auto& [name, target] = written;
    if (rename(name.c_str(), target.c_str()) != 0) {
      unlink(name.c_str());
      syncFolders();
      throw EFCreateError(path);
    }
    const std::string folder = FolderOf(target);
    if (std::find(folders.begin(), folders.end(), folder) == folders.end())
      folders.push_back(folder);
  }
  syncFolders();
}

}  // namespace quillaven
