// The printer watch: the watched printers asked about off the window's thread, each new or changed
// answer told on the window's thread, and one watch shared by the panels of one print service.
#include "jobs/printer_watch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "fake_front_end.h"
#include "scripted_print_service.h"

namespace quillaven {
namespace {

using namespace std::chrono_literals;
using Presence = PrinterStatus::Presence;

inline constexpr PrinterStatus kIdle{Presence::kPresent, true, PrinterStatus::State::kIdle};
inline constexpr PrinterStatus kStopped{Presence::kPresent, true, PrinterStatus::State::kStopped};

class PrinterWatchTest : public ::testing::Test {
 protected:
  // Runs the loop until the printer named name has been asked about rounds more times.
  bool RunRounds(const std::string& name, int rounds) {
    const int until = service_.Asked(name) + rounds;
    return loop_.RunUntil([&] { return service_.Asked(name) >= until; });
  }

  testing::ScriptedPrintService service_;
  testing::ManualEventLoop loop_;
  std::vector<std::string> told_;
  std::thread::id testThread_ = std::this_thread::get_id();
  bool offThread_ = false;
};

TEST_F(PrinterWatchTest, EachNewOrChangedAnswerIsToldOnceOnTheWindowsThread) {
  PrinterWatch watch(service_, loop_, 1ms);
  watch.Subscribe([&](const std::string& name) {
    offThread_ = offThread_ || std::this_thread::get_id() != testThread_;
    told_.push_back(name);
  });
  EXPECT_EQ(watch.Status("cap"), nullptr) << "nothing before the first answer";
  watch.Watch("cap");
  ASSERT_TRUE(loop_.RunUntil([&] { return watch.Status("cap") != nullptr; }))
      << "the printer was never asked about";
  EXPECT_EQ(*watch.Status("cap"), kIdle);
  ASSERT_TRUE(RunRounds("cap", 3));
  EXPECT_EQ(told_, std::vector<std::string>{"cap"}) << "the same answer again is not news";

  service_.SetPrinter("cap", kStopped);
  ASSERT_TRUE(loop_.RunUntil([&] { return told_.size() == 2; })) << "the change was never told";
  EXPECT_EQ(*watch.Status("cap"), kStopped);
  EXPECT_FALSE(offThread_) << "a subscriber was called on the poll thread";
}

// A printer watched twice is asked about until both have let it go, and then no more.
TEST_F(PrinterWatchTest, APrinterIsAskedAboutUntilTheLastWatcherLetsItGo) {
  PrinterWatch watch(service_, loop_, 1ms);
  watch.Watch("cap");
  watch.Watch("cap");
  ASSERT_TRUE(RunRounds("cap", 2));
  watch.Unwatch("cap");
  ASSERT_TRUE(RunRounds("cap", 2)) << "one watcher still wants answers";
  watch.Unwatch("cap");
  watch.Watch("other");  // the poll goes on for another printer meanwhile
  ASSERT_TRUE(RunRounds("other", 1));
  const int asked = service_.Asked("cap");
  ASSERT_TRUE(RunRounds("other", 5));
  EXPECT_EQ(service_.Asked("cap"), asked);
}

TEST_F(PrinterWatchTest, ThePanelsOfOneServiceShareOneWatchWhileAnyHoldsIt) {
  auto first = PrinterWatch::Shared(service_, loop_);
  auto second = PrinterWatch::Shared(service_, loop_);
  EXPECT_EQ(first, second);
  testing::ScriptedPrintService otherService;
  EXPECT_NE(PrinterWatch::Shared(otherService, loop_), first);
  const std::weak_ptr<PrinterWatch> old = first;
  first.reset();
  second.reset();
  EXPECT_TRUE(old.expired()) << "the watch goes with the last panel";
  EXPECT_NE(PrinterWatch::Shared(service_, loop_), nullptr);
}

}  // namespace
}  // namespace quillaven
