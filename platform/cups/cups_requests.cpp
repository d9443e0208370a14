// IPP requests: addresses, the requesting user, and the one call that sends them.
#include "platform/cups/cups_requests.h"

#include <cups/cups.h>

namespace quillaven {

// Builds IPP requests and sends them over a connection the caller has already begun. PrinterUri or
// JobUri names the object, NewRequest puts that address and the user into the operation group, and
// callers may append further operation attributes before sending. DoRequest uses the request up;
// the response it returns is the caller's to release with ippDelete.
_ipp_s* NewRequest(int operation, const char* target, const std::string& uri) {
  ipp_t* request = ippNewRequest(static_cast<ipp_op_t>(operation));
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, target, nullptr, uri.c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
               cupsUser());
  return request;
}

// The coding flag percent-encodes what a URI cannot hold: queue "a b" becomes "/printers/a%20b".
// "localhost" only names the object; the connection given to DoRequest decides which scheduler is
// asked.
std::string PrinterUri(const std::string& queue) {
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof(uri), "ipp", nullptr, "localhost", ippPort(),
                   "/printers/%s", queue.c_str());
  return uri;
}

std::string JobUri(int id) {
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof(uri), "ipp", nullptr, "localhost", ippPort(),
                   "/jobs/%d", id);
  return uri;
}

_ipp_s* DoRequest(_http_s* http, _ipp_s* request, int& status) {
  ipp_t* response = cupsDoRequest(http, request, "/");
  status = cupsLastError();
  return response;
}

_ipp_s* NewQueueRequest(const std::string& queue, const char* const* attributes) {
  static const char* const kOnlyItsName[] = {"printer-name", nullptr};
  if (attributes == nullptr) attributes = kOnlyItsName;
  // The closing null is not counted: {"printer-state", "printer-is-accepting-jobs", nullptr} gives
  // 2.
  int count = 0;
  while (attributes[count] != nullptr) ++count;
  ipp_t* request = NewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES, "printer-uri", PrinterUri(queue));
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", count, nullptr,
                attributes);
  return request;
}

}  // namespace quillaven
