// HandOffClient over a blocking IPv4 socket that only talks to a listener of this user.
#pragma once

#include "interfaces/hand_off_client.h"

namespace quillaven {

class PosixHandOffClient : public HandOffClient {
 public:
  ~PosixHandOffClient() override;
  void Connect(const std::string& address, std::uint16_t port) override;
  void Send(std::string_view bytes) override;
  // Ends the writing and waits, at most 30 s in all, for the listener's answer and close.
  std::string ReadAnswer(std::size_t limit) override;

 private:
  [[noreturn]] void Fail(int code, const char* call);
  void Drop();  // closes at once, without waiting for the listener
  void CheckListenerIsOurs();
  std::string ReadUntilClosed(std::size_t limit);

  int fd_ = -1;
};

}  // namespace quillaven
