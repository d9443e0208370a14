// Opening a scope's files for one pass of the installer, and the key that edits them.
#include "platform/posix/environment_store_posix.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/posix/environment_file.h"

namespace quillaven {
namespace {

inline constexpr char kUserFile[] = "environment.d/61-quillaven.conf";
inline constexpr char kAllUsersFile[] = "etc/environment.d/60-quillaven.conf";
inline constexpr char kAllUsersProfile[] = "etc/profile.d/quillaven.sh";
inline constexpr mode_t kUserFolderMode = 0700;
inline constexpr mode_t kSystemFolderMode = 0755;

struct Location {
  std::string path;
  AssignmentSyntax syntax;
  mode_t folderMode;
};

std::string FolderOf(const std::string& path) { return path.substr(0, path.rfind('/') + 1); }

bool IsFolder(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Creates path and any missing folder above it with mode; true when the folder is there after.
bool MakeFolders(const std::string& path, mode_t mode) {
  for (auto slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    const std::string level = path.substr(0, slash);
    if (mkdir(level.c_str(), mode) != 0 && errno != EEXIST) return false;
  }
  return IsFolder(path);
}

// Whether this process may replace the file in folder: the folder takes new entries and an
// existing file can be read, so its other lines are kept.
bool Changeable(const std::string& folder, const std::string& path) {
  if (faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) return false;
  return faccessat(AT_FDCWD, path.c_str(), F_OK, AT_EACCESS) != 0 ||
         faccessat(AT_FDCWD, path.c_str(), R_OK, AT_EACCESS) == 0;
}

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home && *home) return home;
  const passwd* user = getpwuid(getuid());
  return user && user->pw_dir ? user->pw_dir : std::string();
}

// Every file of the scope holds the five variables; a change goes to each of them in turn.
class FileKey : public EnvironmentKey {
 public:
  explicit FileKey(std::vector<EnvironmentFile> files) : files_(std::move(files)) {}

  bool DeleteValue(const std::string& name) override {
    bool deleted = false;
    for (auto& file : files_) deleted = file.Remove(name) || deleted;
    return deleted;
  }

  bool SetValue(const std::string& name, const std::string& value) override {
    if (!IsStorableValue(value)) return false;
    for (auto& file : files_)
      if (!file.Set(name, value)) return false;
    return true;
  }

 private:
  std::vector<EnvironmentFile> files_;
};

}  // namespace

std::string PosixEnvironmentStore::CurrentUserFile() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config && config[0] == '/') return std::string(config) + "/" + kUserFile;
  const std::string home = HomeFolder();
  return home.empty() ? std::string() : home + "/.config/" + kUserFile;
}

std::string PosixEnvironmentStore::AllUsersFile() const { return allUsersRoot_ + kAllUsersFile; }

std::string PosixEnvironmentStore::AllUsersProfile() const {
  return allUsersRoot_ + kAllUsersProfile;
}

// Folders that are missing (and not to be created) hold nothing to change and are left out; a
// folder this process may not change closes the whole scope to it.
std::unique_ptr<EnvironmentKey> PosixEnvironmentStore::Open(EnvironmentScope scope, bool create) {
  std::vector<Location> locations;
  if (scope == EnvironmentScope::CurrentUser)
    locations = {{CurrentUserFile(), AssignmentSyntax::kEnvironmentD, kUserFolderMode}};
  else
    locations = {{AllUsersFile(), AssignmentSyntax::kEnvironmentD, kSystemFolderMode},
                 {AllUsersProfile(), AssignmentSyntax::kShell, kSystemFolderMode}};
  std::vector<EnvironmentFile> files;
  for (const auto& location : locations) {
    if (location.path.empty() || location.path.front() != '/') return nullptr;
    const std::string folder = FolderOf(location.path);
    if (create && !MakeFolders(folder, location.folderMode)) return nullptr;
    if (!IsFolder(folder)) continue;
    if (!Changeable(folder, location.path)) return nullptr;
    files.emplace_back(location.path, location.syntax);
  }
  if (files.empty()) return nullptr;
  return std::make_unique<FileKey>(std::move(files));
}

}  // namespace quillaven
