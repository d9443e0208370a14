// The running instance's end: the window with its panels goes before the instance guard is let
// go, so a new start finds every job's files free.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/process_entry.h"
#include "interfaces/hand_off_channel.h"
#include "log_registry.h"
#include "system_services.h"
#include "test_folder.h"

namespace quillaven {
namespace {

using Steps = std::vector<std::string>;

// Runs the process entry once with a guard and a window layer that append to one shared step list,
// so events from both objects can be compared as a single sequence. The guard grants TryTake,
// which sends RunProcess down the path of the running instance. The hand-off client only fills its
// place in the services and does nothing.
struct RecordingGuard : InstanceGuard {
  explicit RecordingGuard(Steps& steps) : steps_(steps) {}
  bool TryTake() override { return true; }
  void Release() override { steps_.push_back("guard released"); }
  Steps& steps_;
};

struct NoHandOff : HandOffClient {
  void Connect(const std::string&, std::uint16_t) override {}
  void Send(std::string_view) override {}
  std::string ReadAnswer(std::size_t) override { return kHandOffTaken; }
};

struct RecordingFrontEnd : FrontEnd {
  explicit RecordingFrontEnd(Steps& steps) : steps_(steps) {}
  // Recorded in the destructor, so the step marks when the window object is really destroyed and
  // not merely when Run has returned.
  ~RecordingFrontEnd() override { steps_.push_back("window gone"); }
  void Run() override { steps_.push_back("run"); }
  void ShowException(std::exception_ptr) override {}
  Steps& steps_;
};

class ProcessEndTest : public testing::LogRegistryTest {};

TEST_F(ProcessEndTest, TheWindowGoesBeforeTheGuardIsReleased) {
  testing::TestFolder folder;
  Steps steps;
  RecordingGuard guard(steps);
  NoHandOff handOff;
  const FileReplacer& files = testing::SystemFileReplacer();
  ProcessServices services{guard,
                           handOff,
                           files,
                           testing::SystemFileReader(),
                           testing::SystemFileAppender(),
                           folder.Path(),
                           [&] { return std::make_unique<RecordingFrontEnd>(steps); }};
  EXPECT_EQ(RunProcess("", services), 0);
  EXPECT_EQ(steps, (Steps{"run", "window gone", "guard released"}));
}

}  // namespace
}  // namespace quillaven
