// The program's paths on Windows: derived with "\" and "ambrel.exe", and taken in the ANSI code
// page by every file operation of the core, in folders and files whose names hold characters of
// that page that are not ASCII (the C++ library's file system reads narrow names otherwise).
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "app/run_log.h"
#include "app/settings.h"
#include "base/program_paths.h"
#include "fake_spooler.h"
#include "fake_spooler_status.h"
#include "intake/job_file_list.h"
#include "interfaces/directories.h"
#include "interfaces/file_system_path.h"
#include "jobs/job.h"
#include "jobs/print_press.h"
#include "log_registry.h"
#include "logs/strings_log.h"
#include "logs/ulogs.h"
#include "platform/win32/ansi_text_converter.h"
#include "platform/win32/executable_path_win32.h"
#include "platform/win32/file_appender_win32.h"
#include "platform/win32/file_locks_win32.h"
#include "test_folder.h"

namespace quillaven {
namespace {

using testing::TestFolder;

TEST(NativePathsTest, WindowsPathsEndInABackslashAndTheCompanionIsAnExe) {
  const ProgramPaths paths = DerivePaths("C:\\Spool\\x.exe");
  EXPECT_EQ(paths.ExePath, "C:\\Spool\\x.exe");
  EXPECT_EQ(paths.ExeDir, "C:\\Spool\\");
  EXPECT_EQ(paths.JobsDir, "C:\\Spool\\jobs\\");
  EXPECT_EQ(paths.XmlDir, "C:\\Spool\\xml\\");
  EXPECT_EQ(paths.TempDir, "C:\\Spool\\temp\\");
  EXPECT_EQ(paths.AmbrelPath, "C:\\Spool\\ambrel.exe");
  EXPECT_EQ(RunLogFolder(paths.ExeDir), "C:\\Spool\\log\\");
  EXPECT_EQ(SettingsFilePath(paths.ExeDir), "C:\\Spool\\quillaven.cfg");
}

TEST(NativePathsTest, TheRunningProgramsFolderIsItsModulesFolder) {
  const ProgramPaths paths = DerivePaths(ExecutablePath());
  EXPECT_EQ(paths.ExeDir, ExecutableFolder());
  ASSERT_FALSE(paths.ExeDir.empty());
  EXPECT_EQ(paths.ExeDir.back(), '\\');
  EXPECT_EQ(paths.JobsDir, paths.ExeDir + "jobs\\");
  EXPECT_EQ(paths.AmbrelPath, paths.ExeDir + "ambrel.exe");
}

// text in the ANSI code page; empty when the page cannot hold all of it.
std::string InAnsiCodePage(const std::wstring& text) {
  BOOL lossy = FALSE;
  const int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(),
                                       static_cast<int>(text.size()), nullptr, 0, nullptr, &lossy);
  std::string ansi(size, '\0');
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), static_cast<int>(text.size()),
                      ansi.data(), size, nullptr, &lossy);
  return lossy ? std::string() : ansi;
}

