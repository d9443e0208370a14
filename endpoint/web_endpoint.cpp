// WebEndpoint: each request checked for what the contract asks of it, then posted to the window's
// thread; a job's files written and flushed on a writer's thread before it is listed.
#include "endpoint/web_endpoint.h"

#include <nlohmann/json.hpp>

#include "base/utf8.h"
#include "endpoint/web_client_script.h"
#include "interfaces/exception.h"
#include "jobs/job_panel.h"
#include "logs/ulogs.h"

namespace quillaven {
namespace {

using json = nlohmann::json;

RecordTime Now() {
  return std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
}

WebAnswer Error(int status, const std::string& reason) {
  return WebAnswer::Json(status, json{{"error", reason}}.dump());
}

bool Visible(const std::string& text) {
  for (const unsigned char c : text)
    if (c < 0x21 || c > 0x7e) return false;
  return true;
}

bool HasControl(const std::string& text) {
  for (const unsigned char c : text)
    if (c < 0x20 || c == 0x7f) return true;
  return false;
}

// The copies a page asked for; none when the header is not a whole number in 1..kWebMaxCopies.
std::optional<int> CopiesOf(const std::string& text) {
  if (text.empty()) return 1;
  if (text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  const int copies = std::stoi(text);
  if (copies < 1 || copies > kWebMaxCopies) return std::nullopt;
  return copies;
}

}  // namespace

std::optional<std::string> PercentDecoded(const std::string& text) {
  std::string decoded;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      decoded += text[i];
      continue;
    }
    if (i + 2 >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[i + 1])) ||
        !std::isxdigit(static_cast<unsigned char>(text[i + 2])))
      return std::nullopt;
    decoded += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
    i += 2;
  }
  return decoded;
}

std::optional<WebJobAsk> WebJobAskOf(const WebRequest& request, std::string& reason) {
  WebJobAsk ask;
  ask.printer = request.Header("quillaven-printer");
  const auto name = PercentDecoded(request.Header("quillaven-name"));
  const auto copies = CopiesOf(request.Header("quillaven-copies"));
  ask.key = request.Header("idempotency-key");
  if (ask.printer.empty() || HasControl(ask.printer))
    reason = "no printer named";
  else if (!name || !IsWellFormedUtf8(*name) || HasControl(*name))
    reason = "the name is not percent-encoded UTF-8";
  else if (!copies)
    reason = "copies not in 1..10000";
  else if (ask.key.size() > kWebMaxKeyLength || !Visible(ask.key))
    reason = "the idempotency key is not up to 200 visible characters";
  if (!reason.empty()) return std::nullopt;
  ask.name = *name;
  ask.copies = *copies;
  return ask;
}

std::string WebJobJson(const WebJob& job) {
  json state{{"id", job.id},
             {"name", job.name},
             {"printer", job.printer},
             {"copies", job.copies},
             {"printed", job.printed},
             {"state", job.state},
             {"error", job.error.empty() ? json(nullptr) : json(job.error)}};
  return state.dump();
}

WebEndpoint::WebEndpoint(const WebEndpointServices& services, std::set<std::string> allowed,
                         std::function<void(const std::set<std::string>&)> saveAllowed,
                         WebServerOptions options, std::size_t writers)
    : services_(services),
      access_(services.loop, std::move(allowed), std::move(saveAllowed)),
      writers_(writers),
      server_(
          options, services.owners, *this, [this] { return access_.Allowed(); },
          [this](const std::string& line) { LogOnWindow(line); }),
      printerStates_(services.printers, services.printing) {}

WebEndpoint::~WebEndpoint() { Stop(); }

void WebEndpoint::Start() {
  FollowListed();
  server_.Start();
  services_.jobs.AddObserver(*this);
  observing_ = true;
}

// A listed job the record knows as a web page's (its origin set as it was listed) is followed as
// if it had come in this run.
void WebEndpoint::FollowListed() {
  if (services_.record == nullptr) return;
  for (std::size_t i = 0; i < services_.jobs.Count(); ++i) {
    JobPanel& panel = services_.jobs[i];
    if (panel.Origin() != JobOrigin::kWeb || panel.Hidden() || book_.OfPanel(panel)) continue;
    const auto entry = services_.record->WebJobOfTicket(panel.GetTicketFileName());
    if (!entry) continue;
    // Listed again, it prints again unless it printed, or the spooler is asked about it.
    WebJob job = WebJobBook::FromRecord(*entry);
    if (job.state != "printed" && job.state != "printing") job.state = "listed";
    if (panel.Printing()) job.state = "printing";
    job.panel = &panel;
    book_.Add(std::move(job));
  }
}

