// The contract web pages print through, in the core, with the server's requests handed to it
// directly: a job's headers checked, its bytes and ticket written in the jobs folder and listed as
// a web page's job, printed at once with "Print new jobs at once" off, its state followed to
// printed; the same key answered with the first job; another origin's job not found; a listed job
// deleted with its files.
#include "endpoint/web_endpoint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "intake/auto_print.h"
#include "intake/jobs_watch.h"
#include "job_list_fixture.h"
#include "stand_in_services.h"

namespace quillaven {
namespace {

using testing::OnePrinter;
using testing::SameUser;

using namespace std::chrono_literals;

inline constexpr char kShop[] = "https://shop.example";
inline constexpr char kOther[] = "https://other.example";

class StreamFiles : public FileReplacer {
 public:
  void Replace(const std::string& path, const std::string& text) const override {
    std::ofstream(path, std::ios::binary) << text;
  }
};

// The jobs folder's watch as the system tells it: each ticket written is reported at once, and the
// loop run until the watch has looked at it, as happens when the watch hears of a ticket before
// its writer has listed it.
class WatchedFiles : public FileReplacer, public FolderWatch {
 public:
  explicit WatchedFiles(testing::ManualEventLoop& loop) : loop_(loop) {}
  void Replace(const std::string& path, const std::string& text) const override {
    std::ofstream(path, std::ios::binary) << text;
    if (!path.ends_with(".job") || !listener_ || !jobsWatch) return;
    listener_->FilesArrived({std::filesystem::path(path).filename().string()});
    EXPECT_TRUE(loop_.RunUntil([this] { return !jobsWatch->Gathering() && !loop_.RunOne(); },
                               std::chrono::seconds(10)))
        << "waited for the watch to look at " << path;
  }
  void Start(const std::string&, FolderWatchListener& listener) override { listener_ = &listener; }
  void Stop() override { listener_ = nullptr; }
  bool WriterDone(const std::string&) override { return true; }
  std::chrono::milliseconds ArrivalQuiet() const override { return std::chrono::milliseconds(1); }

  JobsWatch* jobsWatch = nullptr;

 private:
  testing::ManualEventLoop& loop_;
  FolderWatchListener* listener_ = nullptr;
};

// Holds each file's write until another is being written beside it, for at most a few seconds:
// how many were written at once, at most.
class SideBySideFiles : public FileReplacer {
 public:
  void Replace(const std::string& path, const std::string& text) const override {
    std::unique_lock lock(mutex_);
    ++writing_;
    most_ = std::max(most_, writing_);
    changed_.notify_all();
    changed_.wait_for(lock, std::chrono::seconds(3), [this] { return most_ >= 2; });
    --writing_;
    lock.unlock();
    std::ofstream(path, std::ios::binary) << text;
  }
  int Most() const {
    std::lock_guard lock(mutex_);
    return most_;
  }

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  mutable int writing_ = 0;
  mutable int most_ = 0;
};

std::string Read(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

class WebEndpointTest : public testing::JobListFixture {
 protected:
  WebEndpointTest() {
    jobs_.AddObserver(jobsView_);
    jobs_.AddObserver(autoPrint_);  // off, as the box is by default
    endpoint_.Start();              // on a free port; the requests come to Handle directly
  }
  static WebServerOptions AnyPort() {
    WebServerOptions options;
    options.port = 0;
    return options;
  }
  // The answer to request, once the window's thread has given it.
  WebAnswer Ask(WebRequest request) {
    std::optional<WebAnswer> answer;
    endpoint_.Handle(request, [&answer](WebAnswer given) { answer = std::move(given); });
    EXPECT_TRUE(loop_.RunUntil([&] { return answer.has_value(); }, 10s))
        << "waited for the answer to " << request.method << " " << request.path;
    return answer.value_or(WebAnswer{});
  }
  WebRequest Job(const std::string& body, std::map<std::string, std::string> headers = {},
                 const std::string& origin = kShop) {
    headers.emplace("quillaven-printer", "cap");
    return {"POST", kWebJobsPath, "", headers, body, origin};
  }
  WebRequest Get(const std::string& id, const std::string& origin = kShop) {
    return {"GET", std::string(kWebJobsPath) + "/" + id, "", {}, "", origin};
  }
  std::string Field(const WebAnswer& answer, const std::string& name) {
    const auto at = answer.body.find("\"" + name + "\":");
    if (at == std::string::npos) return {};
    std::string value = answer.body.substr(at + name.size() + 3);
    value = value.substr(0, value.find_first_of(",}"));
    if (!value.empty() && value.front() == '"') value = value.substr(1, value.size() - 2);
    return value;
  }
  std::size_t FilesInJobs() const {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder_ / "jobs"))
      ++count;
    return count;
  }

