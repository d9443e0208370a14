// win32_test_helper.exe: the other process of the Windows tests. Its first argument names its
// role; it reports through its exit status (0: done as asked, 1: refused, 2: a wait gave up, 3:
// usage) and, where there is more to say, on standard error.
//   race-mutex GATE RELEASE      waits for GATE, takes the instance guard; when taken, holds it
//                                until RELEASE is set
//   hold-mutex READY             takes the instance guard, sets READY, holds it until killed
//   send HEX-TEXT                forwards the text to 127.0.0.1:37051 as a forwarding start does
//   hold-file PATH READY         locks PATH, sets READY, holds it until killed
//   lock-file PATH               tries to lock PATH and lets it go again
//   read-file PATH               reads PATH as a ticket is read
#include <windows.h>

#include <iostream>
#include <string>
#include <vector>

#include "app/forwarding_start.h"
#include "interfaces/exception.h"
#include "platform/win32/file_locks_win32.h"
#include "platform/win32/hand_off_client_win32.h"
#include "platform/win32/instance_guard_win32.h"
#include "win32_test_support.h"

namespace {

using namespace quillaven;
using quillaven::testing::kTestWait;

enum Status { kDone = 0, kRefused = 1, kGaveUp = 2, kUsage = 3 };

bool WaitForEvent(const std::string& name) {
  HANDLE event = OpenEventA(SYNCHRONIZE, FALSE, name.c_str());
  if (event == nullptr) return false;
  const bool set =
      WaitForSingleObject(event, static_cast<DWORD>(kTestWait.count())) == WAIT_OBJECT_0;
  CloseHandle(event);
  return set;
}

void SetNamedEvent(const std::string& name) {
  HANDLE event = OpenEventA(EVENT_MODIFY_STATE, FALSE, name.c_str());
  if (event != nullptr) SetEvent(event);
  if (event != nullptr) CloseHandle(event);
}

// Holds what it took until the test kills this process.
[[noreturn]] void HoldUntilKilled() {
  Sleep(static_cast<DWORD>(kTestWait.count()));
  ExitProcess(kGaveUp);
}

int RaceMutex(const std::string& gate, const std::string& release) {
  if (!WaitForEvent(gate)) return kGaveUp;
  Win32InstanceGuard guard;
  if (!guard.TryTake()) return kRefused;
  if (!WaitForEvent(release)) return kGaveUp;
  guard.Release();
  return kDone;
}

int HoldMutex(const std::string& ready) {
  Win32InstanceGuard guard;
  if (!guard.TryTake()) return kRefused;
  SetNamedEvent(ready);
  HoldUntilKilled();
}

int Send(const std::string& hex) {
  try {
    Win32HandOffClient client;
    ForwardToRunningInstance(client, quillaven::testing::Unhex(hex));
    return kDone;
  } catch (const Exception& error) {
    std::cerr << error.Message() << '\n';
    return kRefused;
  }
}

int HoldFile(const std::string& path, const std::string& ready) {
  auto held = Win32FileLocks().LockFile(path);
  if (!held) return kRefused;
  SetNamedEvent(ready);
  HoldUntilKilled();
}

int TryLock(const std::string& path) { return Win32FileLocks().LockFile(path) ? kDone : kRefused; }

int TryRead(const std::string& path) {
  try {
    Win32FileLocks().ReadSharedFile(path);
    return kDone;
  } catch (const EFOpenError&) {
    return kRefused;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const auto has = [&](std::size_t count) { return args.size() == count; };
  const std::string role = args.empty() ? std::string() : args[0];
  if (role == "race-mutex" && has(3)) return RaceMutex(args[1], args[2]);
  if (role == "hold-mutex" && has(2)) return HoldMutex(args[1]);
  if (role == "send" && has(2)) return Send(args[1]);
  if (role == "hold-file" && has(3)) return HoldFile(args[1], args[2]);
  if (role == "lock-file" && has(2)) return TryLock(args[1]);
  if (role == "read-file" && has(2)) return TryRead(args[1]);
  std::cerr << "usage: see win32_test_helper.cpp\n";
  return kUsage;
}