void WebEndpoint::Stop() {
  server_.Stop();
  writers_.Stop();
  if (observing_) services_.jobs.RemoveObserver(*this);
  observing_ = false;
}

void WebEndpoint::Handle(const WebRequest& request, std::function<void(WebAnswer)> answer) {
  const auto onWindow = [this, answer](std::function<WebAnswer()> work) {
    services_.loop.Post(lifetime_.Guard([answer, work] { answer(work()); }));
  };
  const std::string jobs = std::string(kWebJobsPath) + "/";
  // The client touches nothing of the job list: it is answered here, on the server's thread.
  if (request.path == kWebClientPath)
    return answer({200,
                   {{"Content-Type", kWebClientScriptType}},
                   std::string(WebClientScript::Text()),
                   nullptr});
  if (request.path == kWebAccessPath) return AskAccess(request, answer);
  if (request.path == kWebPrintersPath) return Printers(answer);
  // A job is written on a writer's thread: jobs from several pages are flushed side by side.
  if (request.path == kWebJobsPath)
    return writers_.Write([this, request, answer] { SendJob(request, answer); });
  if (request.path.compare(0, jobs.size(), jobs) == 0) {
    const std::string id = request.path.substr(jobs.size());
    if (request.method == "DELETE")
      return onWindow([this, id, origin = request.origin] { return DeleteJob(id, origin); });
    return onWindow([this, id, origin = request.origin] { return JobState(id, origin); });
  }
  if (request.path == kWebEventsPath)
    return onWindow([this, origin = request.origin, last = request.Header("last-event-id")] {
      return Events(origin, last);
    });
  answer(Error(501, "not served yet"));
}

// The body is a JSON object ({}); the answer waits for the person's choice.
void WebEndpoint::AskAccess(const WebRequest& request,
                            const std::function<void(WebAnswer)>& answer) {
  const json body = json::parse(request.body, nullptr, false);
  if (!body.is_object()) return answer(Error(400, "the body is not a JSON object"));
  services_.loop.Post(lifetime_.Guard([this, answer, origin = request.origin] {
    access_.Ask(origin, [answer](bool granted) {
      answer(WebAnswer::Json(granted ? 200 : 403, json{{"granted", granted}}.dump()));
    });
  }));
}

// Asked on the printer states' thread, so neither the window nor the server waits for the
// spooler; answered through the window's thread, as every other answer.
void WebEndpoint::Printers(const std::function<void(WebAnswer)>& answer) {
  printerStates_.Ask([this, answer](const std::optional<std::vector<WebPrinter>>& listed) {
    WebAnswer given = Error(503, "the print service did not list its printers");
    if (listed) {
      json printers = json::array();
      for (const auto& printer : *listed)
        printers.push_back(
            {{"name", printer.name}, {"state", printer.state}, {"default", printer.isDefault}});
      given = WebAnswer::Json(200, json{{"printers", printers}}.dump());
    }
    services_.loop.Post(lifetime_.Guard([answer, given] { answer(given); }));
  });
}

