// The program's end with presses that do not stop: one deadline for all of them, every job's
// fate in the run log, and every job's files free, so a new start can list them at once. The
// event loop here is a plain queue under a mutex, which ThreadSanitizer sees through.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "intake/job_list.h"
#include "job_list_fixture.h"
#include "jobs/job.h"
#include "logs/ulogs.h"
#include "recording_print_listener.h"

namespace quillaven {
namespace {

using Clock = std::chrono::steady_clock;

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
  // How many presses hang now.
  int Hanging() {
    std::lock_guard lock(mutex_);
    return hanging_;
  }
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

class EndOfRunTest : public testing::JobListFixture {
 protected:
  // A ticket in the jobs folder for three copies of a data file of its own on printer; its path.
  std::string TicketFor(const std::string& name, const std::string& printer) {
    const std::string data = folder_ / ("jobs/" + name);
    testing::WriteBytes(data, "data of " + name);
    testing::WriteBytes(
        data + ".job", "file=" + data + "\nname=" + name + "\nprinter=" + printer + "\ncopies=3\n");
    return data + ".job";
  }
  // Never freed, as every event loop: presses left running may post to them to the end.
  static HangingPrintService& Printing() {
    static HangingPrintService& printing = *new HangingPrintService;
    return printing;
  }
  static testing::ManualEventLoop& Loop() {
    static testing::ManualEventLoop& loop = *new testing::ManualEventLoop;
    return loop;
  }
  HangingPrintService& hanging_ = Printing();
  testing::ManualEventLoop& endLoop_ = Loop();
  PanelServices endServices_{{locks_, text_, &hanging_}, endLoop_};
};

TEST_F(EndOfRunTest, StuckPressesShareOneDeadlineAreLoggedAndFreeTheirJobsFiles) {
  const std::vector<std::string> stuck = {
      TicketFor("s1.prn", "stuck"), TicketFor("s2.prn", "stuck"), TicketFor("s3.prn", "stuck")};
  const std::string printed = TicketFor("p.prn", "cap");
  const std::string idle = TicketFor("idle.prn", "cap");
  auto jobs = std::make_unique<JobList>(endServices_);
  jobs->AddObserver(jobsView_);
  for (const auto& ticket : stuck) jobs->AddJob(ticket, JobOrigin::kHandOff);
  jobs->AddJob(printed, JobOrigin::kHandOff);
  jobs->AddJob(idle, JobOrigin::kHandOff);
  for (std::size_t i = 0; i < 4; ++i) (*jobs)[i].Print();
  ASSERT_TRUE(hanging_.WaitHanging(3));
  ASSERT_TRUE(endLoop_.RunUntil([&] { return !(*jobs)[3].Printing(); }));

  constexpr auto kWait = std::chrono::milliseconds(400);
  const auto start = Clock::now();
  jobs->EndPrinting(kWait);
  const auto took = Clock::now() - start;
  EXPECT_GE(took, kWait);
  EXPECT_LT(took, kWait + std::chrono::seconds(2)) << "one wait for all, not one each";

  for (const auto& ticket : stuck) {
    const std::string data = ticket.substr(0, ticket.size() - 4);
    EXPECT_TRUE(Has(Logged(), kPrintLeftRunning + data)) << data;
    EXPECT_TRUE(Has(Logged(), "Unlock file " + data)) << data;
    EXPECT_TRUE(Has(Logged(), "Unlock file " + ticket)) << data;
    // A new start reads the ticket and locks both files.
    Job again(ticket, {locks_, text_, &hanging_});
    EXPECT_NO_THROW(again.LockFiles());
    EXPECT_TRUE(again.DataFileHeld() && again.TicketFileHeld()) << data;
  }
  EXPECT_FALSE((*jobs)[0].Printing());
  EXPECT_TRUE((*jobs)[3].Hidden()) << "the press that ended did as it does";

  // The list goes without another wait; the files of the panels still listed are freed then.
  const auto gone = Clock::now();
  jobs.reset();
  EXPECT_LT(Clock::now() - gone, std::chrono::milliseconds(500));
  EXPECT_TRUE(Has(Logged(), "Unlock file " + idle));
  // What the left presses posted is dropped, their panels gone.
  while (endLoop_.RunOne()) {
  }
}

// The end's bound runs from its first call: a press that started after it (a last event of the
// window's, say) is not waited for once that deadline has passed, and is left running.
TEST_F(EndOfRunTest, ALaterEndWaitsNoLongerThanTheFirstOnesDeadline) {
  const std::string late = TicketFor("late.prn", "stuck");
  auto jobs = std::make_unique<JobList>(endServices_);
  jobs->AddObserver(jobsView_);
  jobs->AddJob(late, JobOrigin::kHandOff);
  constexpr auto kWait = std::chrono::seconds(1);
  const auto start = Clock::now();
  jobs->EndPrinting(kWait);  // nothing prints yet: nothing to wait for

  const int hangingBefore = hanging_.Hanging();
  (*jobs)[0].Print();
  ASSERT_TRUE(hanging_.WaitHanging(hangingBefore + 1)) << "the late press never started";
  std::this_thread::sleep_until(start + kWait);  // the first end's deadline passes
  const auto again = Clock::now();
  jobs->EndPrinting(kWait);
  EXPECT_LT(Clock::now() - again, kWait) << "the later end waited a bound of its own";
  const std::string data = late.substr(0, late.size() - 4);
  EXPECT_TRUE(Has(Logged(), kPrintLeftRunning + data));
  EXPECT_TRUE(Has(Logged(), "Unlock file " + data));
  EXPECT_FALSE((*jobs)[0].Printing());
  jobs.reset();
  while (endLoop_.RunOne()) {
  }
}

TEST_F(EndOfRunTest, AReadOfTheDataFileFailsOnceTheJobsFilesAreFreed) {
  const std::string ticket = TicketFor("r.prn", "cap");
  Job job(ticket, {locks_, text_, &hanging_});
  job.LockFiles();
  ASSERT_TRUE(job.UnlockFilesBy(Clock::now() + std::chrono::milliseconds(100)));
  EXPECT_FALSE(job.DataFileHeld());
  testing::Transcript sent;
  testing::FakeSpooler spooler(sent);
  testing::RecordingPrintListener listener;
  EXPECT_EQ(job.PrintRaw(spooler, listener), RawPrintResult::kFailed);
  EXPECT_EQ(listener.lines, std::vector<std::string>{"ERROR: RAW file not open."});
}

}  // namespace
}  // namespace quillaven
