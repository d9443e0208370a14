// The process entry's two paths, with a recording guard, client and window layer.
#include "app/process_entry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "app/run_log.h"
#include "app/settings.h"
#include "interfaces/exception.h"
#include "interfaces/hand_off_channel.h"
#include "log_registry.h"
#include "logs/ulogs.h"
#include "system_services.h"
#include "test_folder.h"

namespace quillaven {
namespace {

using testing::ReadBytes;
using testing::TestFolder;
using testing::WriteBytes;

// Drives RunProcess down its two paths, chosen by the guard's free flag: with the guard taken, the
// text goes to a client; with it free, the run logs, loads the settings, runs the front end and
// saves. The fakes list their calls in order or throw on demand, and the fixture's Run bundles
// them with a temporary folder. A test sets flags, files and the run hook before calling Run, then
// compares the recorded calls, the shown messages and the files left behind.
struct FakeGuard : InstanceGuard {
  bool free = true;
  std::vector<std::string> calls;
  bool TryTake() override {
    calls.push_back("take");
    return free;
  }
  void Release() override { calls.push_back("release"); }
};

struct FakeClient : HandOffClient {
  std::vector<std::string> calls;
  std::string failOn;
  void Record(const std::string& call) {
    calls.push_back(call);
    if (call.rfind(failOn, 0) == 0 && !failOn.empty())
      throw SocketError("Connection refused", 111, failOn);
  }
  void Connect(const std::string& address, std::uint16_t port) override {
    Record("connect " + address + ":" + std::to_string(port));
  }
  void Send(std::string_view bytes) override { Record("send " + std::string(bytes)); }
  std::string ReadAnswer(std::size_t limit) override {
    Record("answer " + std::to_string(limit));
    return answer;
  }
  std::string answer = kHandOffTaken;
};

struct FakeFrontEnd : FrontEnd {
  std::function<void()> run = [] {};
  // Points into the fixture, because the front end belongs to RunProcess and is gone by the time a
  // test looks at the messages.
  std::vector<std::string>* shown;
  explicit FakeFrontEnd(std::vector<std::string>* shownMessages) : shown(shownMessages) {}
  void Run() override { run(); }
  // Rethrowing is the way to reach the message behind an exception_ptr. An error not derived from
  // Exception would leave this method.
  void ShowException(std::exception_ptr error) override {
    try {
      std::rethrow_exception(error);
    } catch (const Exception& e) {
      shown->push_back(e.Message());
    }
  }
};

class ProcessEntryTest : public testing::LogRegistryTest {
 protected:
  int Run(const std::string& text = "") {
    ProcessServices services{guard_,
                             client_,
                             files_,
                             testing::SystemFileReader(),
                             testing::SystemFileAppender(),
                             folder_.Path(),
                             [this] {
                               loads_++;
                               auto frontEnd = std::make_unique<FakeFrontEnd>(&shown_);
                               frontEnd->run = run_;
                               return std::unique_ptr<FrontEnd>(std::move(frontEnd));
                             }};
    return RunProcess(text, services);
  }
  std::string RunLog() {
    for (const auto& entry : std::filesystem::directory_iterator(folder_ / "log"))
      return ReadBytes(entry.path().string());
    return "<none>";
  }

  TestFolder folder_;
  FakeGuard guard_;
  FakeClient client_;
  const FileReplacer& files_ = testing::SystemFileReplacer();
  std::function<void()> run_ = [] {};
  std::vector<std::string> shown_;
  int loads_ = 0;
};

TEST_F(ProcessEntryTest, ASecondStartForwardsItsTextAndTouchesNothing) {
  guard_.free = false;
  EXPECT_EQ(Run(" a b.job "), 0);
  EXPECT_EQ(client_.calls,
            (std::vector<std::string>{"connect 127.0.0.1:37051", "send  a b.job ",
                                      "answer " + std::to_string(kMaxHandOffAnswer)}));
  EXPECT_EQ(loads_, 0);
  EXPECT_FALSE(std::filesystem::exists(folder_ / "log"));
  EXPECT_FALSE(std::filesystem::exists(folder_ / "quillaven.cfg"));
}

TEST_F(ProcessEntryTest, AnEmptyTextConnectsAndClosesWithoutSending) {
  guard_.free = false;
  EXPECT_EQ(Run(""), 0);
  EXPECT_EQ(client_.calls,
            (std::vector<std::string>{"connect 127.0.0.1:37051",
                                      "answer " + std::to_string(kMaxHandOffAnswer)}));
}

// Only the listener's answer that it took the text counts as handed over: a close of any kind
// without it, or a refusal, ends the start with status 1 and the reason.
TEST_F(ProcessEntryTest, OnlyTheAnswerThatTheTextWasTakenEndsWithStatus0) {
  guard_.free = false;
  const std::string noAnswer =
      "Hand-off not taken: the running instance closed the connection without an answer\n";
  const struct {
    std::string answer;
    int status;
    std::string error;
  } cases[] = {
      {"taken\n", 0, ""},
      {"", 1, noAnswer},
      {"taken", 1, noAnswer},
      {"taken\nmore", 1, noAnswer},
      {"TAKEN\n", 1, noAnswer},
      {"refused: No space", 1, noAnswer},
      {"refused: Cannot list the job /a.job: No space left on device\n", 1,
       "Cannot list the job /a.job: No space left on device\n"},
      {"refused: Cannot open file /a\nb.job\n", 1, "Cannot open file /a\nb.job\n"},
  };
  for (const auto& c : cases) {
    client_.answer = c.answer;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Run("/a.job"), c.status) << c.answer;
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.error) << c.answer;
  }
}

