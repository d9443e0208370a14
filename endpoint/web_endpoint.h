// WebEndpoint: the contract web pages print through, on the endpoint's server: the printers, a
// job sent, its state and its deletion. Requests come on the server's thread; what touches the job
// list runs on the window's thread through the event loop, and the answer goes back from there.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "endpoint/web_access.h"
#include "endpoint/web_job_book.h"
#include "endpoint/web_job_writers.h"
#include "endpoint/web_printer_states.h"
#include "endpoint/web_server.h"
#include "intake/job_list.h"
#include "interfaces/connection_owners.h"
#include "interfaces/event_loop.h"
#include "interfaces/file_replacer.h"
#include "interfaces/printer_catalog.h"
#include "record/web_job_record.h"

namespace quillaven {

// The most copies a page may ask for one job.
inline constexpr int kWebMaxCopies = 10000;
// The longest idempotency key a page may send.
inline constexpr std::size_t kWebMaxKeyLength = 200;

// What the endpoint works through; all outlive it.
struct WebEndpointServices {
  EventLoop& loop;
  JobList& jobs;
  PrinterCatalog& printers;  // the endpoint's alone once it starts
  const ConnectionOwners& owners;
  const FileReplacer& files;  // writes a job's data file and ticket, flushed to disk
  std::string jobsDir;        // ends in its separator
  // Keeps each job's key and state across runs, each written before the page is answered; none:
  // they are kept in memory for the run.
  WebJobRecord* record = nullptr;
  // Tells each printer's state to pages; none: every state is unknown.
  const PrintService* printing = nullptr;
};

class WebEndpoint : public WebHandler, public JobListObserver {
 public:
  // allowed: the origins the user allowed (the WebOrigins setting's); saveAllowed keeps them
  // each time the person allows one more. writers: the threads that write jobs sent (0: the
  // server's own).
  WebEndpoint(const WebEndpointServices& services, std::set<std::string> allowed,
              std::function<void(const std::set<std::string>&)> saveAllowed,
              WebServerOptions options = {}, std::size_t writers = kWebJobWriters);
  // Stops first.
  ~WebEndpoint() override;

  // Opens the port and observes the job list; the web pages' jobs listed already (those an
  // earlier run left, which the record knows) are followed as this run's. Throws ESocketError
  // when it cannot be listened on.
  void Start();
  // Closes the port, waits for the jobs being written; the job list is observed no more. On the
  // window's thread.
  void Stop();
  // The port listened on.
  std::uint16_t Port() const { return server_.Port(); }
  // Which origins may print, and the prompts that ask for a new one.
  WebAccess& Access() { return access_; }

  void Handle(const WebRequest& request, std::function<void(WebAnswer)> answer) override;

  void JobChanged(JobPanel& panel, JobChange what) override;
  void PressEnded(JobPanel& panel, const PressEnd& end) override;
  void JobRemoved(JobPanel& panel) override;

 private:
  void SendJob(const WebRequest& request, const std::function<void(WebAnswer)>& answer);
  // Writes job down in the record before its files; false when the key names a job already (then
  // answered) or the record cannot be written (answered too).
  bool WriteDown(const WebJob& job, const std::string& key, const std::string& ticketPath,
                 const std::function<void(WebAnswer)>& answer);
  // Answers with the first job of a key sent again, id of origin, from the window's thread.
  void AnswerFirstJob(const std::function<void(WebAnswer)>& answer, std::string id,
                      std::string origin);
  // line into the run log, from the window's thread.
  void LogOnWindow(std::string line);
  // The job id of origin, as this run follows it or the record keeps it; none otherwise.
  std::optional<WebJob> Known(const std::string& id, const std::string& origin);
  void FollowListed();
  // panel's job, of an earlier run, ended as the record says.
  void EndedEarlier(JobPanel& panel);
  // On the window's thread.
  void AskAccess(const WebRequest& request, const std::function<void(WebAnswer)>& answer);
  void Printers(const std::function<void(WebAnswer)>& answer);
  WebAnswer ListJob(WebJob job, const std::string& ticketPath);
  WebAnswer JobState(const std::string& id, const std::string& origin);
  WebAnswer DeleteJob(const std::string& id, const std::string& origin);
  WebAnswer Events(const std::string& origin, const std::string& lastEventId);
  // job's state changed: an event for its origin's streams.
  void Publish(const WebJob& job);

  WebEndpointServices services_;
  WebAccess access_;
  WebJobBook book_;  // on the window's thread, but for its keys
  // This run's events, numbered from 1, each with its origin and text, so a stream can resume
  // after the last one it had; and the open streams by origin. On the window's thread.
  struct Event {
    std::string origin;
    std::string text;
  };
  std::vector<Event> events_;
  std::multimap<std::string, std::shared_ptr<WebStream>> streams_;
  bool observing_ = false;
  Lifetime lifetime_;
  WebJobWriters writers_;
  WebServer server_;
  // The printers asked about; last, so its thread ends before the rest goes.
  WebPrinterStates printerStates_;
};

// What a page's POST /v1/jobs asks, from its headers.
struct WebJobAsk {
  std::string printer;
  std::string name;  // decoded
  int copies = 1;
  std::string key;  // the idempotency key; empty without one
};
// The job headers of request, checked as the contract asks; none, with the answer's reason in
// reason, when one of them is not what the contract takes.
std::optional<WebJobAsk> WebJobAskOf(const WebRequest& request, std::string& reason);

// The job's JSON, as GET /v1/jobs/{id} gives it.
std::string WebJobJson(const WebJob& job);
// text with its %XX sequences decoded; none when a sequence is malformed.
std::optional<std::string> PercentDecoded(const std::string& text);

}  // namespace quillaven
