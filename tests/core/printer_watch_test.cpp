// The printer watch: the watched printers asked about off the window's thread, each new or changed
// answer told on the window's thread to those who watch that printer.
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
  // Records the names it is told, and whether it was told off the test's thread.
  class Recording : public PrinterWatchListener {
   public:
    void PrinterStateChanged(const std::string& name) override {
      offThread = offThread || std::this_thread::get_id() != testThread;
      told.push_back(name);
    }
    std::vector<std::string> told;
    std::thread::id testThread = std::this_thread::get_id();
    bool offThread = false;
  };
  Recording first_, second_;
};

TEST_F(PrinterWatchTest, EachNewOrChangedAnswerIsToldOnceOnTheWindowsThread) {
  PrinterWatch watch(service_, loop_, 1ms);
  EXPECT_EQ(watch.Status("cap"), nullptr) << "nothing before the first answer";
  watch.Watch("cap", first_);
  watch.Watch("other", second_);
  ASSERT_TRUE(loop_.RunUntil([&] { return watch.Status("cap") != nullptr; }))
      << "the printer was never asked about";
  EXPECT_EQ(*watch.Status("cap"), kIdle);
  ASSERT_TRUE(RunRounds("cap", 3));
  EXPECT_EQ(first_.told, std::vector<std::string>{"cap"}) << "the same answer again is not news";

  service_.SetPrinter("cap", kStopped);
  ASSERT_TRUE(loop_.RunUntil([&] { return first_.told.size() == 2; }))
      << "the change was never told";
  EXPECT_EQ(*watch.Status("cap"), kStopped);
  EXPECT_FALSE(first_.offThread) << "a listener was told on the poll thread";
  EXPECT_EQ(second_.told, std::vector<std::string>{"other"}) << "told of its own printer only";
  watch.Unwatch("cap", first_);
  watch.Unwatch("other", second_);
}

// A printer watched twice is asked about until both have let it go, and then no more.
TEST_F(PrinterWatchTest, APrinterIsAskedAboutUntilTheLastWatcherLetsItGo) {
  PrinterWatch watch(service_, loop_, 1ms);
  watch.Watch("cap", first_);
  watch.Watch("cap", second_);
  ASSERT_TRUE(RunRounds("cap", 2));
  watch.Unwatch("cap", first_);
  ASSERT_TRUE(RunRounds("cap", 2)) << "one watcher still wants answers";
  watch.Unwatch("cap", second_);
  watch.Watch("other", first_);  // the poll goes on for another printer meanwhile
  ASSERT_TRUE(RunRounds("other", 1));
  const int asked = service_.Asked("cap");
  ASSERT_TRUE(RunRounds("other", 5));
  EXPECT_EQ(service_.Asked("cap"), asked);
}

TEST_F(PrinterWatchTest, APrinterNobodyWatchesAnyMoreIsToldToNobody) {
  PrinterWatch watch(service_, loop_, 1ms);
  watch.Watch("cap", first_);
  ASSERT_TRUE(loop_.RunUntil([&] { return first_.told.size() == 1; }));
  watch.Unwatch("cap", first_);
  service_.SetPrinter("cap", kStopped);
  watch.Watch("other", second_);
  ASSERT_TRUE(RunRounds("other", 3));
  EXPECT_EQ(first_.told.size(), 1u) << "an unwatched printer's change is told to nobody";
}

}  // namespace
}  // namespace quillaven
