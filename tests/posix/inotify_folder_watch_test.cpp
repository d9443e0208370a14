// The jobs folder's watch against real folders: links made in it, files still being written
// through another name, and the folder coming back as a link to another folder.
#include "platform/posix/inotify_folder_watch.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "test_folder.h"

namespace quillaven {
namespace {

using testing::TestFolder;
using testing::WriteBytes;

inline constexpr auto kEventBound = std::chrono::seconds(10);

// What the watch told, in order: each name arrived, and "<removed>", "<made again>", "<lost>".
class RecordingListener : public FolderWatchListener {
 public:
  void FilesArrived(const std::vector<std::string>& names) override {
    for (const auto& name : names) Record(name);
  }
  void EventsLost() override { Record("<lost>"); }
  void FolderRemoved() override { Record("<removed>"); }
  void FolderMadeAgain() override { Record("<made again>"); }

  // Waits until what has been told holds what, times times over, within the bound; says what it
  // waited for when it gives up. Returns the position of that last telling, -1 when it never came.
  int WaitFor(const std::string& what, int times = 1) {
    std::unique_lock lock(mutex_);
    int at = -1;
    const bool came = told_.wait_for(lock, kEventBound, [&] {
      int seen = 0;
      for (std::size_t i = 0; i < events_.size(); ++i)
        if (events_[i] == what && ++seen == times) return at = static_cast<int>(i), true;
      return false;
    });
    if (!came)
      ADD_FAILURE() << "the watch never told " << what << " " << times << " times within 10 s";
    return at;
  }
  std::vector<std::string> Events() {
    std::lock_guard lock(mutex_);
    return events_;
  }

 private:
  void Record(const std::string& event) {
    std::lock_guard lock(mutex_);
    events_.push_back(event);
    told_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable told_;
  std::vector<std::string> events_;
};

int Count(const std::vector<std::string>& events, const std::string& what) {
  return static_cast<int>(std::count(events.begin(), events.end(), what));
}

class InotifyFolderWatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(jobs_);
    std::filesystem::create_directory(elsewhere_);
    watch_.Start(jobs_ + "/", listener_);
  }
  void TearDown() override { watch_.Stop(); }