// The job's bytes become its data file, then its ticket: both flushed, so a listed job is whole on
// disk whatever ends the run.
void WebEndpoint::SendJob(const WebRequest& request, const std::function<void(WebAnswer)>& answer) {
  std::string reason;
  const auto ask = WebJobAskOf(request, reason);
  if (!ask) return answer(Error(400, reason));
  const std::string& key = ask->key;

  WebJob job;
  job.id = WebJobBook::NewId();
  job.origin = request.origin;
  job.name = ask->name;
  job.printer = ask->printer;
  job.copies = ask->copies;
  if (services_.record != nullptr)
    while (services_.record->Find(job.id)) job.id = WebJobBook::NewId();
  // The ticket is the data file's name and ".job", as every ticket is: printed with "Delete afte
  // printing", both go.
  const std::string dataPath = services_.jobsDir + "web-" + job.id + ".dat";
  const std::string ticketPath = dataPath + ".job";
  // The same key again answers the first job, and nothing is written or printed.
  if (services_.record != nullptr) {
    if (!WriteDown(job, key, ticketPath, answer)) return;
  } else if (!key.empty()) {
    if (const auto first = book_.Reserve(job.origin, key, job.id))
      return AnswerFirstJob(answer, *first, job.origin);
  }
  // The ticket is expected before it is written: the watch of the jobs folder, which hears of it
  // only later through the same loop, leaves it to this job.
  services_.loop.Post(
      lifetime_.Guard([this, ticketPath] { services_.jobs.ExpectJob(ticketPath); }));
  try {
    // The data file first, so a ticket is never there without it; the folder flushed once.
    services_.files.ReplaceAll(
        {{dataPath, request.body},
         {ticketPath, "name=" + job.name + "\nprinter=" + job.printer + "\nfile=" + dataPath +
                          "\ncopies=" + std::to_string(job.copies) + "\n"}});
  } catch (const Exception& error) {
    if (services_.record != nullptr) {
      try {
        services_.record->WebJobDropped(job.id, Now());
      } catch (const Exception&) {
        // The key then names a job that never reached the list: a later run frees it.
      }
    } else if (!key.empty()) {
      book_.Release(job.origin, key);
    }
    services_.loop.Post(lifetime_.Guard([this, ticketPath, message = error.Message()] {
      services_.jobs.ForgetExpected(ticketPath);
      ToLog(kLogChannel, message);
    }));
    return answer(Error(507, "the job could not be written"));
  }
  services_.loop.Post(lifetime_.Guard([this, answer, job = std::move(job), ticketPath]() mutable {
    answer(ListJob(std::move(job), ticketPath));
  }));
}

// The job's record line is on disk before it is listed, its listing line before the answer. The
// watch of the jobs folder may have listed the ticket first: the record made it the page's job.
bool WebEndpoint::WriteDown(const WebJob& job, const std::string& key,
                            const std::string& ticketPath,
                            const std::function<void(WebAnswer)>& answer) {
  WebJobRecord::Sent sent;
  try {
    sent = services_.record->WebJobSent(
        {job.id, job.origin, key, ticketPath, job.name, job.printer, job.copies, Now()});
  } catch (const Exception& error) {
    LogOnWindow(error.Message());
    answer(Error(507, "the job could not be recorded"));
    return false;
  }
  if (sent.first) return true;
  // A first job still on its way into the list may yet fail: the page asks again.
  if (sent.pending)
    answer(Error(503, "the first job of this key is still being listed"));
  else
    AnswerFirstJob(answer, sent.id, job.origin);
  return false;
}

void WebEndpoint::AnswerFirstJob(const std::function<void(WebAnswer)>& answer, std::string id,
                                 std::string origin) {
  services_.loop.Post(
      lifetime_.Guard([this, answer, id = std::move(id), origin = std::move(origin)] {
        const auto first = Known(id, origin);
        answer(WebAnswer::Json(
            200, json{{"id", id}, {"state", first ? first->state : "listed"}}.dump()));
      }));
}

void WebEndpoint::LogOnWindow(std::string line) {
  services_.loop.Post(lifetime_.Guard([line = std::move(line)] { ToLog(kLogChannel, line); }));
}

std::optional<WebJob> WebEndpoint::Known(const std::string& id, const std::string& origin) {
  if (const WebJob* job = book_.Find(id, origin)) return *job;
  if (services_.record == nullptr) return std::nullopt;
  const auto entry = services_.record->Find(id);
  // Listed again as "Print again" lists it, it is still the page's job.
  if (!entry || entry->site.empty() || entry->site != origin) return std::nullopt;
  return WebJobBook::FromRecord(*entry);
}

WebAnswer WebEndpoint::ListJob(WebJob job, const std::string& ticketPath) {
  if (!services_.jobs.FindJobPanel(ticketPath))
    services_.jobs.AddJob(ticketPath, JobOrigin::kWeb, job.origin);
  job.panel = services_.jobs.FindJobPanel(ticketPath);
  const WebJob& listed = book_.Add(std::move(job));
  Publish(listed);
  return WebAnswer::Json(201, json{{"id", listed.id}, {"state", listed.state}}.dump());
}

WebAnswer WebEndpoint::JobState(const std::string& id, const std::string& origin) {
  const auto job = Known(id, origin);
  if (!job) return Error(404, "no such job");
  return WebAnswer::Json(200, WebJobJson(*job));
}

