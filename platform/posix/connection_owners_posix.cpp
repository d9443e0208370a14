// ConnectionOwnersPosix: the kernel's socket diagnostics, by the connection's exact four-tuple.
#include "platform/posix/connection_owners_posix.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <unistd.h>

#include <optional>

#include "platform/posix/socket_owner.h"

namespace quillaven {
namespace {

// The holder of the socket whose own end is ends' client end; none when it is not known.
std::optional<uid_t> ClientHolder(const ConnectionOwners::Ends& ends) {
  sockaddr_in client{}, server{};
  if (inet_pton(AF_INET, ends.clientAddress.c_str(), &client.sin_addr) == 1 &&
      inet_pton(AF_INET, ends.serverAddress.c_str(), &server.sin_addr) == 1) {
    client.sin_family = server.sin_family = AF_INET;
    client.sin_port = htons(ends.clientPort);
    server.sin_port = htons(ends.serverPort);
    return HolderOfSocket(client, server);
  }
  sockaddr_in6 client6{}, server6{};
  if (inet_pton(AF_INET6, ends.clientAddress.c_str(), &client6.sin6_addr) == 1 &&
      inet_pton(AF_INET6, ends.serverAddress.c_str(), &server6.sin6_addr) == 1) {
    client6.sin6_family = server6.sin6_family = AF_INET6;
    client6.sin6_port = htons(ends.clientPort);
    server6.sin6_port = htons(ends.serverPort);
    return HolderOfSocket(client6, server6);
  }
  return std::nullopt;
}

}  // namespace

ConnectionOwners::Owner ConnectionOwnersPosix::OwnerOf(const Ends& ends, std::string& who) const {
  const auto user = ClientHolder(ends);
  if (!user) return Owner::kUnknown;
  if (*user == geteuid()) return Owner::kThisUser;
  who = "user " + std::to_string(*user);
  return Owner::kOtherUser;
}

}  // namespace quillaven
