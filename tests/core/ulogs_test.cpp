// The registry's order, names and channel filtering.
#include "logs/ulogs.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "log_registry.h"
#include "logs/strings_log.h"

namespace quillaven {
namespace {

using Registry = testing::LogRegistryTest;

// Sends messages through the shared sink registry and looks at which sinks hear them, in what
// order, and at which position they stand. SetLog and SetNamedLog append a sink and return its
// index, ReSetNamedLog removes one by name and returns the index it had, and ToLog offers a
// message to the sinks in turn. Sinks are registered by pointer, so they stay owned by the test.
// Two special sinks throw or register another sink in the middle of a broadcast.
class ThrowingLog : public TLog {
 public:
  ThrowingLog() : TLog({kLogChannel}) {}

 protected:
  void InternalToLog(std::uint8_t, const std::string&) override {
    throw std::runtime_error("sink failed");
  }
};

TEST_F(Registry, BroadcastsInRegistrationOrderToListeningSinksOnly) {
  StringList seen;
  // The three sinks write to one list, so it shows the order across sinks and that none of them
  // heard channel 200.
  TStringsLog ten({10}, seen), boxes({0, 1, 2, 3, 4, 5}, seen), none({}, seen);
  EXPECT_EQ(SetLog(&boxes), 0);
  EXPECT_EQ(SetLog(&ten), 1);
  EXPECT_EQ(SetLog(&none), 2);
  ToLog(10, "ten");
  ToLog(3, "three");
  ToLog(200, "nowhere");
  ASSERT_EQ(seen.Count(), 2u);
  EXPECT_EQ(seen[0], "ten");
  EXPECT_EQ(seen[1], "three");
}

TEST_F(Registry, SetChannelTakesEffectFromTheNextMessage) {
  StringList seen;
  TStringsLog sink({}, seen);
  SetLog(&sink);
  ToLog(7, "before");
  sink.SetChannel(7, true);
  // Switched on twice and off once below: a channel is a flag and not a count, so one switch-off
  // silences it.
  sink.SetChannel(7, true);
  ToLog(7, "after");
  sink.SetChannel(7, false);
  ToLog(7, "off again");
  ASSERT_EQ(seen.Count(), 1u);
  EXPECT_EQ(seen[0], "after");
}

TEST_F(Registry, ASinkRegisteredTwiceReceivesEveryMessageTwice) {
  StringList seen;
  TStringsLog sink({10}, seen);
  SetLog(&sink);
  SetLog(&sink);
  ToLog(10, "x");
  EXPECT_EQ(seen.Count(), 2u);
}

TEST_F(Registry, NamesAreUniqueWithoutRegardToCase) {
  StringList seen;
  TStringsLog a({10}, seen), b({10}, seen);
  EXPECT_EQ(SetNamedLog(&a, "Screen"), 0);
  EXPECT_EQ(SetNamedLog(&b, "SCREEN"), -1);
  // SetLog takes b without a name, and an unnamed sink counts as holding the empty name, which is
  // why the next call is refused.
  EXPECT_EQ(SetLog(&b), 1);
  EXPECT_EQ(SetNamedLog(&b, ""), -1) << "an unnamed sink holds the empty name";
  EXPECT_EQ(ReSetNamedLog("nobody"), -1);
  EXPECT_EQ(ReSetNamedLog("screen"), 0);
  // Removing "Screen" moved b from 1 to 0, so the new entry lands at 1.
  EXPECT_EQ(SetNamedLog(&a, "Screen"), 1) << "the entries behind the removed one moved up";
  EXPECT_EQ(ReSetNamedLog("Screen"), 1);
}

TEST_F(Registry, RemovingTheFirstUnnamedSinkMovesTheOthersForward) {
  StringList boxLines, fileLines;
  TStringsLog box({0}, boxLines), file({10}, fileLines);
  SetLog(&box);
  SetLog(&file);
  // The empty name finds the first unnamed sink, here box, and file then moves from 1 to 0.
  EXPECT_EQ(ReSetNamedLog(""), 0);
  EXPECT_EQ(ReSetNamedLog(""), 0) << "the run log had moved to position 0";
  EXPECT_EQ(ReSetNamedLog(""), -1);
}

TEST_F(Registry, AFailingSinkStopsTheBroadcastAndTheErrorReachesTheSender) {
  StringList before, after;
  TStringsLog first({10}, before), last({10}, after);
  ThrowingLog failing;
  SetLog(&first);
  SetLog(&failing);
  SetLog(&last);
  // The sink before the failing one has its message already, and the one behind it gets nothing:
  // the broadcast neither undoes nor goes on.
  EXPECT_THROW(ToLog(10, "m"), std::runtime_error);
  EXPECT_EQ(before.Count(), 1u);
  EXPECT_EQ(after.Count(), 0u);
}

TEST_F(Registry, ASinkRegisteredDuringABroadcastFirstHearsTheNextMessage) {
  StringList seen, lateSeen;
  TStringsLog late({10}, lateSeen);
  class Registering : public TLog {
   public:
    explicit Registering(TLog* late) : TLog({10}), late_(late) {}

   protected:
    void InternalToLog(std::uint8_t, const std::string&) override {
      // The exchange empties late_ as it hands the sink over, so the second message does not
      // register it again.
      if (late_) SetLog(std::exchange(late_, nullptr));
    }

   private:
    TLog* late_;
  } registering(&late);
  SetLog(&registering);
  ToLog(10, "first");
  ToLog(10, "second");
  ASSERT_EQ(lateSeen.Count(), 1u);
  EXPECT_EQ(lateSeen[0], "second");
}

}  // namespace
}  // namespace quillaven
