// The instance guard against Wine's real named mutex: processes racing for it, holding it, and
// dying with it.
#include "platform/win32/instance_guard_win32.h"

#include <gtest/gtest.h>

#include "win32_test_support.h"

namespace quillaven {
namespace {

using namespace std::chrono_literals;
using testing::ChildProcess;
using testing::NamedEvent;
using testing::StartHelper;
using testing::WaitUntil;

inline constexpr int kDone = 0, kRefused = 1;

TEST(InstanceGuardTest, OfTwoProcessesRacingForTheMutexOneRunsAndTheOtherForwards) {
  NamedEvent gate("gate"), release("release");
  ChildProcess first = StartHelper("race-mutex", {gate.Name(), release.Name()});
  ChildProcess second = StartHelper("race-mutex", {gate.Name(), release.Name()});
  ASSERT_TRUE(first.Started() && second.Started());
  gate.Set();

  // The one that lost ends at once; the one that won holds the mutex until released.
  ASSERT_TRUE(WaitUntil([&] { return first.Wait(0ms) != -1 || second.Wait(0ms) != -1; }))
      << "neither racer ended";
  ChildProcess& loser = first.Wait(0ms) != -1 ? first : second;
  ChildProcess& winner = &loser == &first ? second : first;
  EXPECT_EQ(loser.Wait(), kRefused);
  EXPECT_EQ(winner.Wait(0ms), -1) << "the winner let go before it was released";
  Win32InstanceGuard later;
  EXPECT_FALSE(later.TryTake());

  // Once the winner lets go, the next start runs.
  release.Set();
  EXPECT_EQ(winner.Wait(), kDone);
  EXPECT_TRUE(later.TryTake());
}

TEST(InstanceGuardTest, AHolderThatDiesLetsTheNextStartRun) {
  NamedEvent ready("ready");
  ChildProcess holder = StartHelper("hold-mutex", {ready.Name()});
  ASSERT_TRUE(ready.WaitSet()) << "the holder never took the mutex";
  {
    Win32InstanceGuard forwarding;
    EXPECT_FALSE(forwarding.TryTake());
  }
  holder.Kill();
  Win32InstanceGuard next;
  EXPECT_TRUE(next.TryTake());
}

// A mutex its holder abandoned while this process had it open counts as not taken: that start
// forwards.
TEST(InstanceGuardTest, AnAbandonedMutexGivesTheForwardingPath) {
  NamedEvent ready("ready");
  ChildProcess holder = StartHelper("hold-mutex", {ready.Name()});
  ASSERT_TRUE(ready.WaitSet()) << "the holder never took the mutex";
  Win32InstanceGuard guard;
  EXPECT_FALSE(guard.TryTake());
  holder.Kill();
  EXPECT_FALSE(guard.TryTake());
}

TEST(InstanceGuardTest, ReleaseLetsAnotherProcessTakeIt) {
  Win32InstanceGuard guard;
  ASSERT_TRUE(guard.TryTake());
  NamedEvent ready("ready");
  {
    ChildProcess refused = StartHelper("hold-mutex", {ready.Name()});
    EXPECT_EQ(refused.Wait(), kRefused);
  }
  guard.Release();
  ChildProcess holder = StartHelper("hold-mutex", {ready.Name()});
  EXPECT_TRUE(ready.WaitSet()) << "the mutex was not free after Release";
}

}  // namespace
}  // namespace quillaven
