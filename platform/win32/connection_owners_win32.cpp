// ConnectionOwnersWin32: GetExtendedTcpTable with the owning processes, by the connection's exact
// four-tuple, then OpenProcess and the process token's user beside this process's own.
#include "platform/win32/connection_owners_win32.h"

// Winsock before windows.h, and the helper API after both.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <windows.h>

#include <iphlpapi.h>

#include <cstring>
#include <memory>
#include <vector>

namespace quillaven {
namespace {

// The whole TCP table of family with owning processes; empty when it cannot be had.
std::vector<unsigned char> TcpTable(ULONG family) {
  std::vector<unsigned char> table;
  DWORD size = 0;
  for (int attempt = 0; attempt < 4; ++attempt) {
    const DWORD result = GetExtendedTcpTable(table.empty() ? nullptr : table.data(), &size, FALSE,
                                             family, TCP_TABLE_OWNER_PID_ALL, 0);
    if (result == NO_ERROR) return table;
    if (result != ERROR_INSUFFICIENT_BUFFER) break;
    table.resize(size);
  }
  return {};
}

// The process holding the client's end of ends; 0 when none is named.
DWORD ClientProcess(const ConnectionOwners::Ends& ends) {
  in_addr client4{}, server4{};
  if (inet_pton(AF_INET, ends.clientAddress.c_str(), &client4) == 1 &&
      inet_pton(AF_INET, ends.serverAddress.c_str(), &server4) == 1) {
    auto table = TcpTable(AF_INET);
    if (table.empty()) return 0;
    const auto* rows = reinterpret_cast<const MIB_TCPTABLE_OWNER_PID*>(table.data());
    for (DWORD i = 0; i < rows->dwNumEntries; ++i) {
      const auto& row = rows->table[i];
      if (row.dwLocalAddr == client4.s_addr && row.dwRemoteAddr == server4.s_addr &&
          row.dwLocalPort == htons(ends.clientPort) && row.dwRemotePort == htons(ends.serverPort))
        return row.dwOwningPid;
    }
    return 0;
  }
  in6_addr client6{}, server6{};
  if (inet_pton(AF_INET6, ends.clientAddress.c_str(), &client6) != 1 ||
      inet_pton(AF_INET6, ends.serverAddress.c_str(), &server6) != 1)
    return 0;
  auto table = TcpTable(AF_INET6);
  if (table.empty()) return 0;
  const auto* rows = reinterpret_cast<const MIB_TCP6TABLE_OWNER_PID*>(table.data());
  for (DWORD i = 0; i < rows->dwNumEntries; ++i) {
    const auto& row = rows->table[i];
    if (std::memcmp(row.ucLocalAddr, &client6, 16) == 0 &&
        std::memcmp(row.ucRemoteAddr, &server6, 16) == 0 &&
        row.dwLocalPort == htons(ends.clientPort) && row.dwRemotePort == htons(ends.serverPort))
      return row.dwOwningPid;
  }
  return 0;
}

// The user's SID in process's token; empty when it cannot be read.
std::vector<unsigned char> TokenUser(HANDLE process) {
  HANDLE token = nullptr;
  if (!OpenProcessToken(process, TOKEN_QUERY, &token)) return {};
  DWORD size = 0;
  GetTokenInformation(token, ::TokenUser, nullptr, 0, &size);
  std::vector<unsigned char> user(size);
  if (size == 0 || !GetTokenInformation(token, ::TokenUser, user.data(), size, &size)) user.clear();
  CloseHandle(token);
  return user;
}

}  // namespace

ConnectionOwners::Owner ConnectionOwnersWin32::OwnerOf(const Ends& ends, std::string& who) const {
  const DWORD pid = ClientProcess(ends);
  if (pid == 0) return Owner::kUnknown;
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (process == nullptr) return Owner::kUnknown;
  const auto theirs = TokenUser(process);
  CloseHandle(process);
  const auto ours = TokenUser(GetCurrentProcess());
  if (theirs.empty() || ours.empty()) return Owner::kUnknown;
  const auto* theirSid = reinterpret_cast<const TOKEN_USER*>(theirs.data())->User.Sid;
  const auto* ourSid = reinterpret_cast<const TOKEN_USER*>(ours.data())->User.Sid;
  if (EqualSid(const_cast<PSID>(theirSid), const_cast<PSID>(ourSid))) return Owner::kThisUser;
  who = "process " + std::to_string(pid);
  return Owner::kOtherUser;
}

}  // namespace quillaven