  TestFolder folder_;
  const std::string jobs_ = folder_ / "jobs";
  const std::string elsewhere_ = folder_ / "elsewhere";
  RecordingListener listener_;
  InotifyFolderWatch watch_;
};

// Each is made whole at once, with no close of a writer in the folder to tell of it.
TEST_F(InotifyFolderWatchTest, WhatIsMadeWholeInTheFolderIsReportedAsItIsMade) {
  const struct {
    const char* name;
    std::function<int(const std::string& target, const std::string& path)> make;
  } cases[] = {
      {"s.prn.job", [](auto& target, auto& path) { return symlink(target.c_str(), path.c_str()); }},
      {"h.prn.job", [](auto& target, auto& path) { return link(target.c_str(), path.c_str()); }},
      {"f.prn.job", [](auto&, auto& path) { return mkfifo(path.c_str(), 0600); }},
  };
  const std::string target = elsewhere_ + "/s.ticket";
  WriteBytes(target, "file=x\n");
  for (const auto& c : cases) {
    ASSERT_EQ(c.make(target, jobs_ + "/" + c.name), 0) << c.name;
    EXPECT_GE(listener_.WaitFor(c.name), 0);
  }
}

// A file still held by its writer is told by its close, not by its making: one made after it
// comes first.
TEST_F(InotifyFolderWatchTest, ANewFileIsReportedOnceItsWriterClosesIt) {
  const int writer = open((jobs_ + "/w.prn.job").c_str(), O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(symlink("w.prn.job", (jobs_ + "/marker").c_str()), 0);
  ASSERT_GE(listener_.WaitFor("marker"), 0);
  EXPECT_FALSE(watch_.WriterDone(jobs_ + "/w.prn.job"));
  ASSERT_EQ(write(writer, "x", 1), 1);
  close(writer);
  const int closed = listener_.WaitFor("w.prn.job");
  EXPECT_GT(closed, listener_.WaitFor("marker"));
  EXPECT_TRUE(watch_.WriterDone(jobs_ + "/w.prn.job"));
}

// The lease is the target's: a link to a file still being written elsewhere is not done, and the
// close there, which no event of the folder tells, reports the link's name. A data file in
// another folder is reported by its own name in the same way.
TEST_F(InotifyFolderWatchTest, ALinkWhoseTargetIsStillBeingWrittenIsReportedOnceItIsClosed) {
  const struct {
    const char* name;
    bool hard;
  } cases[] = {{"s.prn.job", false}, {"h.prn.job", true}};
  for (const auto& c : cases) {
    const std::string target = elsewhere_ + "/" + c.name + ".ticket";
    const std::string path = jobs_ + "/" + c.name;
    const int writer = open(target.c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(c.hard ? link(target.c_str(), path.c_str()) : symlink(target.c_str(), path.c_str()),
              0);
    ASSERT_GE(listener_.WaitFor(c.name), 0);
    EXPECT_FALSE(watch_.WriterDone(path)) << c.name;
    ASSERT_EQ(write(writer, "file=x\n", 7), 7);
    const int before = Count(listener_.Events(), c.name);
    close(writer);
    EXPECT_GE(listener_.WaitFor(c.name, before + 1), 0) << c.name << " was not told again";
    EXPECT_TRUE(watch_.WriterDone(path)) << c.name;
  }

  const std::string data = elsewhere_ + "/d.prn";
  const int writer = open(data.c_str(), O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(writer, 0);
  EXPECT_FALSE(watch_.WriterDone(data));
  close(writer);
  EXPECT_GE(listener_.WaitFor("d.prn"), 0);
}

// Removed, made again as a link to another folder (watched there), the link removed, and a folder
// made again in its place.
TEST_F(InotifyFolderWatchTest, AFolderThatComesBackAsALinkIsWatchedAgain) {
  std::filesystem::remove_all(jobs_);
  ASSERT_GE(listener_.WaitFor("<removed>"), 0);
  ASSERT_EQ(symlink(elsewhere_.c_str(), jobs_.c_str()), 0);
  ASSERT_GE(listener_.WaitFor("<made again>"), 0);
  WriteBytes(elsewhere_ + "/a.prn.job", "file=x\n");
  EXPECT_GE(listener_.WaitFor("a.prn.job"), 0);

  ASSERT_EQ(unlink(jobs_.c_str()), 0);
  std::filesystem::create_directory(jobs_);
  ASSERT_GE(listener_.WaitFor("<made again>", 2), 0);
  WriteBytes(jobs_ + "/b.prn.job", "file=x\n");
  EXPECT_GE(listener_.WaitFor("b.prn.job"), 0);
  const auto events = listener_.Events();
  EXPECT_EQ(Count(events, "<removed>"), 2) << "the link's removal is the folder's";
  EXPECT_EQ(Count(events, "<made again>"), 2);
  WriteBytes(elsewhere_ + "/c.prn.job", "file=x\n");
  WriteBytes(jobs_ + "/d.prn.job", "file=x\n");
  listener_.WaitFor("d.prn.job");
  EXPECT_EQ(Count(listener_.Events(), "c.prn.job"), 0) << "the folder the link led to is left";
}

// A link to something that is not a folder does not count as the folder made again.
TEST_F(InotifyFolderWatchTest, ALinkToAFileInTheFoldersPlaceIsNoFolder) {
  std::filesystem::remove_all(jobs_);
  ASSERT_GE(listener_.WaitFor("<removed>"), 0);
  WriteBytes(elsewhere_ + "/file", "x");
  ASSERT_EQ(symlink((elsewhere_ + "/file").c_str(), jobs_.c_str()), 0);
  ASSERT_EQ(unlink(jobs_.c_str()), 0);
  std::filesystem::create_directory(jobs_);
  ASSERT_GE(listener_.WaitFor("<made again>"), 0);
  EXPECT_EQ(Count(listener_.Events(), "<made again>"), 1);
}

}  // namespace
}  // namespace quillaven
