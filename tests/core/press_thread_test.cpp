// The press thread: a press run off the window's thread, its notices brought to the window's
// thread in order through the event loop, its lines kept until taken, and its stops.
#include "jobs/press_thread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "fake_file_locks.h"
#include "fake_front_end.h"
#include "fake_text_converter.h"
#include "jobs/job.h"
#include "log_registry.h"
#include "scripted_print_service.h"
#include "test_folder.h"

namespace quillaven {
namespace {

using namespace std::chrono_literals;

class PressThreadTest : public testing::LogRegistryTest {
 protected:
  void SetUp() override {
    const std::string data = folder_ / "labels.prn";
    testing::WriteBytes(data, std::string(100000, 'q'));
    testing::WriteBytes(data + ".job", "file=" + data + "\nname=Labels\nprinter=cap\n");
    job_ = std::make_unique<Job>(data + ".job", services_);
    job_->LockFiles();
  }
  // Records each notice as an event, and whether any came off the test's thread.
  class Recording : public PressThreadListener {
   public:
    explicit Recording(PressThreadTest& test) : test_(test) {}
    void PressLinesReady() override { Record("lines"); }
    void PressProgressed(int percent) override { Record("progress " + std::to_string(percent)); }
    void PressSending(int copy, int copies) override {
      Record("sending " + std::to_string(copy) + "/" + std::to_string(copies));
    }
    void PressFollowing(int waiting, int handed) override {
      Record("following " + std::to_string(waiting) + "/" + std::to_string(handed));
    }
    void PressFinished() override { Record("finished"); }

   private:
    void Record(std::string event) {
      test_.offThread_ = test_.offThread_ || std::this_thread::get_id() != test_.testThread_;
      test_.events_.push_back(std::move(event));
    }
    PressThreadTest& test_;
  };
  bool Seen(const std::string& event) const {
    return std::find(events_.begin(), events_.end(), event) != events_.end();
  }
  std::ptrdiff_t Index(const std::string& event) const {
    return std::find(events_.begin(), events_.end(), event) - events_.begin();
  }

  testing::TestFolder folder_;
  testing::FakeFileLocks locks_;
  testing::Utf8TextConverter text_;
  JobServices services_{locks_, text_};
  testing::ScriptedPrintService service_;
  testing::ManualEventLoop loop_;
  std::unique_ptr<Job> job_;
  std::vector<std::string> events_;
  std::thread::id testThread_ = std::this_thread::get_id();
  bool offThread_ = false;
  Recording recording_{*this};
};

TEST_F(PressThreadTest, NoticesReachTheWindowsThreadInOrderAndTheFinishComesOnceAndLast) {
  PressThread press(*job_, 2, service_, loop_, recording_, 1ms);
  ASSERT_TRUE(loop_.RunUntil([&] { return Seen("finished"); })) << "the press never finished";
  EXPECT_TRUE(press.WaitEnded(PressThread::Clock::now() + 10s));
  while (loop_.RunOne()) {
  }
  EXPECT_FALSE(offThread_) << "a notice ran on the press's thread";
  EXPECT_EQ(std::count(events_.begin(), events_.end(), "finished"), 1);
  EXPECT_EQ(events_.back(), "finished");
  ASSERT_TRUE(Seen("sending 1/2") && Seen("sending 2/2")) << ::testing::PrintToString(events_);
  EXPECT_LT(Index("sending 1/2"), Index("sending 2/2"));
  EXPECT_TRUE(Seen("progress 100"));
  EXPECT_EQ(service_.Documents(), 2);
  EXPECT_TRUE(press.Report().AllCompleted());
  EXPECT_EQ(press.Error(), nullptr);
  press.TakeLines();
  EXPECT_TRUE(press.TakeLines().empty()) << "each line is taken once";
}

// Cancel while the copies are followed in the queue: the press ends, the copy is cancelled there.
TEST_F(PressThreadTest, StopWhileFollowingEndsThePressAndCancelsTheCopyInTheQueue) {
  service_.SetJobState(SpoolJobState::kWaiting);
  PressThread press(*job_, 1, service_, loop_, recording_, 1ms);
  ASSERT_TRUE(loop_.RunUntil([&] { return Seen("following 1/1"); }))
      << "the press never followed its copy: " << ::testing::PrintToString(events_);
  press.Stop();
  ASSERT_TRUE(loop_.RunUntil([&] { return Seen("finished"); })) << "the stopped press never ended";
  EXPECT_TRUE(press.Report().stopped);
  EXPECT_EQ(press.Report().completed, 0);
  EXPECT_EQ(service_.Cancels(), 1);
}

// The program ends: the press is left, its copies stay with the spooler, and notices still
// waiting in the loop are dropped once the press thread has gone.
TEST_F(PressThreadTest, LeavingEndsThePressAndItsWaitingNoticesAreDroppedWithIt) {
  service_.SetJobState(SpoolJobState::kWaiting);
  auto press = std::make_unique<PressThread>(*job_, 1, service_, loop_, recording_, 1ms);
  ASSERT_TRUE(loop_.RunUntil([&] { return Seen("following 1/1"); }));
  press->Leave();
  ASSERT_TRUE(press->WaitEnded(PressThread::Clock::now() + 10s)) << "the left press never ended";
  EXPECT_EQ(press->Report().left, 1);
  EXPECT_EQ(service_.Cancels(), 0);
  press->Join();
  press.reset();
  const std::size_t before = events_.size();
  while (loop_.RunOne()) {
  }
  EXPECT_EQ(events_.size(), before) << "a notice reached the window after the press had gone";
}

}  // namespace
}  // namespace quillaven
