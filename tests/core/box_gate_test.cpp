// BoxGate: one box at a time; the errors that come while it is open are logged and counted on it.
#include "logs/box_gate.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "log_registry.h"
#include "logs/message_box_log.h"
#include "logs/strings_log.h"
#include "logs/ulogs.h"

namespace quillaven {
namespace {

using BoxGateTest = testing::LogRegistryTest;

// A box that records what it shows and, while it is open, runs whileOpen as the events that the
// box's own loop handles would.
class RecordingBox : public BoxView {
 public:
  void ShowModal(const std::string& text) override {
    shown.push_back(text);
    open = true;
    if (whileOpen) whileOpen();
    open = false;
  }
  void ShowMore(const std::string& line) override {
    ASSERT_TRUE(open) << "a count line for a box that is not open: " << line;
    more.push_back(line);
  }

  std::function<void()> whileOpen;
  std::vector<std::string> shown, more;
  bool open = false;
};

// A run log that cannot be written.
class FailingLog : public TLog {
 public:
  FailingLog() : TLog({kLogChannel}) {}
  int calls = 0;

 protected:
  void InternalToLog(std::uint8_t, const std::string&) override {
    ++calls;
    throw std::runtime_error("No space left on device");
  }
};

struct WhileOpenCase {
  int failures;          // errors that come while the first box is open
  std::string lastMore;  // the line the open box shows last ("" for none)
};

void PrintTo(const WhileOpenCase& c, std::ostream* out) { *out << c.failures << " while open"; }

class BoxGateTable : public BoxGateTest, public ::testing::WithParamInterface<WhileOpenCase> {};

// However many errors come while a box is open, it stays the only box; each goes to the run log
// and the box's line counts them.
TEST_P(BoxGateTable, ErrorsWhileABoxIsOpenAreLoggedAndCountedOnIt) {
  StringList runLog;
  TStringsLog sink({kLogChannel}, runLog);
  SetLog(&sink);
  BoxGate gate;
  RecordingBox first, later;
  first.whileOpen = [&] {
    for (int i = 0; i < GetParam().failures; ++i)
      gate.Show(later, "Cannot open file /j/" + std::to_string(i) + ".job.");
  };
  gate.Show(first, "Cannot open file /j/first.job.");

  ASSERT_EQ(first.shown, std::vector<std::string>{"Cannot open file /j/first.job."});
  EXPECT_TRUE(later.shown.empty());
  EXPECT_TRUE(later.more.empty());
  ASSERT_EQ(first.more.size(), static_cast<std::size_t>(GetParam().failures));
  if (!first.more.empty()) {
    EXPECT_EQ(first.more.back(), GetParam().lastMore);
  }
  ASSERT_EQ(runLog.Count(), static_cast<std::size_t>(GetParam().failures));
  for (int i = 0; i < GetParam().failures; ++i)
    EXPECT_EQ(runLog[i],
              "Error not shown, a box is open: Cannot open file /j/" + std::to_string(i) + ".job.");
  EXPECT_FALSE(gate.Open());
}

INSTANTIATE_TEST_SUITE_P(
    Counts, BoxGateTable,
    ::testing::Values(
        WhileOpenCase{0, ""},
        WhileOpenCase{1, "1 more error came while this box was open (see the run log)."},
        WhileOpenCase{2, "2 more errors came while this box was open (see the run log)."},
        WhileOpenCase{7220, "7220 more errors came while this box was open (see the run log)."}),
    [](const auto& info) { return std::to_string(info.param.failures) + "WhileOpen"; });

// Once the box has closed, the next error has a box of its own, and its count starts again.
TEST_F(BoxGateTest, AfterTheBoxClosesTheNextErrorOpensAFreshBox) {
  BoxGate gate;
  RecordingBox first, second, counted;
  first.whileOpen = [&] { gate.Show(counted, "during the first."); };
  second.whileOpen = [&] { gate.Show(counted, "during the second."); };
  gate.Show(first, "first.");
  gate.Show(second, "second.");
  EXPECT_EQ(first.shown, std::vector<std::string>{"first."});
  EXPECT_EQ(second.shown, std::vector<std::string>{"second."});
  EXPECT_EQ(second.more, std::vector<std::string>{BoxGate::MoreLine(1)});
  EXPECT_TRUE(counted.shown.empty());
}

// A run log that cannot be written while a box is open: the error is still counted on the box,
// and nothing is raised into the loop that would bring it back here.
TEST_F(BoxGateTest, AnErrorThatCannotBeLoggedIsStillCountedAndNothingIsRaised) {
  FailingLog runLog;
  SetLog(&runLog);
  BoxGate gate;
  RecordingBox first, later;
  first.whileOpen = [&] {
    EXPECT_NO_THROW(gate.Show(later, "a."));
    EXPECT_NO_THROW(gate.Show(later, "b."));
  };
  gate.Show(first, "first.");
  EXPECT_EQ(runLog.calls, 2);
  EXPECT_EQ(first.more.back(), BoxGate::MoreLine(2));
}

// A box sink listening on the run log's channel: the line about a counted error reaches it, and
// it is counted in turn without another line, so the broadcast never comes back without end.
TEST_F(BoxGateTest, ABoxSinkOnTheRunLogsChannelDoesNotLoop) {
  struct Boxes : MessageBoxes {
    int shown = 0;
    std::vector<std::string> more;
    void ShowMessageBox(const std::string&, const std::string&, std::int32_t) override { ++shown; }
    void ShowMore(const std::string& line) override { more.push_back(line); }
  } boxes;
  TMessageBoxLog sink({kLogChannel}, "caption", 0, boxes);
  SetLog(&sink);
  RecordingBox first, later;
  first.whileOpen = [&] { ErrorBoxes().Show(later, "a."); };
  ErrorBoxes().Show(first, "first.");
  EXPECT_EQ(boxes.shown, 0);
  EXPECT_EQ(first.more, (std::vector<std::string>{BoxGate::MoreLine(1), BoxGate::MoreLine(2)}));
  EXPECT_FALSE(ErrorBoxes().Open());
}

// The sink's own boxes go through the same gate: a message while an error box is open is a line
// of the run log and a count on that box.
TEST_F(BoxGateTest, TheBoxSinksMessagesWaitForNoBoxWhileOneIsOpen) {
  struct Boxes : MessageBoxes {
    int shown = 0;
    void ShowMessageBox(const std::string&, const std::string&, std::int32_t) override { ++shown; }
    void ShowMore(const std::string&) override {}
  } boxes;
  StringList runLog;
  TStringsLog logSink({kLogChannel}, runLog);
  TMessageBoxLog boxSink({0}, "caption", 0, boxes);
  SetLog(&boxSink);
  SetLog(&logSink);
  RecordingBox first;
  first.whileOpen = [&] { ToLog(0, "on channel 0"); };
  ErrorBoxes().Show(first, "first.");
  ToLog(0, "alone");
  EXPECT_EQ(boxes.shown, 1);
  EXPECT_EQ(first.more, std::vector<std::string>{BoxGate::MoreLine(1)});
  ASSERT_EQ(runLog.Count(), 1u);
  EXPECT_EQ(runLog[0], "Error not shown, a box is open: on channel 0");
}

// A box whose drawing raises leaves the gate closed: the next error has its box.
TEST_F(BoxGateTest, ABoxThatRaisesLeavesTheGateClosed) {
  BoxGate gate;
  RecordingBox raising, next;
  raising.whileOpen = [] { throw std::runtime_error("drawing failed"); };
  EXPECT_THROW(gate.Show(raising, "first."), std::runtime_error);
  EXPECT_FALSE(gate.Open());
  gate.Show(next, "second.");
  EXPECT_EQ(next.shown, std::vector<std::string>{"second."});
}

}  // namespace
}  // namespace quillaven