TEST_F(ProcessEntryTest, AFailedHandOverEndsWithStatus1) {
  guard_.free = false;
  for (const char* failing : {"connect", "send", "answer"}) {
    client_.failOn = failing;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Run("x.job"), 1);
    EXPECT_EQ(
        ::testing::internal::GetCapturedStderr(),
        std::string("Windows socket error: Connection refused (111), on API '") + failing + "'\n");
  }
}

TEST_F(ProcessEntryTest, TheRunningInstanceLogsLoadsRunsSavesThenReleases) {
  // The 1 comes back as true only because the hook sets the value again. The second line is no
  // setting, yet it must be kept, with its LF turned into CRLF.
  WriteBytes(folder_ / "quillaven.cfg", "MiniToExit=1\nother\n");
  run_ = [] {
    ToLog(10, "in the loop");
    SetMiniToExit(MiniToExitValue());
  };
  EXPECT_EQ(Run("ignored.job"), 0);
  EXPECT_TRUE(client_.calls.empty());
  EXPECT_EQ(guard_.calls, (std::vector<std::string>{"take", "release"}));
  EXPECT_EQ(RunLog(), "Log file start\r\nin the loop\r\n");
  EXPECT_EQ(ReadBytes(folder_ / "quillaven.cfg"), "MiniToExit=true\r\nother\r\n");
  EXPECT_TRUE(shown_.empty());
}

TEST_F(ProcessEntryTest, AFirstRunLogsTheMissingSettingsFileAndSavesAnEmptyOne) {
  EXPECT_EQ(Run(), 0);
  // A missing settings file does not stop the run: it leaves one line in the log, and the status
  // stays 0.
  EXPECT_EQ(RunLog(), "Log file start\r\nCannot open file " + folder_.Path() + "quillaven.cfg\r\n");
  EXPECT_EQ(ReadBytes(folder_ / "quillaven.cfg"), "");
}

TEST_F(ProcessEntryTest, AFailureWhileBuildingTheWindowIsShownAndTheSettingsAreNotSaved) {
  // The hook throws out of the front end's Run. The status is still 0, since the error is shown by
  // the front end, and the guard is released on this path too.
  run_ = [] { throw SocketError("Address already in use", 98, "bind"); };
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(shown_, (std::vector<std::string>{
                        "Windows socket error: Address already in use (98), on API 'bind'"}));
  EXPECT_FALSE(std::filesystem::exists(folder_ / "quillaven.cfg"));
  EXPECT_EQ(guard_.calls.back(), "release");
}

TEST_F(ProcessEntryTest, ASettingsFileThatCannotBeWrittenIsShownAfterTheLoop) {
  // A folder under the settings file's name makes the save fail without relying on file
  // permissions.
  std::filesystem::create_directory(folder_ / "quillaven.cfg");
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(shown_,
            (std::vector<std::string>{"Cannot create file " + folder_.Path() + "quillaven.cfg"}));
}

TEST_F(ProcessEntryTest, ARunLogThatCannotBeCreatedEndsWithStatus1AndAMessage) {
  // A plain file named log blocks the folder of that name, so the run ends early, but the guard it
  // took must still be released.
  WriteBytes(folder_ / "log", "a file in the way");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(Run(), 1);
  // The reason is the system's, in its words ("Not a directory" on Linux).
  const std::string said = ::testing::internal::GetCapturedStderr();
  const std::string start =
      "quillaven: cannot write the run log in " + RunLogFolder(folder_.Path()) + ": ";
  EXPECT_EQ(said.rfind(start, 0), 0u) << said;
  // The 1 accounts for the closing newline, so this holds only if some reason follows the prefix.
  EXPECT_GT(said.size(), start.size() + 1) << said;
  EXPECT_EQ(said.back(), '\n') << said;
  EXPECT_EQ(guard_.calls, (std::vector<std::string>{"take", "release"}));
  EXPECT_FALSE(std::filesystem::exists(folder_ / "quillaven.cfg"));
}

}  // namespace
}  // namespace quillaven
