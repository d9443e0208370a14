// Many jobs listed at once on the POSIX locks: each holds two files open, which the usual limit
// on open files would not allow.
#include "platform/posix/open_file_limit.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "fake_spooler.h"
#include "interfaces/exception.h"
#include "jobs/job.h"
#include "log_registry.h"
#include "platform/posix/file_locks_posix.h"
#include "platform/posix/iconv_text_converter.h"
#include "test_folder.h"

namespace quillaven {
namespace {

using testing::TestFolder;
using testing::Transcript;
using testing::WriteBytes;

// Lowers the soft limit on open files for the life of the object, then restores it.
class OpenFileLimit {
 public:
  explicit OpenFileLimit(rlim_t soft) {
    getrlimit(RLIMIT_NOFILE, &saved_);
    rlimit lowered = saved_;
    lowered.rlim_cur = soft;
    setrlimit(RLIMIT_NOFILE, &lowered);
  }
  ~OpenFileLimit() { setrlimit(RLIMIT_NOFILE, &saved_); }
  static rlimit Current() {
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    return limit;
  }

 private:
  rlimit saved_{};
};

class ManyJobsTest : public testing::LogRegistryTest {
 protected:
  static constexpr int kJobs = 2000;

  // Lists kJobs jobs and counts those whose two files are both held. Once no file can be
  // opened any more, tickets cannot be loaded either and listing stops.
  int ListAndCountHeld() {
    std::vector<std::unique_ptr<Job>> jobs;
    int held = 0;
    try {
      for (int i = 0; i < kJobs; ++i) {
        const std::string data = folder_ / (std::to_string(i) + ".prn");
        jobs.push_back(std::make_unique<Job>(TicketFileNameOf(data), services_));
        jobs.back()->LockFiles();
        held += jobs.back()->DataFileHeld() && jobs.back()->TicketFileHeld();
      }
    } catch (const EFOpenError&) {
    }
    return held;
  }

  void SetUp() override {
    SetLog(&log_);
    for (int i = 0; i < kJobs; ++i) {
      const std::string data = folder_ / (std::to_string(i) + ".prn");
      WriteBytes(data, data);
      WriteBytes(TicketFileNameOf(data), "file=" + data + "\nname=Report\nprinter=cap\n");
    }
  }

  TestFolder folder_;
  Transcript logged_;
  testing::TranscriptLog log_{logged_};
  PosixFileLocks locks_;
  IconvTextConverter text_{"UTF-8"};
  JobServices services_{locks_, text_};
};

TEST_F(ManyJobsTest, TwoThousandJobsAreHeldOnceTheLimitIsRaised) {
  const OpenFileLimit usual(1024);
  if (OpenFileLimit::Current().rlim_max < 2 * kJobs + 64)
    GTEST_SKIP() << "the hard limit on open files is below " << 2 * kJobs + 64;
  ASSERT_TRUE(RaiseOpenFileLimit());
  EXPECT_EQ(OpenFileLimit::Current().rlim_cur, OpenFileLimit::Current().rlim_max);
  EXPECT_EQ(ListAndCountHeld(), kJobs);
}

TEST_F(ManyJobsTest, TheUsualLimitWouldLeaveMostJobsUnheld) {
#ifdef __SANITIZE_ADDRESS__
  // The sanitizers' own checks need a spare descriptor, and this test uses up every one.
  GTEST_SKIP() << "runs out of file descriptors on purpose";
#endif
  const OpenFileLimit usual(1024);
  EXPECT_LT(ListAndCountHeld(), 520);
}

// The size of this process's descriptor table, as the kernel reports it.
std::size_t DescriptorTableSize() {
  std::ifstream status("/proc/self/status");
  std::string word;
  while (status >> word)
    if (word == "FDSize:") {
      std::size_t size = 0;
      status >> size;
      return size;
    }
  return 0;
}

std::size_t OpenDescriptors() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
    ++count;
  return count;
}

// The table grows once, to what was asked or as far as the soft limit lets it, and what it
// opened to grow it is closed again.
TEST(ReserveDescriptorsTest, TheTableHoldsWhatWasAskedWithinTheLimitAndNothingStaysOpen) {
  const OpenFileLimit usual(1024);
  const std::size_t open = OpenDescriptors();
  ReserveDescriptors(100);
  EXPECT_GE(DescriptorTableSize(), 164u) << "100 asked for, beside the program's own 64";
  // A table never shrinks: one that earlier tests grew past the limit stays as it is.
  const std::size_t before = DescriptorTableSize();
  ReserveDescriptors(1000000);
  EXPECT_EQ(DescriptorTableSize(), std::max<std::size_t>(before, 1024))
      << "the soft limit bounds the table";
  ReserveDescriptors(0);
  EXPECT_EQ(OpenDescriptors(), open);

  if (OpenFileLimit::Current().rlim_max < 20000)
    GTEST_SKIP() << "the hard limit on open files is below 20000";
  ASSERT_TRUE(RaiseOpenFileLimit());
  ReserveDescriptors(18000);
  EXPECT_GE(DescriptorTableSize(), 18064u);
  EXPECT_EQ(OpenDescriptors(), open);
}

TEST(FolderEntryCountTest, CountsFilesAndFoldersAndIsZeroForNoFolder) {
  const TestFolder folder;
  WriteBytes(folder / "a.prn", "a");
  WriteBytes(folder / "a.prn.job", "file=a.prn");
  WriteBytes(folder / ".hidden", "");
  ASSERT_EQ(mkdir((folder / "sub").c_str(), 0700), 0);
  EXPECT_EQ(FolderEntryCount(folder.Path()), 4u);
  EXPECT_EQ(FolderEntryCount(folder / "sub"), 0u);
  EXPECT_EQ(FolderEntryCount(folder / "missing"), 0u);
}

}  // namespace
}  // namespace quillaven
