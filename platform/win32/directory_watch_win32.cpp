// Win32DirectoryWatch: names added, renamed in or written, names the ANSI code page cannot spell,
// lost events, and the folder's removal and return, told to the listener read by read.
#include "platform/win32/directory_watch_win32.h"

#include <algorithm>
#include <climits>

#include "interfaces/exception.h"

namespace quillaven {
namespace {

inline constexpr DWORD kFolderFilter =
    FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_SIZE;
inline constexpr DWORD kParentFilter = FILE_NOTIFY_CHANGE_DIR_NAME;
inline constexpr DWORD kBufferSize = 64 * 1024;
// What a wait for changes gives besides a count of bytes.
inline constexpr long kParentChanged = LONG_MAX;

// The 8-bit name (the ANSI code page) of a change record's name; false when the code page cannot
// spell it (the name then holds "?" for each character it lacks): no call of the program's can
// open the file by that name. A near character ("a" for "\u0101") would name another file, so
// none is taken.
bool NarrowName(const FILE_NOTIFY_INFORMATION& record, std::string& name) {
  const int length = static_cast<int>(record.FileNameLength / sizeof(WCHAR));
  // A UTF-8 code page spells every name, and takes neither the flag nor the question.
  const bool utf8 = GetACP() == CP_UTF8;
  const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
  BOOL usedDefault = FALSE;
  BOOL* const askUsedDefault = utf8 ? nullptr : &usedDefault;
  const int size =
      WideCharToMultiByte(CP_ACP, flags, record.FileName, length, nullptr, 0, nullptr, nullptr);
  name.assign(static_cast<std::size_t>(std::max(size, 0)), '\0');
  if (size > 0)
    WideCharToMultiByte(CP_ACP, flags, record.FileName, length, name.data(), size, nullptr,
                        askUsedDefault);
  // Read back, the name must be the one the system told.
  std::wstring back(static_cast<std::size_t>(length), L'\0');
  const int backLength =
      size > 0 ? MultiByteToWideChar(CP_ACP, 0, name.data(), size, back.data(), length) : 0;
  return !usedDefault && backLength == length &&
         back.compare(0, back.size(), record.FileName, static_cast<std::size_t>(length)) == 0;
}

// The names a read brought, in order, folders' own changes left out; those the ANSI code page
// cannot spell go to passedOver.
std::vector<std::string> Names(const std::vector<char>& buffer, long bytes,
                               std::vector<std::string>& passedOver) {
  std::vector<std::string> names;
  for (long at = 0; at < bytes;) {
    const auto& record = *reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(buffer.data() + at);
    if (record.Action == FILE_ACTION_ADDED || record.Action == FILE_ACTION_MODIFIED ||
        record.Action == FILE_ACTION_RENAMED_NEW_NAME) {
      std::string name;
      (NarrowName(record, name) ? names : passedOver).push_back(name);
    }
    if (record.NextEntryOffset == 0) break;
    at += static_cast<long>(record.NextEntryOffset);
  }
  return names;
}

bool IsFolder(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

Win32DirectoryWatch::~Win32DirectoryWatch() { Stop(); }

void Win32DirectoryWatch::Start(const std::string& folder, FolderWatchListener& listener) {
  Stop();
  folder_ = folder;
  while (folder_.size() > 3 && (folder_.back() == '\\' || folder_.back() == '/'))
    folder_.pop_back();
  const auto slash = folder_.find_last_of("\\/");
  parent_ = slash == std::string::npos ? "." : folder_.substr(0, slash + 1);
  name_ = slash == std::string::npos ? folder_ : folder_.substr(slash + 1);
  listener_ = &listener;
  stop_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  if (stop_ == nullptr)
    throw EInOutError(static_cast<int>(GetLastError()), "Cannot watch folder " + folder_);
  thread_ = std::thread([this] { Run(); });
}

void Win32DirectoryWatch::Stop() {
  if (!thread_.joinable()) return;
  SetEvent(stop_);
  thread_.join();
  CloseHandle(stop_);
  stop_ = nullptr;
}

bool Win32DirectoryWatch::WriterDone(const std::string& path) {
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    CloseHandle(file);
    return true;
  }
  const DWORD error = GetLastError();
  return error != ERROR_SHARING_VIOLATION && error != ERROR_LOCK_VIOLATION;
}

HANDLE Win32DirectoryWatch::OpenDirectory(const std::string& path) const {
  return CreateFileA(path.c_str(), FILE_LIST_DIRECTORY,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
}

// The folder is watched while it is there; once it is gone, its parent until it is back.
void Win32DirectoryWatch::Run() {
  bool first = true;
  for (;;) {
    const HANDLE folder = OpenDirectory(folder_);
    if (folder == INVALID_HANDLE_VALUE) {
      listener_->FolderRemoved();
      if (!AwaitFolder()) return;
      continue;
    }
    if (!first) listener_->FolderMadeAgain();
    first = false;
    const bool going = WatchFolder(folder);
    CloseHandle(folder);
    if (!going) return;
  }
}

// The parent is watched beside the folder: the folder's own read may not end when it is removed
// while it is held open (as the working folder is).
bool Win32DirectoryWatch::WatchFolder(HANDLE folder) {
  std::vector<char> buffer(kBufferSize), parentBuffer(kBufferSize);
  bool failedBefore = false;
  const HANDLE parent = OpenDirectory(parent_);
  OVERLAPPED parentRead{};
  parentRead.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  const auto readParent = [&] {
    ResetEvent(parentRead.hEvent);
    return parent != INVALID_HANDLE_VALUE && parentRead.hEvent != nullptr &&
           ReadDirectoryChangesW(parent, parentBuffer.data(),
                                 static_cast<DWORD>(parentBuffer.size()), FALSE, kParentFilter,
                                 nullptr, &parentRead, nullptr);
  };
  bool parentWatched = readParent();
  const auto finish = [&](bool going) {
    if (parentWatched) {
      CancelIo(parent);
      DWORD ignored = 0;
      GetOverlappedResult(parent, &parentRead, &ignored, TRUE);
    }
    if (parent != INVALID_HANDLE_VALUE) CloseHandle(parent);
    if (parentRead.hEvent != nullptr) CloseHandle(parentRead.hEvent);
    return going;
  };
  for (;;) {
    const long bytes =
        WaitChanges(folder, kFolderFilter, buffer, parentWatched ? parentRead.hEvent : nullptr);
    if (bytes < 0) return finish(false);
    if (bytes == kParentChanged) {
      DWORD ignored = 0;
      GetOverlappedResult(parent, &parentRead, &ignored, FALSE);
      if (!IsFolder(folder_)) return finish(true);
      parentWatched = readParent();
      continue;
    }
    if (bytes == 0 && !IsFolder(folder_)) return finish(true);
    if (bytes == 0) {
      // A read that keeps failing is tried again once a second, not at once.
      if (failedBefore && WaitForSingleObject(stop_, 1000) == WAIT_OBJECT_0) return finish(false);
      failedBefore = true;
      listener_->EventsLost();
      continue;
    }
    failedBefore = false;
    std::vector<std::string> passedOver;
    const std::vector<std::string> names = Names(buffer, bytes, passedOver);
    if (!names.empty()) listener_->FilesArrived(names);
    if (!passedOver.empty()) listener_->NamesPassedOver(passedOver);
  }
}

bool Win32DirectoryWatch::AwaitFolder() {
  std::vector<char> buffer(kBufferSize);
  for (;;) {
    if (IsFolder(folder_)) return true;
    const HANDLE parent = OpenDirectory(parent_);
    if (parent == INVALID_HANDLE_VALUE) {
      // Nothing to wait on: the parent is looked at again now and then until Stop.
      if (WaitForSingleObject(stop_, 1000) == WAIT_OBJECT_0) return false;
      continue;
    }
    if (IsFolder(folder_)) {
      CloseHandle(parent);
      return true;
    }
    const long bytes = WaitChanges(parent, kParentFilter, buffer, nullptr);
    CloseHandle(parent);
    if (bytes < 0) return false;
  }
}

long Win32DirectoryWatch::WaitChanges(HANDLE directory, DWORD filter, std::vector<char>& buffer,
                                      HANDLE also) {
  OVERLAPPED overlapped{};
  overlapped.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  if (overlapped.hEvent == nullptr)
    return WaitForSingleObject(stop_, 1000) == WAIT_OBJECT_0 ? -1 : 0;
  long result = 0;
  if (ReadDirectoryChangesW(directory, buffer.data(), static_cast<DWORD>(buffer.size()), FALSE,
                            filter, nullptr, &overlapped, nullptr)) {
    const HANDLE waits[] = {overlapped.hEvent, stop_, also};
    const DWORD woke = WaitForMultipleObjects(also != nullptr ? 3 : 2, waits, FALSE, INFINITE);
    DWORD bytes = 0;
    if (woke == WAIT_OBJECT_0) {
      result =
          GetOverlappedResult(directory, &overlapped, &bytes, FALSE) ? static_cast<long>(bytes) : 0;
    } else {
      CancelIo(directory);
      GetOverlappedResult(directory, &overlapped, &bytes, TRUE);
      result = woke == WAIT_OBJECT_0 + 2 ? kParentChanged : -1;
    }
  } else if (WaitForSingleObject(stop_, 0) == WAIT_OBJECT_0) {
    result = -1;
  }
  CloseHandle(overlapped.hEvent);
  return result;
}

}  // namespace quillaven
