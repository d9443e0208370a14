// InstanceGuard over a named mutex, "QUILLAVEN" in the session's namespace.
#pragma once

#include <string>

#include "interfaces/instance_guard.h"

namespace quillaven {

inline constexpr char kInstanceMutexName[] = "QUILLAVEN";

class Win32InstanceGuard : public InstanceGuard {
 public:
  explicit Win32InstanceGuard(std::string name = kInstanceMutexName) : name_(std::move(name)) {}
  ~Win32InstanceGuard() override;
  Win32InstanceGuard(const Win32InstanceGuard&) = delete;
  Win32InstanceGuard& operator=(const Win32InstanceGuard&) = delete;

  // Creates or opens the mutex and takes it without waiting. Only a mutex taken at once counts:
  // one another process holds, one abandoned by a process that died holding it, and one that
  // cannot be created or waited for all give false. The handle stays open either way.
  bool TryTake() override;
  // Releases the mutex when this process holds it (on the thread that took it) and closes it.
  void Release() override;

 private:
  std::string name_;
  void* mutex_ = nullptr;
  bool owned_ = false;
};

}  // namespace quillaven
