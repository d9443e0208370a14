// The program's end with presses that do not stop: one deadline for all of them, every job's
// fate in the run log, and every job's files free, so a new start can list them at once. The
// event loop here is a plain queue under a mutex, which ThreadSanitizer sees through.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "fake_file_locks.h"
#include "fake_front_end.h"
#include "fake_spooler.h"
#include "fake_text_converter.h"
#include "intake/job_list.h"
#include "jobs/job.h"
#include "log_registry.h"
#include "logs/ulogs.h"
#include "test_folder.h"

namespace quillaven {
namespace {

using Clock = std::chrono::steady_clock;
using testing::TestFolder;

// A print service whose job creation on the printers named "stuck" never returns, cut-off or
// not, as a call without a bound would hang; every other printer prints at once.
class HangingPrintService : public PrintService {
 public:
  class Spooler : public testing::InstantPrintService::Spooler {
   public:
    Spooler(testing::InstantPrintService& instant, HangingPrintService& service)
        : testing::InstantPrintService::Spooler(instant), service_(service) {}
    bool OpenPrinter(const std::string& name) override {
      stuck_ = name == "stuck";
      return true;
    }
    bool StartDocument(const std::string&) override {
      if (stuck_) service_.Hang();
      return true;
    }

   private:
    HangingPrintService& service_;
    bool stuck_ = false;
  };

  std::unique_ptr<quillaven::Spooler> NewSpooler() const override {
    auto& self = const_cast<HangingPrintService&>(*this);
    return std::make_unique<Spooler>(self.instant_, self);
  }
  std::unique_ptr<SpoolerStatus> NewStatus() const override { return instant_.NewStatus(); }
  // Waits until n presses hang.
  bool WaitHanging(int n) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(20), [&] { return hanging_ >= n; });
  }

 private:
  // For as long as the process runs: a press left running is never woken.
  void Hang() {
    std::unique_lock lock(mutex_);
    ++hanging_;
    changed_.notify_all();
    changed_.wait(lock, [] { return false; });
  }

  testing::InstantPrintService instant_;
  std::mutex mutex_;
  std::condition_variable changed_;
  int hanging_ = 0;
};

class EndOfRunTest : public testing::LogRegistryTest {
 protected:
  void SetUp() override {
    SetLog(&log_);
    std::filesystem::create_directories(folder_ / "jobs");
  }
  std::string Ticket(const std::string& name, const std::string& printer) {
    const std::string data = folder_ / ("jobs/" + name);
    testing::WriteBytes(data, "data of " + name);
    testing::WriteBytes(
        data + ".job", "file=" + data + "\nname=" + name + "\nprinter=" + printer + "\ncopies=3\n");
    return data + ".job";
  }
  bool Logged(const std::string& line) const {
    return std::find(transcript_.begin(), transcript_.end(), "LOG " + line) != transcript_.end();
  }

  TestFolder folder_;
  testing::Transcript transcript_;
  testing::TranscriptLog log_{transcript_};
  testing::FakeFileLocks locks_;
  testing::Utf8TextConverter text_;
  testing::Transcript spooled_;
  testing::FakeSpooler spooler_{spooled_};
  // Never freed, as every event loop: presses left running may post to them to the end.
  static HangingPrintService& Printing() {
    static HangingPrintService& printing = *new HangingPrintService;
    return printing;
  }
  static testing::ManualEventLoop& Loop() {
    static testing::ManualEventLoop& loop = *new testing::ManualEventLoop;
    return loop;
  }
  HangingPrintService& printing_ = Printing();
  testing::ManualEventLoop& loop_ = Loop();
  PanelServices services_{{locks_, text_, spooler_, &printing_}, loop_};
  testing::RecordingJobListView jobsView_;
};

TEST_F(EndOfRunTest, StuckPressesShareOneDeadlineAreLoggedAndFreeTheirJobsFiles) {
  const std::vector<std::string> stuck = {Ticket("s1.prn", "stuck"), Ticket("s2.prn", "stuck"),
                                          Ticket("s3.prn", "stuck")};
  const std::string printed = Ticket("p.prn", "cap");
  const std::string idle = Ticket("idle.prn", "cap");
  auto jobs = std::make_unique<JobList>(services_, jobsView_);
  for (const auto& ticket : stuck) jobs->AddJob(ticket);
  jobs->AddJob(printed);
  jobs->AddJob(idle);
  for (std::size_t i = 0; i < 4; ++i) (*jobs)[i].btnSendToPrinterClick();
  ASSERT_TRUE(printing_.WaitHanging(3));
  ASSERT_TRUE(loop_.RunUntil([&] { return !(*jobs)[3].Printing(); }));

  constexpr auto kWait = std::chrono::milliseconds(400);
  const auto start = Clock::now();
  jobs->EndPrinting(start + kWait);
  const auto took = Clock::now() - start;
  EXPECT_GE(took, kWait);
  EXPECT_LT(took, kWait + std::chrono::seconds(2)) << "one wait for all, not one each";

  for (const auto& ticket : stuck) {
    const std::string data = ticket.substr(0, ticket.size() - 4);
    EXPECT_TRUE(Logged(kPrintLeftRunning + data)) << data;
    EXPECT_TRUE(Logged("Unlock file " + data)) << data;
    EXPECT_TRUE(Logged("Unlock file " + ticket)) << data;
    // A new start reads the ticket and locks both files.
    Job again(ticket, {locks_, text_, spooler_, &printing_});
    EXPECT_NO_THROW(again.LockFiles());
    EXPECT_TRUE(again.DataFileHeld() && again.TicketFileHeld()) << data;
  }
  EXPECT_FALSE((*jobs)[0].Printing());
  EXPECT_TRUE((*jobs)[3].Hidden()) << "the press that ended did as it does";

  // The list goes without another wait; the files of the panels still listed are freed then.
  const auto gone = Clock::now();
  jobs.reset();
  EXPECT_LT(Clock::now() - gone, std::chrono::milliseconds(500));
  EXPECT_TRUE(Logged("Unlock file " + idle));
  // What the left presses posted is dropped, their panels gone.
  while (loop_.RunOne()) {
  }
}

// A print nobody follows: its lines go to the run log.
class RunLogListener : public RawPrintListener {
 public:
  void Log(const std::string& line) override { ToLog(kLogChannel, line); }
  void Handed(std::size_t) override {}
  bool StopRequested() override { return false; }
};

TEST_F(EndOfRunTest, AReadOfTheDataFileFailsOnceTheJobsFilesAreFreed) {
  const std::string ticket = Ticket("r.prn", "cap");
  Job job(ticket, {locks_, text_, spooler_, &printing_});
  job.LockFiles();
  ASSERT_TRUE(job.UnlockFilesBy(Clock::now() + std::chrono::milliseconds(100)));
  EXPECT_FALSE(job.DataFileHeld());
  testing::Transcript sent;
  testing::FakeSpooler spooler(sent);
  RunLogListener listener;
  EXPECT_EQ(job.PrintRaw(spooler, listener), RawPrintResult::kFailed);
  EXPECT_TRUE(Logged("ERROR: RAW file not open."));
}

}  // namespace
}  // namespace quillaven
