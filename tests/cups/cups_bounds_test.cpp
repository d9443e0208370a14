// The CUPS layer against a scheduler that takes connections and never answers, as a hung cupsd
// or a print server behind a dead link looks to a client: every call gives up within its bound.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "interfaces/print_service_bounds.h"
#include "platform/cups/cups_printer_catalog.h"
#include "platform/cups/cups_spooler.h"
#include "platform/cups/cups_spooler_status.h"
#include "test_folder.h"

namespace quillaven {
namespace {

using Clock = std::chrono::steady_clock;
using testing::TestFolder;

// A listening socket nobody reads: connections are taken by the kernel, requests never answered.
class SilentScheduler {
 public:
  SilentScheduler() : path_(folder_ / "cups.sock") {
    fd_ = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path_.c_str(), sizeof(address.sun_path) - 1);
    if (bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(fd_, 64) != 0)
      ADD_FAILURE() << "cannot listen on " << path_ << ": " << std::strerror(errno);
  }
  ~SilentScheduler() { close(fd_); }
  const std::string& Path() const { return path_; }

 private:
  TestFolder folder_;
  std::string path_;
  int fd_ = -1;
};

// Generous: a call bounded by kQuestionBound must not come near the minutes an unbounded one
// takes, whatever else the machine does meanwhile.
constexpr auto kQuestionLimit = kQuestionBound + std::chrono::seconds(6);

std::chrono::milliseconds Took(const std::function<void()>& call) {
  const auto start = Clock::now();
  call();
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
}

TEST(CupsBoundsTest, EveryQuestionToASilentSchedulerGivesUpWithItsUnansweredResult) {
  SilentScheduler scheduler;
  CupsSpoolerStatus status(scheduler.Path());
  CupsSpooler spooler(scheduler.Path(), "UTF-8");
  const struct {
    const char* what;
    std::function<bool()> unanswered;
  } cases[] = {
      {"printer state",
       [&] { return status.QueryPrinter("cap").presence == PrinterStatus::Presence::kNoAnswer; }},
      {"job state", [&] { return status.QueryJob(7) == SpoolJobState::kUnknown; }},
      {"cancel", [&] { return !status.CancelJob(7); }},
      {"open printer",
       [&] { return !spooler.OpenPrinter("cap") && spooler.LastError() == kServiceDoesNotAnswer; }},
  };
  for (const auto& c : cases) {
    bool unanswered = false;
    EXPECT_LT(Took([&] { unanswered = c.unanswered(); }), kQuestionLimit) << c.what;
    EXPECT_TRUE(unanswered) << c.what;
  }
}

TEST(CupsBoundsTest, ThePrinterReportGivesUpOnceAndAsksNothingMore) {
  SilentScheduler scheduler;
  CupsPrinterCatalog catalog(scheduler.Path());
  std::vector<std::string> names{"stale"};
  int errorCode = 0;
  bool listed = true;
  EXPECT_LT(Took([&] { listed = catalog.EnumPrinters(names, errorCode); }), kQuestionLimit);
  EXPECT_FALSE(listed);
  EXPECT_TRUE(names.empty());
  EXPECT_EQ(errorCode, 0x0502) << "service unavailable, as with no scheduler at all";
  EXPECT_LT(Took([&] { EXPECT_FALSE(catalog.QueryPrinter("cap")); }), kQuestionBound / 4)
      << "not asked again";
}

// Cancel and the program's end rely on this: a cut-off ends a question in progress.
TEST(CupsBoundsTest, ACutOffEndsAQuestionInProgressAndFailsTheNextAtOnce) {
  SilentScheduler scheduler;
  CupsSpoolerStatus status(scheduler.Path());
  std::thread cutter([&status] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    status.CutOffAt(Clock::now());
  });
  PrinterStatus answer;
  const auto took = Took([&] { answer = status.QueryPrinter("cap"); });
  cutter.join();
  EXPECT_EQ(answer.presence, PrinterStatus::Presence::kNoAnswer);
  EXPECT_LT(took, kQuestionBound - std::chrono::milliseconds(500)) << "before its own bound";
  EXPECT_LT(Took([&] { EXPECT_FALSE(status.CancelJob(7)); }), kQuestionBound / 4);
}

}  // namespace
}  // namespace quillaven
