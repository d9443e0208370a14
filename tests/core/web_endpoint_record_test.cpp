// The endpoint for web pages backed by the job record, across runs: a key sent again after a
// restart answers the first job with its state and prints nothing more; an earlier run's job
// answers its state from the record; and a web page's job that an end cut short (as a SIGKILL
// leaves the record and the jobs folder) prints at the next start with "Print new jobs at once"
// off, never a copy more than asked, and its key still names it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "endpoint/web_endpoint.h"
#include "intake/auto_print.h"
#include "job_list_fixture.h"
#include "record/job_recorder.h"
#include "scripted_print_service.h"
#include "stand_in_services.h"
#include "system_services.h"

namespace quillaven {
namespace {

using testing::OnePrinter;
using testing::SameUser;

using namespace std::chrono_literals;
using testing::kFirstId;

inline constexpr char kShop[] = "https://shop.example";
inline constexpr char kOther[] = "https://other.example";

RecordTime Now() {
  return std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
}

WebServerOptions AnyPort() {
  WebServerOptions options;
  options.port = 0;
  return options;
}

// One run of the program as the window wires it, "Print new jobs at once" off: the record opened,
// the jobs folder's tickets listed by the scan, then the endpoint started.
struct WebRun {
  WebRun(const std::string& recordPath, const std::string& jobsDir, const PanelServices& services,
         EventLoop& loop, const ConnectionOwners& owners, PrinterCatalog& printers)
      : record(std::make_shared<JobRecord>(recordPath, testing::SystemSyncedFileAppender(),
                                           testing::SystemFileReplacer())),
        recorder(services.jobs.printing, loop),
        autoPrinting(loop),
        jobs(services),
        endpoint(
            {loop, jobs, printers, owners, testing::SystemFileReplacer(), jobsDir, record.get()},
            {kShop, kOther}, nullptr, AnyPort()) {
    record->Open(Now(), 30);
    recorder.SetRecord(record);
    recorder.SetOnItsOwn(&autoPrinting);
    jobs.AddObserver(recorder);
    jobs.AddObserver(autoPrinting);
    std::vector<std::string> tickets;
    for (const auto& entry : std::filesystem::directory_iterator(jobsDir))
      if (entry.path().extension() == ".job") tickets.push_back(entry.path().string());
    std::sort(tickets.begin(), tickets.end());
    for (const auto& ticket : tickets) jobs.AddJob(ticket, JobOrigin::kScan);
    endpoint.Start();
  }
  // The program's end: the port closed, presses stopped, their copies left with the spooler.
  ~WebRun() {
    endpoint.Stop();
    autoPrinting.Stop();
    jobs.EndPrinting();
  }

