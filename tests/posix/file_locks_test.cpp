// Job file locks on Linux: who can open a held file, shared ticket reads, reading what is held.
#include "platform/posix/file_locks_posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "interfaces/exception.h"
#include "test_folder.h"

namespace quillaven {
namespace {

using testing::TestFolder;
using testing::WriteBytes;

// Whether another process can take a lock of the given kind on path without waiting.
bool OtherProcessCanLock(const std::string& path, int operation) {
  const pid_t child = fork();
  if (child == 0) {
    // The child opens the file itself, because a flock lock belongs to the open file description:
    // a descriptor inherited over fork would share the parent's lock and show no conflict.
    const int fd = open(path.c_str(), O_RDONLY);
    // _exit ends the child without running the test program's exit handlers or flushing its copied
    // buffers. A lock it took goes with it.
    _exit(fd >= 0 && flock(fd, operation | LOCK_NB) == 0 ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // A child that was killed counts as unable to lock.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string ReadAll(HeldFile& file) {
  std::string bytes;
  // Small on purpose, so that a file takes several reads: 16 bytes arrive as 7, 7 and 2.
  char block[7];
  std::int64_t got;
  while ((got = file.Read(block, sizeof block)) > 0) bytes.append(block, got);
  // Zero is the end of the file; a negative result would be a read error.
  EXPECT_EQ(got, 0);
  return bytes;
}

TEST(FileLocksTest, AHeldFileIsLockedAgainstEveryOtherOpenerUntilReleased) {
  TestFolder folder;
  const std::string path = folder / "a.prn";
  WriteBytes(path, "data");
  PosixFileLocks locks;
  auto held = locks.LockFile(path);
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(locks.LockFile(path), nullptr) << "a second holder in this process";
  EXPECT_FALSE(OtherProcessCanLock(path, LOCK_EX));
  // Even a shared lock is refused, so the holder's lock is an exclusive one.
  EXPECT_FALSE(OtherProcessCanLock(path, LOCK_SH));
  // Destroying the held file is what releases the lock.
  held.reset();
  EXPECT_TRUE(OtherProcessCanLock(path, LOCK_EX));
  EXPECT_NE(locks.LockFile(path), nullptr);
}

// flock does not stop a rename over a held file: the path then leads to another file than the one
// held, which the identities tell apart; a link leads to its target.
TEST(FileLocksTest, AFileRenamedOverAHeldOneIsAnotherFile) {
  TestFolder folder;
  const std::string path = folder / "a.prn";
  WriteBytes(path, "first");
  PosixFileLocks locks;
  auto held = locks.LockFile(path);
  ASSERT_NE(held, nullptr);
  ASSERT_TRUE(held->Identity());
  EXPECT_EQ(locks.IdentityOf(path), held->Identity());
  ASSERT_EQ(symlink(path.c_str(), (folder / "link").c_str()), 0);
  EXPECT_EQ(locks.IdentityOf(folder / "link"), held->Identity());

  WriteBytes(folder / "next.tmp", "second");
  ASSERT_EQ(rename((folder / "next.tmp").c_str(), path.c_str()), 0);
  ASSERT_TRUE(locks.IdentityOf(path));
  EXPECT_NE(locks.IdentityOf(path), held->Identity());
  EXPECT_EQ(ReadAll(*held), "first") << "the held file is still the one read";
  EXPECT_FALSE(locks.IdentityOf(folder / "missing"));
}

// The stamp is the file's size and modification time when it was locked: a later write changes
// the file, not the stamp of the hold; the same file held again has the stamp it has now.
TEST(FileLocksTest, AHeldFileKeepsTheSizeAndModificationTimeItWasLockedWith) {
  TestFolder folder;
  const std::string path = folder / "a.prn";
  WriteBytes(path, "12345");
  const struct timespec times[2] = {{1700000000, 123456789}, {1700000000, 123456789}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  PosixFileLocks locks;
  auto held = locks.LockFile(path);
  ASSERT_NE(held, nullptr);
  ASSERT_TRUE(held->Stamp());
  EXPECT_EQ(held->Stamp()->size, 5u);
  EXPECT_EQ(held->Stamp()->modified, 1700000000123456789LL);
  const FileStamp first = *held->Stamp();
  held.reset();

  WriteBytes(path, "123456");
  held = locks.LockFile(path);
  ASSERT_NE(held, nullptr);
  ASSERT_TRUE(held->Stamp());
  EXPECT_NE(*held->Stamp(), first) << "written again, the file is not as it was";
  EXPECT_EQ(held->Stamp()->size, 6u);
}

TEST(FileLocksTest, OnlyExistingRegularFilesCanBeHeld) {
  TestFolder folder;
  // Opening a FIFO for reading normally waits for a writer, so an implementation that opened it
  // that way would hang here.
  ASSERT_EQ(mkfifo((folder / "fifo").c_str(), 0600), 0);
  ASSERT_EQ(mkdir((folder / "dir").c_str(), 0700), 0);
  PosixFileLocks locks;
  for (const std::string& path : {folder / "missing", folder / "fifo", folder / "dir",
                                  std::string(), std::string("/dev/null")}) {
    EXPECT_EQ(locks.LockFile(path), nullptr) << path;
    EXPECT_THROW(locks.ReadSharedFile(path), EFOpenError) << path;
  }
}

TEST(FileLocksTest, TheHolderReadsThroughItsDescriptorFromAnyPosition) {
  TestFolder folder;
  const std::string path = folder / "a.prn";
  // The length is given because the text holds a NUL byte, which reading must pass through like
  // the CR LF.
  WriteBytes(path, std::string("line 1\r\nline\0 2\n", 16));
  // The lock object is a temporary and gone after this line; the held file has to work without it.
  auto held = PosixFileLocks().LockFile(path);
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(ReadAll(*held), std::string("line 1\r\nline\0 2\n", 16));
  EXPECT_EQ(ReadAll(*held), "") << "at the end until rewound";
  ASSERT_TRUE(held->Rewind());
  EXPECT_EQ(ReadAll(*held), std::string("line 1\r\nline\0 2\n", 16));
}

// Reading to the end takes the whole rest of the file, whatever became of it after the lock: one
// read serves a file of the size it had then, and the reads go on while more is there.
TEST(FileLocksTest, ReadingToTheEndTakesTheRestOfTheFileAsItIsNow) {
  struct Case {
    const char* what;
    std::string locked;     // the file when it is locked
    std::string afterLock;  // the file when it is read (empty: as locked)
    std::size_t readFirst;  // bytes read before, block by block
  };
  const std::string big(200000, 'b');
  const Case cases[] = {
      {"an empty file", "", "", 0},
      {"a ticket", "file=a.prn\nname=A\n", "", 0},
      {"larger than one block", big, "", 0},
      {"grown since the lock", "file=a.prn\n", "file=a.prn\nname=Grown\n", 0},
      {"grown by more than a block", "x", "x" + big, 0},
      {"cut short since the lock", "file=a.prn\nname=A\n", "file=a", 0},
      {"read in part before", "file=a.prn\nname=A\n", "", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestFolder folder;
    const std::string path = folder / "a.prn.job";
    WriteBytes(path, c.locked);
    auto held = PosixFileLocks().LockFile(path);
    ASSERT_NE(held, nullptr);
    const std::string now = c.afterLock.empty() ? c.locked : c.afterLock;
    if (!c.afterLock.empty()) WriteBytes(path, now);
    std::string text = "kept:";
    char first[16];
    ASSERT_EQ(held->Read(first, c.readFirst), static_cast<std::int64_t>(c.readFirst));
    ASSERT_TRUE(held->ReadToEnd(text));
    EXPECT_EQ(text, "kept:" + now.substr(c.readFirst));
    EXPECT_EQ(ReadAll(*held), "") << "the read position is at the end";
  }
}

TEST(FileLocksTest, HeldDescriptorsAreNotInheritedByPrograms) {
  TestFolder folder;
  const std::string path = folder / "a.prn";
  WriteBytes(path, "x");
  auto held = PosixFileLocks().LockFile(path);
  ASSERT_NE(held, nullptr);
  int found = 0;
  // Looks through this process's own descriptors for the one that leads to the file, as the held
  // file does not hand out its number here.
  DIR* fds = opendir("/proc/self/fd");
  while (dirent* entry = readdir(fds)) {
    char target[4096];
    const std::string link = std::string("/proc/self/fd/") + entry->d_name;
    const ssize_t n = readlink(link.c_str(), target, sizeof target);
    // The entries . and .. are no links, so readlink fails and they are skipped before stoi could
    // throw on them. readlink adds no closing NUL, hence the length n.
    if (n <= 0 || std::string(target, n) != path) continue;
    ++found;
    EXPECT_NE(fcntl(std::stoi(entry->d_name), F_GETFD) & FD_CLOEXEC, 0);
  }
  closedir(fds);
  // Guards against a loop that matched nothing and so checked nothing, and against a second
  // descriptor left open.
  EXPECT_EQ(found, 1);
}

TEST(FileLocksTest, ATicketIsReadUnderASharedLock) {
  TestFolder folder;
  const std::string path = folder / "a.prn.job";
  WriteBytes(path, std::string("name=a\0rest", 11));
  PosixFileLocks locks;
  EXPECT_EQ(locks.ReadSharedFile(path), std::string("name=a\0rest", 11));
  // Other readers that share do not stop it.
  const int reader = open(path.c_str(), O_RDONLY);
  // This lock is held by a separate open of the file, so it would conflict with an exclusive lock
  // taken for reading.
  ASSERT_EQ(flock(reader, LOCK_SH | LOCK_NB), 0);
  EXPECT_EQ(locks.ReadSharedFile(path).size(), 11u);
  close(reader);
  // A holder does, like a missing file.
  auto held = locks.LockFile(path);
  try {
    locks.ReadSharedFile(path);
    ADD_FAILURE() << "read a held ticket";
  } catch (const EFOpenError& error) {
    EXPECT_EQ(error.Message(), "Cannot open file " + path);
  }
}

}  // namespace
}  // namespace quillaven
