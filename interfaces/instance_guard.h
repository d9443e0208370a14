// The single-instance guard: one process at a time holds it under the name "QUILLAVEN".
#pragma once

namespace quillaven {

class InstanceGuard {
 public:
  virtual ~InstanceGuard() = default;
  // Takes the guard without waiting; false when another process holds it or it cannot be had.
  virtual bool TryTake() = 0;
  // Lets the guard go, so the next start can become the running instance.
  virtual void Release() = 0;
};

}  // namespace quillaven
