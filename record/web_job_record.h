// WebJobRecord: what the endpoint for web pages keeps in the job record and reads back from it: a
// page's job written down before its files, the key that names it, and what became of it, across
// runs.
#pragma once

#include <optional>
#include <string>

#include "record/record_entry.h"

namespace quillaven {

// A job a web page sent, as the record keeps it before its files are written.
struct WebSending {
  std::string id;          // new: no job of the record has it
  std::string site;        // the origin that sent it
  std::string key;         // its idempotency key; empty: none
  std::string ticketPath;  // where its ticket is written
  std::string name;        // as the page sent it
  std::string printer;
  int copies = 1;
  RecordTime at{};
};

class WebJobRecord {
 public:
  // What the record made of a job sent.
  struct Sent {
    std::string id;        // the job that key names: this one, or the first one sent with it
    bool first = true;     // the key named no job before: this one was written down
    bool pending = false;  // not first, and the first is still on its way into the list
  };

  virtual ~WebJobRecord() = default;
  // Writes job down (on the disk before it returns), unless its key from its site names a job
  // already: that job is answered then, and nothing is written. A key whose job never reached the
  // list in an earlier run (the run ended before its files were whole) names no job any more.
  // Throws EInOutError when the line cannot be written; nothing changes then.
  virtual Sent WebJobSent(const WebSending& job) = 0;
  // Job id's files could not be written: it never became a job, and its key names none. Throws
  // EInOutError when the line cannot be written.
  virtual void WebJobDropped(const std::string& id, RecordTime at) = 0;
  // The latest state of job id; none when the record holds no such job.
  virtual std::optional<RecordEntry> Find(const std::string& id) const = 0;
  // The web page's job whose ticket is ticketPath; none when no page sent one there.
  virtual std::optional<RecordEntry> WebJobOfTicket(const std::string& ticketPath) const = 0;
};

}  // namespace quillaven