bool IsFolder(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool IsFile(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Writes bytes to a new file at path through the ANSI API; false when it cannot.
bool WriteAnsiFile(const std::string& path, const std::string& bytes) {
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok =
      WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
  return ok && written == bytes.size();
}

std::string ReadAnsiFile(const std::string& path) {
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "(cannot open " + path + ")";
  std::string bytes(4096, '\0');
  DWORD read = 0;
  ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
  CloseHandle(file);
  bytes.resize(read);
  return bytes;
}

// Names found for pattern through the ANSI API.
std::vector<std::string> FindAnsiNames(const std::string& pattern) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  const HANDLE search = FindFirstFileA(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do names.push_back(found.cFileName);
  while (FindNextFileA(search, &found));
  FindClose(search);
  return names;
}

// A program folder named "Café €" in the ANSI code page, with tickets named with accents and
// typographic quotes. The current folder is put back after each test.
class AnsiFolderTest : public testing::LogRegistryTest {
 protected:
  void SetUp() override {
    cafe_ = InAnsiCodePage(L"Caf\u00E9 \u20AC");
    resume_ = InAnsiCodePage(L"R\u00E9sum\u00E9 \u201Cfinal\u201D");
    if (cafe_.empty() || resume_.empty())
      GTEST_SKIP() << "the ANSI code page " << GetACP() << " lacks e-acute, euro or quotes";
    char current[MAX_PATH];
    ASSERT_GT(GetCurrentDirectoryA(MAX_PATH, current), 0u);
    current_ = current;
    exeDir_ = folder_.Path() + cafe_ + "\\";
    ASSERT_TRUE(CreateDirectoryA(exeDir_.c_str(), nullptr)) << exeDir_;
    SetLog(&log_);
  }
  void TearDown() override {
    SetCurrentDirectoryA(current_.c_str());
    LogRegistryTest::TearDown();
  }

  TestFolder folder_;
  Win32FileAppender appender_;
  std::string cafe_;
  std::string resume_;
  std::string current_;
  std::string exeDir_;
  StringList lines_;
  TStringsLog log_{{kLogChannel}, lines_};
};

TEST_F(AnsiFolderTest, TheNamesAreNotUtf8) {
  // Were they UTF-8, the folder would test nothing that other folders do not.
  EXPECT_EQ(cafe_.size(), 6u) << "code page " << GetACP();
  EXPECT_EQ(resume_.size(), 14u) << "code page " << GetACP();
}

TEST_F(AnsiFolderTest, PathsGoToTheFileSystemAndBackUnchanged) {
  const std::wstring wide = L"Caf\u00E9 \u20AC";
  EXPECT_EQ(FileSystemPath(cafe_).native(), wide);
  EXPECT_EQ(NarrowPath(std::filesystem::path(wide)), cafe_);
  EXPECT_EQ(NarrowPath(FileSystemPath(exeDir_ + resume_)), exeDir_ + resume_);
  EXPECT_EQ(FileSystemPath(""), std::filesystem::path());
  EXPECT_EQ(NarrowPath(std::filesystem::path()), "");
  // What the page lacks comes back as the system's 8-bit calls give it.
  EXPECT_EQ(NarrowPath(std::filesystem::path(L"\u4E2D.job")), "?.job");
}

TEST_F(AnsiFolderTest, TheRunLogIsCreatedInItsLogFolder) {
  ASSERT_NO_THROW(OpenRunLog(exeDir_, appender_));
  ToLog(kLogChannel, "first line");
  EXPECT_TRUE(IsFolder(exeDir_ + "log\\"));
  const auto names = FindAnsiNames(exeDir_ + "log\\*.log");
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(ReadAnsiFile(exeDir_ + "log\\" + names[0]), "Log file start\r\nfirst line\r\n");
}

TEST_F(AnsiFolderTest, FoldersAreFoundAndMade) {
  FileSystemDirectories directories;
  EXPECT_TRUE(directories.DirectoryExists(exeDir_));
  EXPECT_FALSE(directories.DirectoryExists(exeDir_ + "jobs\\"));
  EXPECT_TRUE(directories.CreateDir(exeDir_ + "jobs\\"));
  EXPECT_TRUE(IsFolder(exeDir_ + "jobs\\"));
  EXPECT_TRUE(directories.DirectoryExists(exeDir_ + "jobs\\"));
  EXPECT_FALSE(directories.CreateDir(exeDir_ + "jobs\\"));
}

TEST_F(AnsiFolderTest, TicketsAreListedAndTheirFilesDeleted) {
  const std::string jobs = exeDir_ + "jobs\\";
  ASSERT_TRUE(CreateDirectoryA(jobs.c_str(), nullptr));
  const struct {
    std::string name;
    std::string bytes;
  } files[] = {{resume_, "bytes of " + resume_},
               {resume_ + ".job", "file=" + resume_ + "\r\nname=Labels\r\nprinter=cap\r\n"},
               {"plain", "bytes of plain"},
               {"plain.job", "file=" + jobs + "plain\r\nname=Plain\r\nprinter=cap\r\n"}};
  for (const auto& file : files)
    ASSERT_TRUE(WriteAnsiFile(jobs + file.name, file.bytes)) << file.name;

  JobFileList list;
  ASSERT_NO_THROW(list.SetDirectory(jobs));
  list.SetMask("*.job");
  ASSERT_NO_THROW(list.Update());
  ASSERT_EQ(list.Count(), 2u);
  EXPECT_EQ(list[0], "plain.job");
  EXPECT_EQ(list[1], resume_ + ".job");

  // The bare names the scan hands on open from the jobs folder, which is now the current one.
  EXPECT_EQ(ReadAnsiFile(list[1]), files[1].bytes);

  // A job on the bare names: its files locked, then freed and deleted, each with its line.
  Win32FileLocks locks;
  AnsiTextConverter text;
  {
    Job job(list[1], {locks, text});
    job.LockFiles();
    job.DeleteFiles(true);
  }
  EXPECT_FALSE(IsFile(jobs + resume_ + ".job"));
  EXPECT_FALSE(IsFile(jobs + resume_));
  std::vector<std::string> logged;
  for (std::size_t i = 0; i < lines_.Count(); ++i) logged.push_back(lines_[i]);
  EXPECT_EQ(logged, (std::vector<std::string>{
                        "Lock file successfully: " + resume_,
                        "Lock file successfully: " + resume_ + ".job",
                        "Unlock file " + resume_,
                        "Unlock file " + resume_ + ".job",
                        "Delete file " + resume_ + ".job. Successfully.",
                        "Delete file " + resume_ + ". Successfully.",
                    }));

  // A job never locked, deleted as printing deletes: without a line.
  lines_.Clear();
  {
    Job job(jobs + "plain.job", {locks, text});
    job.DeleteFiles(false);
  }
  EXPECT_FALSE(IsFile(jobs + "plain.job"));
  EXPECT_FALSE(IsFile(jobs + "plain"));
  EXPECT_EQ(lines_.Count(), 0u);

  // A read-only data file is not deleted after printing, and says so in the run log.
  ASSERT_TRUE(WriteAnsiFile(jobs + "stays", "x"));
  ASSERT_TRUE(WriteAnsiFile(jobs + "stays.job", "file=" + jobs + "stays\r\nprinter=cap\r\n"));
  ASSERT_TRUE(SetFileAttributesA((jobs + "stays").c_str(), FILE_ATTRIBUTE_READONLY));
  {
    Job job(jobs + "stays.job", {locks, text});
    job.LockFiles();
    lines_.Clear();
    EXPECT_FALSE(job.DeleteFiles(false));
  }
  EXPECT_TRUE(IsFile(jobs + "stays"));
  std::vector<std::string> left;
  for (std::size_t i = 0; i < lines_.Count(); ++i) left.push_back(lines_[i]);
  EXPECT_EQ(left.back(), "Delete File " + jobs + "stays. Error.");
  SetFileAttributesA((jobs + "stays").c_str(), FILE_ATTRIBUTE_NORMAL);
}

// The press measures the job's data file for its progress: the bytes of every copy.
class ProgressListener : public PressListener {
 public:
  void Log(const std::string&) override {}
  void Progress(std::uint64_t, std::uint64_t total) override { totals.push_back(total); }
  void Sending(int, int) override {}
  void Following(int, int) override {}
  std::vector<std::uint64_t> totals;
};

TEST_F(AnsiFolderTest, AJobsDataFileIsReadLockedPrintedAndMeasured) {
  const std::string data = exeDir_ + resume_;
  const std::string bytes(70000, 'q');
  ASSERT_TRUE(WriteAnsiFile(data, bytes));
  ASSERT_TRUE(WriteAnsiFile(data + ".job", "file=" + data + "\nname=Labels\nprinter=cap\n"));
  testing::Transcript transcript;
  testing::FakeSpooler spooler{transcript};
  testing::FakeSpoolerStatus status;
  Win32FileLocks locks;
  AnsiTextConverter text;
  ProgressListener listener;
  StopFlag stop;
  {
    Job job(data + ".job", {locks, text});
    job.LockFiles();
    EXPECT_TRUE(job.DataFileHeld());
    EXPECT_TRUE(job.TicketFileHeld());
    PrintPress(job, 2, spooler, status, listener, stop, std::chrono::milliseconds(1)).Run();
  }
  EXPECT_EQ(spooler.documents, (std::vector<std::string>{bytes, bytes}));
  ASSERT_FALSE(listener.totals.empty());
  EXPECT_EQ(listener.totals.back(), 2 * bytes.size());
  std::error_code error;
  EXPECT_EQ(std::filesystem::file_size(FileSystemPath(data), error), bytes.size())
      << error.message();
}

}  // namespace
}  // namespace quillaven