  std::shared_ptr<JobRecord> record;
  JobRecorder recorder;
  AutoPrint autoPrinting;
  JobList jobs;
  WebEndpoint endpoint;
};

class WebEndpointRecordTest : public testing::JobListFixture {
 protected:
  std::unique_ptr<WebRun> Start() {
    return std::make_unique<WebRun>(recordPath_, jobsDir_, scriptedServices_, loop_, owners_,
                                    printers_);
  }
  WebAnswer Ask(WebRun& run, const WebRequest& request) {
    std::optional<WebAnswer> answer;
    run.endpoint.Handle(request, [&answer](WebAnswer given) { answer = std::move(given); });
    EXPECT_TRUE(loop_.RunUntil([&] { return answer.has_value(); }, 10s))
        << "waited for the answer to " << request.method << " " << request.path;
    return answer.value_or(WebAnswer{});
  }
  WebRequest Job(const std::string& key, const std::string& origin = kShop) {
    std::map<std::string, std::string> headers{{"quillaven-printer", "cap"},
                                               {"quillaven-name", "Label%204711"},
                                               {"quillaven-copies", "2"}};
    if (!key.empty()) headers.emplace("idempotency-key", key);
    // Bytes of each job's own, a size of their own: no two data files are the same file.
    return {"POST", kWebJobsPath, "", headers, "label bytes " + std::to_string(++sent_) + key,
            origin};
  }
  WebRequest Get(const std::string& id, const std::string& origin = kShop) {
    return {"GET", std::string(kWebJobsPath) + "/" + id, "", {}, "", origin};
  }
  static std::string Field(const WebAnswer& answer, const std::string& name) {
    const auto at = answer.body.find("\"" + name + "\":");
    if (at == std::string::npos) return {};
    std::string value = answer.body.substr(at + name.size() + 3);
    value = value.substr(0, value.find_first_of(",}"));
    if (!value.empty() && value.front() == '"') value = value.substr(1, value.size() - 2);
    return value;
  }
  // Runs the loop until id's state is state, for at most 10 s.
  bool Reaches(WebRun& run, const std::string& id, const std::string& state) {
    return loop_.RunUntil([&] { return Field(Ask(run, Get(id)), "state") == state; }, 10s);
  }
  int Documents() { return printing_.Documents(); }
  // A web page's job as the endpoint leaves it in the record and the jobs folder up to a step:
  // its record line only, then its data file and ticket too.
  std::string LeaveJob(const std::string& id, const std::string& key, bool files) {
    JobRecord record(recordPath_, testing::SystemSyncedFileAppender(),
                     testing::SystemFileReplacer());
    record.Open(Now(), 30);
    const std::string data = jobsDir_ + "web-" + id + ".dat";
    record.WebJobSent({id, kShop, key, data + ".job", "Label 4711", "cap", 2, Now()});
    if (files) {
      testing::WriteBytes(data, "label bytes");
      testing::WriteBytes(data + ".job",
                          "name=Label 4711\nprinter=cap\nfile=" + data + "\ncopies=2\n");
    }
    return data + ".job";
  }

