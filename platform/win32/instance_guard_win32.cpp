// The single-instance guard: CreateMutexA without initial ownership, then a wait of no time.
#include "platform/win32/instance_guard_win32.h"

#include <windows.h>

namespace quillaven {

Win32InstanceGuard::~Win32InstanceGuard() { Release(); }

bool Win32InstanceGuard::TryTake() {
  if (mutex_ == nullptr) mutex_ = CreateMutexA(nullptr, FALSE, name_.c_str());
  if (mutex_ == nullptr) return false;
  owned_ = WaitForSingleObject(mutex_, 0) == WAIT_OBJECT_0;
  return owned_;
}

void Win32InstanceGuard::Release() {
  if (owned_) ReleaseMutex(mutex_);
  owned_ = false;
  if (mutex_ != nullptr) CloseHandle(mutex_);
  mutex_ = nullptr;
}

}  // namespace quillaven