  AutoPrint autoPrint_{loop_};
  JobList jobs_{services_};
  SameUser owners_;
  OnePrinter printers_;
  StreamFiles files_;
  WebEndpoint endpoint_{{loop_, jobs_, printers_, owners_, files_, folder_ / "jobs/"},
                        {kShop, kOther},
                        nullptr,
                        AnyPort()};
};

TEST_F(WebEndpointTest, AJobIsWrittenListedAndPrintedAtOnceWithTheBoxOff) {
  const std::string bytes("label\0\x01\xff bytes", 15);
  const WebAnswer listed =
      Ask(Job(bytes, {{"quillaven-name", "Label%20%C3%A9"}, {"quillaven-copies", "2"}}));
  ASSERT_EQ(listed.status, 201) << listed.body;
  EXPECT_EQ(Field(listed, "state"), "listed");
  const std::string id = Field(listed, "id");
  ASSERT_EQ(id.size(), 16u);
  const std::string data = folder_ / ("jobs/web-" + id + ".dat");
  EXPECT_EQ(Read(data), bytes);
  EXPECT_EQ(Read(data + ".job"), "name=Label \xc3\xa9\nprinter=cap\nfile=" + data + "\ncopies=2\n");
  ASSERT_EQ(jobs_.Count(), 1u);
  EXPECT_EQ(jobs_[0].Origin(), JobOrigin::kWeb);
  EXPECT_EQ(jobs_[0].Sender(), kShop) << "its panel says which origin sent it";
  EXPECT_EQ(jobs_[0].StatusLine(), "From https://shop.example");
  ASSERT_TRUE(loop_.RunUntil([&] { return Field(Ask(Get(id)), "state") == "printed"; }, 10s))
      << "waited for the job to print";
  const WebAnswer printed = Ask(Get(id));
  EXPECT_EQ(Field(printed, "printed"), "2");
  EXPECT_EQ(Field(printed, "name"), "Label \xc3\xa9");
  EXPECT_EQ(Field(printed, "error"), "null");
  // "Delete afte printing" (ticked) removes both files: the ticket is named after its data file.
  ASSERT_TRUE(loop_.RunUntil([&] { return FilesInJobs() == 0; }, 10s))
      << "waited for the job's files to go; in jobs/: " << FilesInJobs();
}

struct BadJob {
  const char* what;
  std::map<std::string, std::string> headers;
  const char* error;
};

TEST_F(WebEndpointTest, AJobWithBadHeadersIsRefusedAndNothingWritten) {
  const BadJob cases[] = {
      {"no printer", {{"quillaven-printer", ""}}, "no printer named"},
      {"a printer with a control character", {{"quillaven-printer", "c\x01p"}}, "no printer named"},
      {"a malformed escape", {{"quillaven-name", "50%"}}, "the name is not percent-encoded UTF-8"},
      {"a bad hex escape", {{"quillaven-name", "%zz"}}, "the name is not percent-encoded UTF-8"},
      {"not UTF-8", {{"quillaven-name", "%C3%28"}}, "the name is not percent-encoded UTF-8"},
      {"a line break in the name",
       {{"quillaven-name", "a%0Aprinter=x"}},
       "the name is not percent-encoded UTF-8"},
      {"no copies", {{"quillaven-copies", "0"}}, "copies not in 1..10000"},
      {"too many copies", {{"quillaven-copies", "10001"}}, "copies not in 1..10000"},
      {"copies not a number", {{"quillaven-copies", "2x"}}, "copies not in 1..10000"},
      {"negative copies", {{"quillaven-copies", "-1"}}, "copies not in 1..10000"},
      {"a key too long",
       {{"idempotency-key", std::string(201, 'k')}},
       "the idempotency key is not up to 200 visible characters"},
      {"a key with a blank",
       {{"idempotency-key", "a b"}},
       "the idempotency key is not up to 200 visible characters"},
  };
  for (const BadJob& c : cases) {
    WebRequest request = Job("x", c.headers);
    for (const auto& [name, value] : c.headers) request.headers[name] = value;
    const WebAnswer answer = Ask(request);
    EXPECT_EQ(answer.status, 400) << c.what;
    EXPECT_EQ(Field(answer, "error"), c.error) << c.what;
  }
  EXPECT_EQ(FilesInJobs(), 0u);
  EXPECT_EQ(jobs_.Count(), 0u);
  // The bounds themselves are taken.
  EXPECT_EQ(
      Ask(Job("x", {{"quillaven-copies", "10000"}, {"idempotency-key", std::string(200, '~')}}))
          .status,
      201);
}

// With "Watch the jobs folder" set, the watch hears of a web page's ticket as it lands in the
// folder: the job is still listed once, as the page's, and answered.
TEST_F(WebEndpointTest, AJobTheWatchSeesFirstIsListedOnceAsTheWebPagesJob) {
  WatchedFiles files(loop_);
  // Written on the calling thread, so the test plays the watch's look in between.
  WebEndpoint endpoint{
      {loop_, jobs_, printers_, owners_, files, folder_ / "jobs/"}, {kShop}, nullptr, AnyPort(), 0};
  endpoint.Start();
  JobsWatch watch(files, loop_, jobs_);
  watch.Start(folder_ / "jobs/");
  files.jobsWatch = &watch;
  std::optional<WebAnswer> answer;
  endpoint.Handle(Job("label"), [&answer](WebAnswer given) { answer = std::move(given); });
  ASSERT_TRUE(loop_.RunUntil([&] { return answer.has_value(); }, 10s)) << "waited for the answer";
  EXPECT_EQ(answer->status, 201) << answer->body;
  ASSERT_EQ(jobs_.Count(), 1u);
  EXPECT_EQ(jobs_[0].Origin(), JobOrigin::kWeb);
  const auto lines = Logged();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& line) { return line.starts_with("Add Job: "); }),
            1);
  files.jobsWatch = nullptr;
  watch.Stop();
  endpoint.Stop();
}

