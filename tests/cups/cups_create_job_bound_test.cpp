// Creating a job on a printer that was opened, against a scheduler that answered the opening and
// then stops answering: the call gives up within its own bound, or at the cut-off of Cancel or
// the program's end, never after the library's minutes.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "interfaces/print_service_bounds.h"
#include "platform/cups/cups_spooler.h"
#include "test_folder.h"

namespace quillaven {
namespace {

using Clock = std::chrono::steady_clock;
using testing::TestFolder;

// Answers the first IPP request of its one connection with success, then reads on and never
// answers again, as a scheduler that hangs between two requests looks to its client.
class OnceAnsweringScheduler {
 public:
  OnceAnsweringScheduler() : path_(folder_ / "cups.sock") {
    listener_ = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path_.c_str(), sizeof(address.sun_path) - 1);
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(listener_, 8) != 0)
      ADD_FAILURE() << "cannot listen on " << path_ << ": " << std::strerror(errno);
    thread_ = std::thread([this] { Serve(); });
  }
  ~OnceAnsweringScheduler() {
    shutdown(listener_, SHUT_RDWR);
    if (client_ >= 0) shutdown(client_, SHUT_RDWR);
    thread_.join();
    close(listener_);
    if (client_ >= 0) close(client_);
  }
  const std::string& Path() const { return path_; }
  int Requests() {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  // Waits until count requests have come, for at most timeout; false when they did not.
  bool WaitForRequests(int count, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return came_.wait_for(lock, timeout, [&] { return requests_ >= count; });
  }

 private:
  void Serve() {
    client_ = accept(listener_, nullptr, nullptr);
    if (client_ < 0) return;
    std::string request;
    if (!ReadRequest(request)) return;
    Count();
    // IPP/2.0, successful-ok, the request's id, the two attributes every response starts with.
    std::string ipp{"\x02\x00\x00\x00", 4};
    ipp += request.substr(4, 4);
    ipp += std::string("\x01\x47\x00\x12", 4) + "attributes-charset" + std::string("\x00\x05", 2) +
           "utf-8";
    ipp += std::string("\x48\x00\x1b", 3) + "attributes-natural-language" +
           std::string("\x00\x02", 2) + "en";
    ipp += '\x03';
    const std::string answer =
        "HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\n"
        "Content-Length: " +
        std::to_string(ipp.size()) + "\r\n\r\n" + ipp;
    if (write(client_, answer.data(), answer.size()) < 0) return;
    while (ReadRequest(request)) Count();  // read, never answered
  }

  void Count() {
    {
      std::lock_guard lock(mutex_);
      ++requests_;
    }
    came_.notify_all();
  }

  // Reads one HTTP request; body: its IPP bytes. False once the connection is gone.
  bool ReadRequest(std::string& body) {
    std::string head;
    char byte;
    while (head.size() < 4 || head.compare(head.size() - 4, 4, "\r\n\r\n") != 0) {
      if (read(client_, &byte, 1) != 1) return false;
      head += byte;
    }
    if (head.find("Expect: 100-continue") != std::string::npos) {
      const char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
      if (write(client_, kContinue, sizeof kContinue - 1) < 0) return false;
    }
    const auto at = head.find("Content-Length: ");
    std::size_t length = at == std::string::npos ? 0 : std::stoul(head.substr(at + 16));
    body.clear();
    char buffer[4096];
    while (body.size() < length) {
      const ssize_t got = read(client_, buffer, std::min(sizeof buffer, length - body.size()));
      if (got <= 0) return false;
      body.append(buffer, static_cast<std::size_t>(got));
    }
    return true;
  }

  TestFolder folder_;
  std::string path_;
  int listener_ = -1;
  std::atomic<int> client_{-1};
  std::mutex mutex_;
  std::condition_variable came_;
  int requests_ = 0;
  std::thread thread_;
};

std::chrono::milliseconds Since(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
}

// Generous beside the bound, and far below the library's own wait of a minute and more.
constexpr auto kMargin = std::chrono::seconds(6);

TEST(CupsCreateJobBoundTest, CreatingAJobThatIsNeverAnsweredGivesUpWithinItsBound) {
  OnceAnsweringScheduler scheduler;
  CupsSpooler spooler(scheduler.Path(), "UTF-8");
  ASSERT_TRUE(spooler.OpenPrinter("cap")) << spooler.LastError();
  const auto start = Clock::now();
  EXPECT_FALSE(spooler.StartDocument("Big"));
  EXPECT_LT(Since(start), kSendStallBound + kMargin);
  EXPECT_GE(Since(start), kSendStallBound - std::chrono::milliseconds(200)) << "its whole bound";
  EXPECT_EQ(spooler.LastError(), kServiceDoesNotAnswer);
  EXPECT_EQ(scheduler.Requests(), 2) << "the creation went to the opened connection";
}

TEST(CupsCreateJobBoundTest, ACutOffEndsACreationInProgress) {
  OnceAnsweringScheduler scheduler;
  CupsSpooler spooler(scheduler.Path(), "UTF-8");
  ASSERT_TRUE(spooler.OpenPrinter("cap")) << spooler.LastError();
  // Cut off once the creation has reached the scheduler, so it is the call in progress.
  std::thread cutter([&spooler, &scheduler] {
    EXPECT_TRUE(scheduler.WaitForRequests(2, kSendStallBound / 2))
        << "waited for the creation to reach the scheduler";
    spooler.CutOffAt(Clock::now() + kStopBound);
  });
  const auto start = Clock::now();
  EXPECT_FALSE(spooler.StartDocument("Big"));
  cutter.join();
  EXPECT_LT(Since(start), kStopBound + kMargin / 2);
  EXPECT_LT(Since(start), kSendStallBound - std::chrono::seconds(2)) << "before its own bound";
  EXPECT_EQ(spooler.LastError(), kServiceDoesNotAnswer);
}

}  // namespace
}  // namespace quillaven
