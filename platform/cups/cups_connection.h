// One connection to a CUPS scheduler whose every wait has a bound.
#pragma once

#include <chrono>
#include <string>

#include "interfaces/call_cutoff.h"

struct _http_s;
struct _ipp_s;

namespace quillaven {

// A call begins with the time it may take; the CUPS library then gives up waiting on the
// scheduler once that time has passed, or once the cut-off another thread may set has come.
// One thread makes the calls; CutOffAt is safe from any thread.
class CupsConnection {
 public:
  using Clock = CallCutoff::Clock;

  // server: the scheduler's socket path or host[:port]; empty: the one the CUPS library picks
  // for the calling thread (CUPS_SERVER, client.conf, the local scheduler).
  explicit CupsConnection(std::string server);
  ~CupsConnection();
  CupsConnection(const CupsConnection&) = delete;
  CupsConnection& operator=(const CupsConnection&) = delete;

  // Begins a call that may wait bound, connecting first unless connected. False, with the call
  // given up, when too little time is left before the cut-off or the scheduler cannot be reached
  // in time.
  bool Begin(std::chrono::milliseconds bound);
  // The connection of the call begun.
  _http_s* Http() const { return http_; }
  // The call begun gave up waiting: its bound or the cut-off passed. The connection is then in
  // the middle of a request and must be closed before the next call.
  bool GaveUp() const { return gaveUp_; }
  // Drops the connection; the scheduler discards a request it had not received whole.
  void Close();
  // Hands request (taking it) to the scheduler on a connection of its own without waiting for
  // an answer: connecting may take bound, writing does not wait. A scheduler that does not answer
  // now carries the request out once it reads it. False when it could not be handed over.
  bool SendWithoutAnswer(_ipp_s* request, std::chrono::milliseconds bound);
  void CutOffAt(Clock::time_point deadline) { cutoff_.CutOffAt(deadline); }

 private:
  bool Connect();
  bool Reusable() const;
  static int KeepWaiting(_http_s* http, void* connection);

  std::string server_;
  _http_s* http_ = nullptr;
  CallCutoff cutoff_;
  Clock::time_point deadline_;
  bool gaveUp_ = false;
};

// Said of a call that gave up waiting.
inline constexpr char kServiceDoesNotAnswer[] = "The print service does not answer";

}  // namespace quillaven
