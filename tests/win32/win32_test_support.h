// What the Windows tests share: other processes (the test helper, the program itself), waits that
// give up and say what they waited for, and a message loop for the thread that listens.
#pragma once

#include <windows.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace quillaven::testing {

// Every wait of a test gives up after this, well below the test's time-out.
inline constexpr std::chrono::milliseconds kTestWait{20000};

// A process the test started, killed if it is still running when this goes.
class ChildProcess {
 public:
  // Starts the program at path (empty: the first word of commandLine) with commandLine as its
  // whole command line. Started() is false when it could not be started.
  ChildProcess(const std::string& path, std::string commandLine);
  // Starts a Unix program for Wine to run, its standard handles on NUL: Wine hands a Unix
  // program the parent's standard handles, and cannot when those are not open. Wine gives no
  // handle of such a program to wait for: Wait() and Kill() do nothing for it.
  static ChildProcess Unix(std::string commandLine);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Started() const { return started_; }
  // The exit status once the process has ended within wait; -1 when it has not.
  int Wait(std::chrono::milliseconds wait = kTestWait);
  void Kill();

 private:
  ChildProcess(std::string commandLine, HANDLE null);

  bool started_ = false;
  HANDLE process_ = nullptr;
};

// The folder of the running test program, ending in "\".
std::string TestProgramFolder();
// win32_test_helper.exe, beside the test programs.
std::string HelperPath();
// quillaven.exe, in the build folder above them.
std::string ProgramPath();

// Starts the helper with its role and arguments (each quoted).
ChildProcess StartHelper(const std::string& role, const std::vector<std::string>& arguments = {});

// text as hexadecimal digits, two a byte, and back: any bytes through a command line.
std::string Hex(const std::string& text);
std::string Unhex(const std::string& hex);

// A manual-reset event of the session's namespace, named after this test run.
class NamedEvent {
 public:
  explicit NamedEvent(const std::string& name);
  ~NamedEvent();
  NamedEvent(const NamedEvent&) = delete;
  NamedEvent& operator=(const NamedEvent&) = delete;
  const std::string& Name() const { return name_; }
  void Set();
  // True once set within wait.
  bool WaitSet(std::chrono::milliseconds wait = kTestWait);

 private:
  std::string name_;
  HANDLE event_;
};

// Runs this thread's message loop until done() holds or wait has passed; done()'s last answer.
bool PumpMessagesUntil(const std::function<bool()>& done,
                       std::chrono::milliseconds wait = kTestWait);

// Waits, without a message loop, until done() holds or wait has passed; done()'s last answer.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds wait = kTestWait);

}  // namespace quillaven::testing