// Jobs sent at once from two pages are written side by side: the flush of one does not wait for
// the other's. Both are listed and answered.
TEST_F(WebEndpointTest, JobsSentAtOnceAreWrittenSideBySide) {
  SideBySideFiles files;
  WebEndpoint endpoint{
      {loop_, jobs_, printers_, owners_, files, folder_ / "jobs/"}, {kShop}, nullptr, AnyPort()};
  endpoint.Start();
  std::vector<WebAnswer> answers;
  std::mutex answered;
  for (const char* body : {"one", "two"})
    endpoint.Handle(Job(body), [&](WebAnswer given) {
      std::lock_guard lock(answered);
      answers.push_back(std::move(given));
    });
  ASSERT_TRUE(loop_.RunUntil(
      [&] {
        std::lock_guard lock(answered);
        return answers.size() == 2;
      },
      10s))
      << "waited for both answers";
  EXPECT_EQ(files.Most(), 2);
  EXPECT_EQ(answers[0].status, 201);
  EXPECT_EQ(answers[1].status, 201);
  EXPECT_NE(Field(answers[0], "id"), Field(answers[1], "id"));
  EXPECT_EQ(jobs_.Count(), 2u);
  endpoint.Stop();
}

TEST_F(WebEndpointTest, TheSameKeyAgainAnswersTheFirstJobAndListsNothingMore) {
  const WebAnswer first = Ask(Job("one", {{"idempotency-key", "order-4711"}}));
  ASSERT_EQ(first.status, 201);
  const WebAnswer again = Ask(Job("one", {{"idempotency-key", "order-4711"}}));
  EXPECT_EQ(again.status, 200);
  EXPECT_EQ(Field(again, "id"), Field(first, "id"));
  EXPECT_EQ(jobs_.Count(), 1u);
  // The same key from another origin is another job.
  const WebAnswer other = Ask(Job("one", {{"idempotency-key", "order-4711"}}, kOther));
  EXPECT_EQ(other.status, 201);
  EXPECT_NE(Field(other, "id"), Field(first, "id"));
  EXPECT_EQ(jobs_.Count(), 2u);
}

TEST_F(WebEndpointTest, AnotherOriginsJobIsNotFound) {
  const std::string id = Field(Ask(Job("mine")), "id");
  EXPECT_EQ(Ask(Get(id, kOther)).status, 404);
  EXPECT_EQ(Ask({"DELETE", std::string(kWebJobsPath) + "/" + id, "", {}, "", kOther}).status, 404);
  EXPECT_EQ(Ask(Get("0000000000000000")).status, 404);
  EXPECT_EQ(Ask(Get(id)).status, 200);
}

TEST_F(WebEndpointTest, APrintedJobIsNotDeleted) {
  const std::string id = Field(Ask(Job("label")), "id");
  ASSERT_TRUE(loop_.RunUntil([&] { return Field(Ask(Get(id)), "state") == "printed"; }, 10s))
      << "waited for the job to print";
  EXPECT_EQ(Ask({"DELETE", std::string(kWebJobsPath) + "/" + id, "", {}, "", kShop}).status, 409);
}

TEST_F(WebEndpointTest, TheSpoolersPrintersAreListed) {
  const WebAnswer answer = Ask({"GET", kWebPrintersPath, "", {}, "", kShop});
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.body, R"({"printers":[{"default":false,"name":"cap","state":"unknown"}]})");
}

}  // namespace
}  // namespace quillaven
