// Job file locks against Wine's real share modes: refused to a second opener in another process
// and in this one, read through the held handle, and freed when the holder lets go or dies.
#include "platform/win32/file_locks_win32.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "interfaces/exception.h"
#include "test_folder.h"
#include "win32_test_support.h"

namespace quillaven {
namespace {

using testing::ChildProcess;
using testing::NamedEvent;
using testing::StartHelper;
using testing::TestFolder;
using testing::WriteBytes;

// Tests the locks from both sides: a file locked here is tried by a helper process and again by
// this one, and a file held by a helper is tried here. Short-lived helpers answer with their exit
// status, which these two values must match, while the holding helper signals an event and keeps
// the file until it is killed.
inline constexpr int kDone = 0, kRefused = 1;

class FileLocksTest : public ::testing::Test {
 protected:
  std::string File(const std::string& name, const std::string& bytes = "file=x\r\n") {
    const std::string path = folder_ / name;
    WriteBytes(path, bytes);
    return path;
  }
  static int InAnotherProcess(const std::string& role, const std::string& path) {
    ChildProcess helper = StartHelper(role, {path});
    // A helper that has ended holds no handle, so a lock it gained does not disturb the next step.
    return helper.Wait();
  }

  TestFolder folder_;
  Win32FileLocks locks_;
};

TEST_F(FileLocksTest, AHeldFileIsRefusedToEveryOtherOpenerAndFreedWithItsHolder) {
  const std::string path = File("a.prn");
  auto held = locks_.LockFile(path);
  ASSERT_TRUE(held);

  EXPECT_EQ(InAnotherProcess("lock-file", path), kRefused);
  EXPECT_EQ(InAnotherProcess("read-file", path), kRefused);
  // Share modes apply to each open handle and not to each process, so the same process is refused
  // too.
  EXPECT_FALSE(locks_.LockFile(path)) << "a second panel of this process got the file";
  EXPECT_THROW(locks_.ReadSharedFile(path), EFOpenError);
  EXPECT_FALSE(DeleteFileA(path.c_str())) << "a held file was deleted";

  held.reset();
  EXPECT_EQ(InAnotherProcess("lock-file", path), kDone);
  // Deleting works only once no handle that denies it is left open.
  EXPECT_TRUE(DeleteFileA(path.c_str()));
}

// The hold refuses a replacement: nothing can be renamed over a held file, which the path leads
// to all along; once it is free, the file renamed in under its name is another.
TEST_F(FileLocksTest, AHeldFileKeepsItsNameAndAFileRenamedInOnceItIsFreeIsAnother) {
  const std::string path = File("a.prn", "first");
  const std::string next = File("next.tmp", "second");
  auto held = locks_.LockFile(path);
  ASSERT_TRUE(held);
  ASSERT_TRUE(held->Identity());
  EXPECT_EQ(locks_.IdentityOf(path), held->Identity()) << "asked beside the hold";
  EXPECT_FALSE(MoveFileExA(next.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING))
      << "a held file was replaced";
  EXPECT_EQ(locks_.IdentityOf(path), held->Identity());
  const std::optional<FileIdentity> first = held->Identity();
  held.reset();
  ASSERT_TRUE(MoveFileExA(next.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING));
  ASSERT_TRUE(locks_.IdentityOf(path));
  EXPECT_NE(locks_.IdentityOf(path), first);
  EXPECT_FALSE(locks_.IdentityOf(folder_ / "missing"));
}

// The stamp is the size and last write time the hold began with; a file written again since is
// not as it was.
TEST_F(FileLocksTest, AHeldFileKeepsTheSizeAndLastWriteTimeItWasHeldWith) {
  const std::string path = File("a.prn", "12345");
  {
    HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    FILETIME written{0x12345670u, 0x01d9a000u};
    ASSERT_TRUE(SetFileTime(file, nullptr, nullptr, &written));
    CloseHandle(file);
  }
  auto held = locks_.LockFile(path);
  ASSERT_TRUE(held);
  ASSERT_TRUE(held->Stamp());
  EXPECT_EQ(held->Stamp()->size, 5u);
  EXPECT_EQ(held->Stamp()->modified, static_cast<std::int64_t>(0x01d9a00012345670ULL));
  const FileStamp first = *held->Stamp();
  held.reset();

  WriteBytes(path, "123456");
  held = locks_.LockFile(path);
  ASSERT_TRUE(held);
  ASSERT_TRUE(held->Stamp());
  EXPECT_NE(*held->Stamp(), first) << "written again, the file is not as it was";
  EXPECT_EQ(held->Stamp()->size, 6u);
}

TEST_F(FileLocksTest, AFileHeldByAnotherProcessIsRefusedHereUntilThatProcessEnds) {
  const std::string path = File("a.prn.job");
  NamedEvent ready("held");
  ChildProcess holder = StartHelper("hold-file", {path, ready.Name()});
  // Without this wait the lock below could be tried before the helper has the file, and succeed.
  ASSERT_TRUE(ready.WaitSet()) << "the other process never held the file";
  EXPECT_FALSE(locks_.LockFile(path));
  try {
    locks_.ReadSharedFile(path);
    FAIL() << "read a ticket another process holds";
  } catch (const EFOpenError& error) {
    EXPECT_EQ(error.Message(), "Cannot open file " + path);
  }
  // The holder gets no chance to let go by itself; Windows closes the handles of a process that
  // ends.
  holder.Kill();
  EXPECT_TRUE(locks_.LockFile(path));
}

// A producer still writing its ticket keeps it from being read; other readers do not.
TEST_F(FileLocksTest, ATicketOpenForWritingCannotBeReadButOneOpenForReadingCan) {
  const std::string path = File("b.prn.job", "name=x\r\n");
  // The writer shares both reading and writing, so the refusal comes from what ReadSharedFile
  // itself is willing to share.
  HANDLE writer = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  EXPECT_THROW(locks_.ReadSharedFile(path), EFOpenError);
  CloseHandle(writer);

  // This handle shares reading only, so the read below succeeds only if it asks for no write
  // access.
  HANDLE reader =
      CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  EXPECT_EQ(locks_.ReadSharedFile(path), "name=x\r\n");
  CloseHandle(reader);
}

TEST_F(FileLocksTest, TheHeldHandleReadsTheWholeFileFromItsStartEachTime) {
  std::string bytes(200000, '\0');
  // The i * 31 part repeats every 256 bytes, which would make all 65536-byte blocks alike; adding
  // i / 977 makes them differ, so a skipped or repeated block shows.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 31 + i / 977);
  auto held = locks_.LockFile(File("c.prn", bytes));
  ASSERT_TRUE(held);
  for (int pass = 0; pass < 2; ++pass) {
    // The first pass leaves the position at the end, so the second would read nothing without
    // this.
    ASSERT_TRUE(held->Rewind());
    std::string read;
    char block[65536];
    // Zero and negative results both end the loop; a failed read then shows as missing bytes in
    // the comparison.
    for (std::int64_t got; (got = held->Read(block, sizeof block)) > 0;)
      read.append(block, static_cast<std::size_t>(got));
    EXPECT_EQ(read, bytes) << "pass " << pass;
  }
}

TEST_F(FileLocksTest, WhatIsNoFileOnADiskIsRefused) {
  const std::string missing = folder_ / "missing.prn";
  const std::string folder = folder_.Path();
  // Windows opens NUL as a device whatever the folder, so a successful open alone does not prove
  // there is a file on a disk.
  for (const std::string& path : {missing, folder, std::string("CON"), std::string("NUL")}) {
    EXPECT_FALSE(locks_.LockFile(path)) << path;
    EXPECT_THROW(locks_.ReadSharedFile(path), EFOpenError) << path;
  }
}

}  // namespace
}  // namespace quillaven
