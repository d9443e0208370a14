// Winsock, started for as long as an object of this class lives.
#pragma once

namespace quillaven {

class WinsockSession {
 public:
  WinsockSession();
  ~WinsockSession();
  WinsockSession(const WinsockSession&) = delete;
  WinsockSession& operator=(const WinsockSession&) = delete;

  // 0 when Winsock started; otherwise its error, which every socket call then reports too.
  int Error() const { return error_; }

 private:
  int error_;
};

}  // namespace quillaven
