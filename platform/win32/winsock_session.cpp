// WSAStartup for Winsock 2.2 and the WSACleanup that balances it.
#include "platform/win32/winsock_session.h"

#include <winsock2.h>

namespace quillaven {

WinsockSession::WinsockSession() {
  WSADATA data;
  error_ = WSAStartup(MAKEWORD(2, 2), &data);
}

WinsockSession::~WinsockSession() {
  if (error_ == 0) WSACleanup();
}

}  // namespace quillaven
