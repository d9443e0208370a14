// The owner of a loopback connection from Wine's real TCP table: a connection this process holds
// both ends of is this user's where the system names its owning process, and unknown where it does
// not (Wine names process 0 for a connection no process has sent or received on yet, and for every
// IPv6 one); never another user's. Ends that are no connection are unknown.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <windows.h>

#include <iphlpapi.h>

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/connection_owners_win32.h"
#include "platform/win32/winsock_session.h"

namespace quillaven {
namespace {

using Owner = ConnectionOwners::Owner;

// Whether this runs under Wine, which says so through its ntdll.
bool UnderWine() {
  const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// The owning process the TCP table gives the client end of ends; none when it lists no such row.
std::optional<DWORD> TablePid(const ConnectionOwners::Ends& ends) {
  const bool v4 = ends.clientAddress.find(':') == std::string::npos;
  const ULONG family = v4 ? AF_INET : AF_INET6;
  DWORD size = 0;
  GetExtendedTcpTable(nullptr, &size, FALSE, family, TCP_TABLE_OWNER_PID_ALL, 0);
  std::vector<unsigned char> table(size + 4096);
  size = static_cast<DWORD>(table.size());
  if (GetExtendedTcpTable(table.data(), &size, FALSE, family, TCP_TABLE_OWNER_PID_ALL, 0) !=
      NO_ERROR)
    return std::nullopt;
  if (v4) {
    in_addr client{};
    inet_pton(AF_INET, ends.clientAddress.c_str(), &client);
    const auto* rows = reinterpret_cast<const MIB_TCPTABLE_OWNER_PID*>(table.data());
    for (DWORD i = 0; i < rows->dwNumEntries; ++i)
      if (rows->table[i].dwLocalAddr == client.s_addr &&
          rows->table[i].dwLocalPort == htons(ends.clientPort) &&
          rows->table[i].dwRemotePort == htons(ends.serverPort))
        return rows->table[i].dwOwningPid;
    return std::nullopt;
  }
  in6_addr client{};
  inet_pton(AF_INET6, ends.clientAddress.c_str(), &client);
  const auto* rows = reinterpret_cast<const MIB_TCP6TABLE_OWNER_PID*>(table.data());
  for (DWORD i = 0; i < rows->dwNumEntries; ++i)
    if (std::memcmp(rows->table[i].ucLocalAddr, &client, 16) == 0 &&
        rows->table[i].dwLocalPort == htons(ends.clientPort) &&
        rows->table[i].dwRemotePort == htons(ends.serverPort))
      return rows->table[i].dwOwningPid;
  return std::nullopt;
}

std::string AddressOf(const sockaddr_storage& address) {
  char text[INET6_ADDRSTRLEN] = {};
  const void* raw =
      address.ss_family == AF_INET
          ? static_cast<const void*>(&reinterpret_cast<const sockaddr_in&>(address).sin_addr)
          : static_cast<const void*>(&reinterpret_cast<const sockaddr_in6&>(address).sin6_addr);
  inet_ntop(address.ss_family, raw, text, sizeof text);
  return text;
}

std::uint16_t PortOf(const sockaddr_storage& address) {
  return ntohs(address.ss_family == AF_INET
                   ? reinterpret_cast<const sockaddr_in&>(address).sin_port
                   : reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
}

// A loopback connection of this process on the family's loopback address, both ends open while
// it lives.
class LoopbackConnection {
 public:
  explicit LoopbackConnection(int family) {
    sockaddr_storage where{};
    int size = 0;
    if (family == AF_INET) {
      auto& v4 = reinterpret_cast<sockaddr_in&>(where);
      v4.sin_family = AF_INET;
      v4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      size = sizeof v4;
    } else {
      auto& v6 = reinterpret_cast<sockaddr_in6&>(where);
      v6.sin6_family = AF_INET6;
      v6.sin6_addr = in6addr_loopback;
      size = sizeof v6;
    }
    listener_ = socket(family, SOCK_STREAM, IPPROTO_TCP);
    if (bind(listener_, reinterpret_cast<sockaddr*>(&where), size) != 0 ||
        listen(listener_, 1) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&where), &size) != 0)
      return;
    client_ = socket(family, SOCK_STREAM, IPPROTO_TCP);
    if (connect(client_, reinterpret_cast<sockaddr*>(&where), size) != 0) return;
    server_ = accept(listener_, nullptr, nullptr);
    sockaddr_storage clientEnd{}, serverEnd{};
    int clientSize = sizeof clientEnd, serverSize = sizeof serverEnd;
    if (server_ == INVALID_SOCKET ||
        getpeername(server_, reinterpret_cast<sockaddr*>(&clientEnd), &clientSize) != 0 ||
        getsockname(server_, reinterpret_cast<sockaddr*>(&serverEnd), &serverSize) != 0)
      return;
    ends_ = {AddressOf(clientEnd), PortOf(clientEnd), AddressOf(serverEnd), PortOf(serverEnd)};
    open_ = true;
  }
  ~LoopbackConnection() {
    for (const SOCKET s : {client_, server_, listener_})
      if (s != INVALID_SOCKET) closesocket(s);
  }
  bool Open() const { return open_; }
  // A byte from the client's end, taken at the server's: both ends have been used.
  bool Exchange() {
    char byte = 'x';
    return send(client_, &byte, 1, 0) == 1 && recv(server_, &byte, 1, 0) == 1;
  }
  const ConnectionOwners::Ends& Ends() const { return ends_; }

 private:
  SOCKET listener_ = INVALID_SOCKET;
  SOCKET client_ = INVALID_SOCKET;
  SOCKET server_ = INVALID_SOCKET;
  ConnectionOwners::Ends ends_;
  bool open_ = false;
};

class ConnectionOwnersWin32Test : public ::testing::TestWithParam<int> {
 protected:
  WinsockSession winsock_;
  ConnectionOwnersWin32 owners_;
};

TEST_P(ConnectionOwnersWin32Test, ThisProcesssConnectionIsThisUsersOrUnknownUnderWine) {
  ASSERT_EQ(winsock_.Error(), 0);
  const LoopbackConnection connection(GetParam());
  ASSERT_TRUE(connection.Open()) << "no loopback connection: " << WSAGetLastError();
  std::string who;
  const Owner owner = owners_.OwnerOf(connection.Ends(), who);
  if (UnderWine()) {
    // The table lists the connection, but with no process for it.
    EXPECT_EQ(TablePid(connection.Ends()), std::optional<DWORD>(0));
    EXPECT_EQ(owner, Owner::kUnknown)
        << "this Wine names the owning process of a connection: the Windows program's endpoint "
           "can be driven end to end by a Windows client";
  } else {
    EXPECT_EQ(owner, Owner::kThisUser);
  }
  EXPECT_TRUE(who.empty()) << who;
}

// Wine names the process of an IPv4 connection once the process has used it (it holds the
// socket's descriptor then); of an IPv6 one never.
TEST_P(ConnectionOwnersWin32Test, OnceItHasSentThisProcesssConnectionIsThisUsersBarIPv6UnderWine) {
  ASSERT_EQ(winsock_.Error(), 0);
  LoopbackConnection connection(GetParam());
  ASSERT_TRUE(connection.Open()) << "no loopback connection: " << WSAGetLastError();
  ASSERT_TRUE(connection.Exchange()) << WSAGetLastError();
  std::string who;
  const Owner owner = owners_.OwnerOf(connection.Ends(), who);
  if (UnderWine() && GetParam() == AF_INET6) {
    EXPECT_EQ(TablePid(connection.Ends()), std::optional<DWORD>(0));
    EXPECT_EQ(owner, Owner::kUnknown);
  } else {
    EXPECT_EQ(TablePid(connection.Ends()), std::optional<DWORD>(GetCurrentProcessId()));
    EXPECT_EQ(owner, Owner::kThisUser);
  }
  EXPECT_TRUE(who.empty()) << who;
}

TEST_P(ConnectionOwnersWin32Test, EndsThatAreNoConnectionAreUnknown) {
  ASSERT_EQ(winsock_.Error(), 0);
  const LoopbackConnection connection(GetParam());
  ASSERT_TRUE(connection.Open());
  ConnectionOwners::Ends none = connection.Ends();
  none.clientPort = static_cast<std::uint16_t>(none.clientPort ^ 0x5555);
  std::string who;
  EXPECT_EQ(owners_.OwnerOf(none, who), Owner::kUnknown);
  EXPECT_EQ(owners_.OwnerOf({"not an address", 1, "127.0.0.1", 2}, who), Owner::kUnknown);
}

INSTANTIATE_TEST_SUITE_P(Families, ConnectionOwnersWin32Test, ::testing::Values(AF_INET, AF_INET6),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(info.param == AF_INET ? "IPv4" : "IPv6");
                         });

}  // namespace
}  // namespace quillaven
