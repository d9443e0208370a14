// The IPP requests this program builds itself, so each goes through a bounded connection.
#pragma once

#include <string>

struct _http_s;
struct _ipp_s;

namespace quillaven {

// A request of operation addressed by the uri in attribute target ("printer-uri", "job-uri"),
// made by this user.
_ipp_s* NewRequest(int operation, const char* target, const std::string& uri);
std::string PrinterUri(const std::string& queue);
std::string JobUri(int id);
// Sends request (taking it) and waits for the response; null when none came. status: the
// scheduler's or library's code, read right after the call on this thread.
_ipp_s* DoRequest(_http_s* http, _ipp_s* request, int& status);
// Get-Printer-Attributes for queue, asking for the attributes named (a null-terminated list;
// none: only whether it exists). A queue that does not exist is answered with
// IPP_STATUS_ERROR_NOT_FOUND.
_ipp_s* NewQueueRequest(const std::string& queue, const char* const* attributes = nullptr);

}  // namespace quillaven