// A job of an earlier run that is not listed any more has ended one way or another: there is
// nothing left to delete or cancel.
WebAnswer WebEndpoint::DeleteJob(const std::string& id, const std::string& origin) {
  WebJob* job = book_.Find(id, origin);
  if (!job) {
    const auto earlier = Known(id, origin);
    if (!earlier) return Error(404, "no such job");
    if (earlier->state == "printed") return Error(409, "the job has printed");
    return WebAnswer::Json(200, WebJobJson(*earlier));
  }
  if (job->state == "printed") return Error(409, "the job has printed");
  if (job->panel && job->panel->Printing()) {
    job->panel->Cancel();
    job->state = "cancelled";
    Publish(*job);
  } else if (job->panel) {
    JobPanel& panel = *job->panel;
    services_.jobs.Delete(panel);
    job->state = "deleted";
  }
  return WebAnswer::Json(200, WebJobJson(*job));
}

// A stream that names the last event it had gets the origin's events after it first.
WebAnswer WebEndpoint::Events(const std::string& origin, const std::string& lastEventId) {
  WebAnswer answer{200, {{"Content-Type", "text/event-stream"}}, {}, nullptr};
  answer.stream = std::make_shared<WebStream>();
  std::size_t after = 0;
  if (!lastEventId.empty() && lastEventId.size() < 10 &&
      lastEventId.find_first_not_of("0123456789") == std::string::npos)
    after = std::min<std::size_t>(std::stoul(lastEventId), events_.size());
  for (std::size_t i = after; i < events_.size(); ++i)
    if (events_[i].origin == origin) answer.stream->Send(events_[i].text);
  std::erase_if(streams_, [](const auto& entry) { return entry.second->Gone(); });
  streams_.emplace(origin, answer.stream);
  return answer;
}

void WebEndpoint::Publish(const WebJob& job) {
  const std::string text = "event: job\nid: " + std::to_string(events_.size() + 1) +
                           "\ndata: " + WebJobJson(job) + "\n\n";
  events_.push_back({job.origin, text});
  const auto [first, last] = streams_.equal_range(job.origin);
  for (auto i = first; i != last; ++i) i->second->Send(text);
}

// A job an earlier run left with the spooler ends without a press of this run: the record says
// what the spooler answered, and the panel's status shows it.
void WebEndpoint::JobChanged(JobPanel& panel, JobChange what) {
  if (what == JobChange::kStatus) return EndedEarlier(panel);
  if (what != JobChange::kPrinting) return;
  WebJob* job = book_.OfPanel(panel);
  if (job && panel.Printing() && job->state == "listed") {
    job->state = "printing";
    Publish(*job);
  }
}

void WebEndpoint::EndedEarlier(JobPanel& panel) {
  WebJob* job = book_.OfPanel(panel);
  if (!job || services_.record == nullptr || panel.Printing() ||
      (job->state != "listed" && job->state != "printing"))
    return;
  const auto entry = services_.record->Find(job->id);
  if (!entry || entry->outcome == JobOutcome::ListedOnly || entry->copiesOutstanding) return;
  WebJob ended = WebJobBook::FromRecord(*entry);
  if (ended.state == job->state) return;
  job->state = ended.state;
  job->printed = ended.printed;
  job->error = ended.error;
  Publish(*job);
}

void WebEndpoint::PressEnded(JobPanel& panel, const PressEnd& end) {
  WebJob* job = book_.OfPanel(panel);
  if (!job) return;
  const WebJob before = *job;
  job->printed = end.copiesPrinted;
  switch (end.outcome) {
    case PressOutcome::kPrinted:
      job->state = "printed";
      job->error.clear();
      break;
    case PressOutcome::kFailed:
      job->state = "failed";
      job->error = end.reason;
      break;
    case PressOutcome::kCancelled:
      job->state = "cancelled";
      break;
    case PressOutcome::kLeftWithSpooler:
      break;
  }
  if (job->state != before.state || job->printed != before.printed || job->error != before.error)
    Publish(*job);
}

void WebEndpoint::JobRemoved(JobPanel& panel) {
  WebJob* job = book_.OfPanel(panel);
  if (!job) return;
  job->panel = nullptr;
  if (job->state != "listed" && job->state != "printing") return;
  job->state = "deleted";
  Publish(*job);
}

}  // namespace quillaven
