// NETLINK_SOCK_DIAG look-ups by exact four-tuple; they need no privileges.
#include "platform/posix/socket_owner.h"

#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

namespace quillaven {
namespace {

struct DiagRequest {
  nlmsghdr header;
  inet_diag_req_v2 request;
};

// What the kernel says of one socket.
struct SocketFacts {
  unsigned char state;
  uid_t user;
  unsigned inode;  // 0: no process holds the socket: none has taken it yet, or its owner closed it
};

// A question about the TCP socket of family between the two ports (in network order); its
// addresses are filled in by the caller.
DiagRequest RequestFor(unsigned char family, std::uint16_t localPort, std::uint16_t remotePort) {
  DiagRequest message{};
  message.header.nlmsg_len = sizeof message;
  message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
  message.header.nlmsg_flags = NLM_F_REQUEST;
  message.request.sdiag_family = family;
  message.request.sdiag_protocol = IPPROTO_TCP;
  message.request.idiag_states = ~0u;
  message.request.id.idiag_sport = localPort;
  message.request.id.idiag_dport = remotePort;
  message.request.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
  message.request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
  return message;
}

DiagRequest MakeRequest(const sockaddr_in& local, const sockaddr_in& remote) {
  DiagRequest message = RequestFor(AF_INET, local.sin_port, remote.sin_port);
  message.request.id.idiag_src[0] = local.sin_addr.s_addr;
  message.request.id.idiag_dst[0] = remote.sin_addr.s_addr;
  return message;
}

// The same for an IPv6 socket.
DiagRequest MakeRequest(const sockaddr_in6& local, const sockaddr_in6& remote) {
  DiagRequest message = RequestFor(AF_INET6, local.sin6_port, remote.sin6_port);
  std::memcpy(message.request.id.idiag_src, &local.sin6_addr, sizeof local.sin6_addr);
  std::memcpy(message.request.id.idiag_dst, &remote.sin6_addr, sizeof remote.sin6_addr);
  return message;
}

// The kernel's entry for the socket local <-> remote; a remote of 0.0.0.0:0 finds the listener
// on local. None when there is no such socket or the kernel cannot be asked.
template <typename Address>
std::optional<SocketFacts> LookUp(const Address& local, const Address& remote) {
  const int fd = socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
  if (fd < 0) return std::nullopt;
  DiagRequest message = MakeRequest(local, remote);
  sockaddr_nl kernel{};
  kernel.nl_family = AF_NETLINK;
  std::optional<SocketFacts> facts;
  alignas(nlmsghdr) char answer[8192];
  if (sendto(fd, &message, sizeof message, 0, reinterpret_cast<sockaddr*>(&kernel),
             sizeof kernel) == sizeof message) {
    const ssize_t got = recv(fd, answer, sizeof answer, 0);
    const auto* header = reinterpret_cast<const nlmsghdr*>(answer);
    if (got > 0 && NLMSG_OK(header, static_cast<unsigned>(got)) &&
        header->nlmsg_type == SOCK_DIAG_BY_FAMILY &&
        header->nlmsg_len >= NLMSG_LENGTH(sizeof(inet_diag_msg))) {
      const auto* entry = static_cast<const inet_diag_msg*>(NLMSG_DATA(header));
      facts = SocketFacts{entry->idiag_state, entry->idiag_uid, entry->idiag_inode};
    }
  }
  close(fd);
  return facts;
}

// A connection that a listener has not accepted yet: open, but held by no process. Some kernels
// name no owner for it (they say 0), so its listener's owner is asked for instead.
bool WaitsInListenerQueue(const SocketFacts& facts) {
  if (facts.inode != 0) return false;
  return facts.state == TCP_ESTABLISHED || facts.state == TCP_SYN_RECV ||
         facts.state == TCP_CLOSE_WAIT;
}

template <typename Address>
std::optional<uid_t> Holder(const Address& local, const Address& remote) {
  const auto facts = LookUp(local, remote);
  if (!facts || facts->inode == 0) return std::nullopt;
  return facts->user;
}

}  // namespace

std::optional<uid_t> HolderOfSocket(const sockaddr_in& local, const sockaddr_in& remote) {
  return Holder(local, remote);
}

std::optional<uid_t> HolderOfSocket(const sockaddr_in6& local, const sockaddr_in6& remote) {
  return Holder(local, remote);
}

std::optional<uid_t> SocketOwner(const sockaddr_in& local, const sockaddr_in& remote) {
  const auto facts = LookUp(local, remote);
  if (!facts) return std::nullopt;
  if (facts->inode != 0) return facts->user;
  // Closed by its owner: what the kernel says of it then (0, or nothing) does not name a user.
  if (!WaitsInListenerQueue(*facts)) return std::nullopt;
  sockaddr_in anyone{};
  anyone.sin_family = AF_INET;
  const auto listener = LookUp(local, anyone);
  if (!listener || listener->inode == 0 || listener->state != TCP_LISTEN) return std::nullopt;
  return listener->user;
}

}  // namespace quillaven
