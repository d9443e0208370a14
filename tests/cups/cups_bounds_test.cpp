// The CUPS layer against a scheduler that takes connections and never answers, as a hung cupsd
// or a print server behind a dead link looks to a client: every call gives up within its bound.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "interfaces/print_service_bounds.h"
#include "platform/cups/cups_printer_catalog.h"
#include "platform/cups/cups_spooler.h"
#include "platform/cups/cups_spooler_status.h"
#include "test_folder.h"

namespace quillaven {
namespace {

using Clock = std::chrono::steady_clock;
using testing::TestFolder;

// A scheduler that reads every request and never answers, as a hung cupsd or a print server
// behind a dead link looks to a client. It tells when the first request has come, so a test can
// act while a question is in progress.
class SilentScheduler {
 public:
  SilentScheduler() : path_(folder_ / "cups.sock") {
    fd_ = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path_.c_str(), sizeof(address.sun_path) - 1);
    if (bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(fd_, 64) != 0 || pipe(stop_) != 0)
      ADD_FAILURE() << "cannot listen on " << path_ << ": " << std::strerror(errno);
    thread_ = std::thread([this] { Serve(); });
  }
  ~SilentScheduler() {
    close(stop_[1]);
    thread_.join();
    for (const int client : clients_) close(client);
    close(stop_[0]);
    close(fd_);
  }
  const std::string& Path() const { return path_; }
  // Waits until a request has come, for at most timeout; false when none did.
  bool WaitForRequest(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return heard_.wait_for(lock, timeout, [&] { return requested_; });
  }

 private:
  // Takes connections and reads what they send until the stop pipe is closed.
  void Serve() {
    std::vector<pollfd> polled{{stop_[0], POLLIN, 0}, {fd_, POLLIN, 0}};
    while (poll(polled.data(), polled.size(), -1) > 0 && polled[0].revents == 0) {
      if (polled[1].revents & POLLIN) {
        const int client = accept(fd_, nullptr, nullptr);
        if (client >= 0) clients_.push_back(client), polled.push_back({client, POLLIN, 0});
      }
      for (std::size_t i = 2; i < polled.size(); ++i) {
        if (polled[i].revents == 0) continue;
        char buffer[4096];
        if (read(polled[i].fd, buffer, sizeof buffer) <= 0) {
          polled[i].fd = -1;  // the client has gone: poll passes it over
          continue;
        }
        {
          std::lock_guard lock(mutex_);
          requested_ = true;
        }
        heard_.notify_all();
      }
    }
  }

  TestFolder folder_;
  std::string path_;
  int fd_ = -1;
  int stop_[2] = {-1, -1};
  std::vector<int> clients_;
  std::mutex mutex_;
  std::condition_variable heard_;
  bool requested_ = false;
  std::thread thread_;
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
       [&] {
         return !spooler.OpenPrinter("cap") && spooler.LastError() == kServiceDoesNotAnswer &&
                spooler.LastFailure() == SpoolerFailure::kNoAnswer;
       }},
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
  // Cut off once the question has reached the scheduler, so it is the call in progress.
  std::thread cutter([&status, &scheduler] {
    EXPECT_TRUE(scheduler.WaitForRequest(kQuestionBound / 2))
        << "waited for the question to reach the scheduler";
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