  testing::ScriptedPrintService printing_;
  PanelServices scriptedServices_{{locks_, text_, &printing_}, loop_};
  SameUser owners_;
  OnePrinter printers_;
  std::string recordPath_ = folder_ / "history.rec";
  std::string jobsDir_ = folder_ / "jobs/";
  int sent_ = 0;
};

TEST_F(WebEndpointRecordTest, AKeySentAgainAfterARestartAnswersTheFirstJobAndItsState) {
  std::string id;
  {
    auto run = Start();
    const WebAnswer listed = Ask(*run, Job("order-4711"));
    ASSERT_EQ(listed.status, 201) << listed.body;
    id = Field(listed, "id");
    ASSERT_TRUE(Reaches(*run, id, "printed")) << "waited for the job to print";
    loop_.RunUntil([] { return false; }, 50ms);
    EXPECT_TRUE(std::filesystem::is_empty(jobsDir_)) << "printed, its data file and ticket go";
  }
  ASSERT_EQ(Documents(), 2);
  auto run = Start();
  EXPECT_EQ(run->jobs.Count(), 0u) << "nothing left to list again";
  const WebAnswer again = Ask(*run, Job("order-4711"));
  EXPECT_EQ(again.status, 200) << again.body;
  EXPECT_EQ(Field(again, "id"), id);
  EXPECT_EQ(Field(again, "state"), "printed");
  loop_.RunUntil([] { return false; }, 100ms);
  EXPECT_EQ(Documents(), 2) << "printed again";
  // The earlier run's job, from the record: its state, its copies, the name as the page sent it.
  const WebAnswer state = Ask(*run, Get(id));
  ASSERT_EQ(state.status, 200);
  EXPECT_EQ(Field(state, "state"), "printed");
  EXPECT_EQ(Field(state, "printed"), "2");
  EXPECT_EQ(Field(state, "copies"), "2");
  EXPECT_EQ(Field(state, "name"), "Label 4711");
  EXPECT_EQ(Field(state, "printer"), "cap");
  EXPECT_EQ(Ask(*run, Get(id, kOther)).status, 404) << "only the origin that sent it sees it";
  EXPECT_EQ(Ask(*run, {"DELETE", std::string(kWebJobsPath) + "/" + id, "", {}, "", kShop}).status,
            409);
  // The same key from another origin, and a job with no key, are new jobs with new ids.
  const WebAnswer other = Ask(*run, Job("order-4711", kOther));
  EXPECT_EQ(other.status, 201);
  EXPECT_NE(Field(other, "id"), id);
  EXPECT_NE(Field(Ask(*run, Job("")), "id"), id);
  loop_.RunUntil([&] { return Documents() == 6; }, 10s);
  EXPECT_EQ(Documents(), 6);
}

// Where a SIGKILL may cut a web page's job short, what the next start makes of it: the job prints
// exactly its copies in all, and the page's retry with the same key answers the job that did.
TEST_F(WebEndpointRecordTest, AJobAnEndCutShortPrintsOnceAtTheNextStartAndItsKeyFindsIt) {
  const struct {
    const char* what;
    bool files;   // its data file and ticket were whole
    bool sameId;  // the retry answers the first job (200), or a new one (201)
  } cases[] = {
      {"killed after its record line, before its files", false, false},
      {"killed once its files were whole, before it was listed", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(jobsDir_);
    std::filesystem::create_directories(jobsDir_);
    std::filesystem::remove(recordPath_);
    const int before = Documents();
    const std::string id = WebJobBook::NewId();
    const std::string ticket = LeaveJob(id, "order-1", c.files);
    auto run = Start();
    if (c.files) {
      ASSERT_EQ(run->jobs.Count(), 1u);
      EXPECT_EQ(run->jobs[0].Origin(), JobOrigin::kWeb) << "still a web page's job";
      EXPECT_TRUE(Reaches(*run, id, "printed")) << "it printed at once with the box off";
    }
    const WebAnswer retry = Ask(*run, Job("order-1"));
    EXPECT_EQ(retry.status, c.sameId ? 200 : 201) << retry.body;
    EXPECT_EQ(Field(retry, "id") == id, c.sameId);
    ASSERT_TRUE(Reaches(*run, Field(retry, "id"), "printed"));
    loop_.RunUntil([] { return false; }, 50ms);
    EXPECT_EQ(Documents(), before + 2) << "its two copies, once";
    if (!c.sameId) {
      EXPECT_EQ(Field(Ask(*run, Get(id)), "state"), "deleted");
    }
  }
}

// Killed while its copies were with the spooler: the next start asks the spooler first and
// prints nothing more of what it has; what never reached it prints, with the box off.
TEST_F(WebEndpointRecordTest, AJobWhoseCopiesWereWithTheSpoolerIsAskedFirstAndNotPrintedAgain) {
  printing_.script.holdJobs = true;
  std::string id;
  std::string killed;
  {
    auto run = Start();
    const WebAnswer listed = Ask(*run, Job("order-2"));
    ASSERT_EQ(listed.status, 201);
    id = Field(listed, "id");
    // Both copies handed over (their numbers on disk) and followed.
    ASSERT_TRUE(loop_.RunUntil(
        [&] {
          return printing_.script.Read<bool>([&] { return printing_.script.jobQueries > 0; });
        },
        10s))
        << "the two copies were not handed over within 10 s";
    ASSERT_EQ(Documents(), 2);
    killed = testing::ReadBytes(recordPath_);  // the record as a kill now would leave it
  }
  testing::WriteBytes(recordPath_, killed);
  printing_.script.Change([&] {
    printing_.script.holdJobs = false;
    printing_.script.endings[kFirstId] = SpoolJobState::kCompleted;
    printing_.script.endings[kFirstId + 1] = SpoolJobState::kCompleted;
  });
  auto run = Start();
  ASSERT_EQ(run->jobs.Count(), 1u);
  EXPECT_EQ(run->jobs[0].Origin(), JobOrigin::kWeb);
  const WebAnswer retry = Ask(*run, Job("order-2"));
  EXPECT_EQ(retry.status, 200);
  EXPECT_EQ(Field(retry, "id"), id);
  loop_.RunUntil([&] { return run->jobs[0].StatusText().find("Handed to") == 0; }, 10s);
  loop_.RunUntil([] { return false; }, 100ms);
  EXPECT_EQ(Documents(), 2) << "printed again";
  EXPECT_EQ(Field(Ask(*run, Get(id)), "state"), "printed");
}

}  // namespace
}  // namespace quillaven
