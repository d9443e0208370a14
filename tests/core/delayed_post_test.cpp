// DelayedPost: work reaches the loop once its delay has passed, in due order, and never after the
// poster has gone.
#include "base/delayed_post.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "fake_front_end.h"

namespace quillaven {
namespace {

using namespace std::chrono_literals;
using testing::ManualEventLoop;

TEST(DelayedPostTest, WorkIsPostedOnceItsDelayHasPassedInDueOrder) {
  ManualEventLoop loop;
  DelayedPost delayed(loop);
  std::string order;
  const auto start = DelayedPost::Clock::now();
  delayed.PostAfter(120ms, [&] { order += "c"; });
  delayed.PostAfter(40ms, [&] { order += "a"; });
  delayed.PostAfter(40ms, [&] { order += "b"; });
  delayed.PostAfter(0ms, [&] { order += "0"; });
  ASSERT_TRUE(loop.RunUntil([&] { return order.size() == 4; }, 10s)) << "posted: " << order;
  EXPECT_EQ(order, "0abc");
  EXPECT_GE(DelayedPost::Clock::now() - start, 120ms);
}

TEST(DelayedPostTest, WorkNotYetDueIsDroppedByClearAndByTheEnd) {
  ManualEventLoop loop;
  bool ran = false;
  {
    DelayedPost delayed(loop);
    delayed.PostAfter(30ms, [&] { ran = true; });
    delayed.Clear();
    delayed.PostAfter(1h, [&] { ran = true; });
  }
  bool later = false;
  DelayedPost other(loop);
  other.PostAfter(60ms, [&] { later = true; });
  ASSERT_TRUE(loop.RunUntil([&] { return later; }, 10s)) << "waited for the later work";
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace quillaven
