// Processes, events and message loops for the Windows tests.
#include "win32_test_support.h"

#include <thread>

#include "platform/win32/executable_path_win32.h"

namespace quillaven::testing {
namespace {

// Both wait loops below look at done() at least about this often, so a change is noticed roughly
// 10 ms late at worst and the loops do not spin.
inline constexpr std::chrono::milliseconds kPollInterval{10};

// Win32 waits take an unsigned 32-bit count, so wait must not be negative: -1 ms would become
// 0xFFFFFFFF, which is INFINITE.
DWORD Milliseconds(std::chrono::milliseconds wait) { return static_cast<DWORD>(wait.count()); }

}  // namespace

ChildProcess::ChildProcess(const std::string& path, std::string commandLine) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // On failure process_ stays null, so Wait() answers -1 and Kill() does nothing.
  if (!CreateProcessA(path.empty() ? nullptr : path.c_str(), commandLine.data(), nullptr, nullptr,
                      FALSE, 0, nullptr, nullptr, &startup, &process))
    return;
  started_ = true;
  CloseHandle(process.hThread);
  process_ = process.hProcess;
}

// Takes over null and closes it whether or not the program starts; a started child has its own
// inherited copy.
ChildProcess::ChildProcess(std::string commandLine, HANDLE null) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = startup.hStdOutput = startup.hStdError = null;
  PROCESS_INFORMATION process{};
  if (CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                     &startup, &process)) {
    // Set apart from process_, because a start can succeed and still leave no process handle.
    started_ = true;
    if (process.hThread != nullptr) CloseHandle(process.hThread);
    process_ = process.hProcess;
  }
  CloseHandle(null);
}

ChildProcess ChildProcess::Unix(std::string commandLine) {
  // The TRUE makes the NUL handle inheritable; without it the child could not use it, even though
  // CreateProcessA is told to pass handles on.
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  return ChildProcess(std::move(commandLine), CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, 0,
                                                          &inherited, OPEN_EXISTING, 0, nullptr));
}

ChildProcess::~ChildProcess() {
  if (process_ == nullptr) return;
  Kill();
  CloseHandle(process_);
}

int ChildProcess::Wait(std::chrono::milliseconds wait) {
  if (process_ == nullptr || WaitForSingleObject(process_, Milliseconds(wait)) != WAIT_OBJECT_0)
    return -1;
  DWORD status = 0;
  // A process ended by Kill() reports 99 here, which is none of the helper's own statuses.
  GetExitCodeProcess(process_, &status);
  return static_cast<int>(status);
}

void ChildProcess::Kill() {
  // A wait of 0 only asks whether the process still runs; one that has already ended keeps its own
  // exit status.
  if (process_ != nullptr && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) {
    TerminateProcess(process_, 99);
    // TerminateProcess returns before the process is gone. Waiting here lets its mutexes and file
    // locks be released before the test goes on.
    WaitForSingleObject(process_, Milliseconds(kTestWait));
  }
}

std::string TestProgramFolder() { return ExecutableFolder(); }

std::string HelperPath() { return TestProgramFolder() + "win32_test_helper.exe"; }

std::string ProgramPath() { return TestProgramFolder() + "..\\quillaven.exe"; }

ChildProcess StartHelper(const std::string& role, const std::vector<std::string>& arguments) {
  std::string commandLine = "win32_test_helper.exe " + role;
  // The quotes keep a path with spaces as one argument, and an empty argument still counts when
  // the helper checks how many it got.
  for (const auto& argument : arguments) commandLine += " \"" + argument + "\"";
  return ChildProcess(HelperPath(), commandLine);
}

std::string Hex(const std::string& text) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  // unsigned char keeps bytes above 127 from giving a negative index: 0xE9 splits into 14 and 9
  // and gives "e9".
  for (const unsigned char c : text) hex.append(1, kDigits[c >> 4]).append(1, kDigits[c & 15]);
  return hex;
}

std::string Unhex(const std::string& hex) {
  std::string text;
  // A last digit without a partner is dropped: "4a6" gives the single byte 0x4A. std::stoi throws
  // when a pair does not start with a hexadecimal digit.
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    text.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return text;
}

// The process id keeps test programs running at the same time from sharing an event; a child opens
// it by the Name() it is given.
NamedEvent::NamedEvent(const std::string& name)
    : name_("quillaven-test-" + name + "-" + std::to_string(GetCurrentProcessId())),
      event_(CreateEventA(nullptr, TRUE, FALSE, name_.c_str())) {}

NamedEvent::~NamedEvent() {
  if (event_ != nullptr) CloseHandle(event_);
}

void NamedEvent::Set() { SetEvent(event_); }

bool NamedEvent::WaitSet(std::chrono::milliseconds wait) {
  return WaitForSingleObject(event_, Milliseconds(wait)) == WAIT_OBJECT_0;
}

bool PumpMessagesUntil(const std::function<bool()>& done, std::chrono::milliseconds wait) {
  const auto end = std::chrono::steady_clock::now() + wait;
  for (;;) {
    MSG message;
    // The queue is emptied before done() is asked, so messages already waiting take effect even
    // when wait is 0.
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= end) return done();
    // Without handles this is a sleep that new input ends early. The short limit is for conditions
    // that change without a message to this thread.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, Milliseconds(kPollInterval), QS_ALLINPUT);
  }
}

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds wait) {
  const auto end = std::chrono::steady_clock::now() + wait;
  while (!done()) {
    // Asks once more at the end, as the condition may have come true since the loop's own check.
    if (std::chrono::steady_clock::now() >= end) return done();
    std::this_thread::sleep_for(kPollInterval);
  }
  return true;
}

}  // namespace quillaven::testing
