// The installer over Wine's real registry and WM_SETTINGCHANGE broadcast: values written, read back
// and removed in both scopes, other values left alone, and a window of another thread told.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "envsetup/env_installer.h"
#include "interfaces/exception.h"
#include "platform/win32/registry_environment_store.h"
#include "platform/win32/setting_change_notifier.h"
#include "win32_test_support.h"

namespace quillaven {
namespace {

using testing::WaitUntil;

// Runs the installer against the registry and checks it by independent means: Read asks the
// registry directly instead of the store, and SettingChangeWindow records broadcasts on a thread
// of its own. Each test gets a fresh fixture, so notice counts start at zero, but the registry
// keys outlive it; TearDown therefore uninstalls after each test. SetUp writes to both hives, so
// the tests need write access to the machine-wide key as well.
inline constexpr char kAllUsersKey[] =
    "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";
inline constexpr char kCurrentUserKey[] = "Environment";
inline constexpr char kOtherName[] = "QUILLAVEN_TEST_NEIGHBOUR";

struct RegistryValue {
  DWORD type;
  std::string data;  // as stored, terminating zero included
};

// The value name of the scope's key as the registry holds it; nothing when it is not there.
std::optional<RegistryValue> Read(EnvironmentScope scope, const std::string& name) {
  const HKEY hive = scope == EnvironmentScope::AllUsers ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
  const char* key = scope == EnvironmentScope::AllUsers ? kAllUsersKey : kCurrentUserKey;
  DWORD type = 0, size = 0;
  // The call without a buffer only asks for the size. Any type is accepted so that a wrong one
  // reaches the caller's check, and RRF_NOEXPAND keeps an expandable string as stored instead of
  // substituting its %NAMES%.
  if (RegGetValueA(hive, key, name.c_str(), RRF_RT_ANY | RRF_NOEXPAND, &type, nullptr, &size) !=
      ERROR_SUCCESS)
    return std::nullopt;
  std::string data(size, '\0');
  if (RegGetValueA(hive, key, name.c_str(), RRF_RT_ANY | RRF_NOEXPAND, &type, data.data(), &size) !=
      ERROR_SUCCESS)
    return std::nullopt;
  // The second call reports the bytes really copied, which can be fewer than the size first given.
  data.resize(size);
  return RegistryValue{type, data};
}

// A top-level window on a thread of its own that keeps the text of each WM_SETTINGCHANGE.
class SettingChangeWindow {
 public:
  SettingChangeWindow() : thread_([this] { Run(); }) {
    // Run sets ready_ after window_ and threadId_, so once it is seen both can be read here
    // without the mutex.
    WaitUntil([this] { return ready_.load(); });
  }
  ~SettingChangeWindow() {
    // WM_QUIT ends the message loop in Run, which then destroys the window on the thread that
    // created it, as Windows requires. The join keeps the members alive until that is done.
    PostThreadMessageA(threadId_, WM_QUIT, 0, 0);
    thread_.join();
  }
  bool Ready() const { return window_ != nullptr; }
  std::vector<std::string> Notices() const {
    std::lock_guard lock(mutex_);
    return notices_;
  }

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Null for the messages that arrive during CreateWindowExA, before Run has stored the pointer.
    auto* self = reinterpret_cast<SettingChangeWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (message == WM_SETTINGCHANGE && self != nullptr) {
      std::lock_guard lock(self->mutex_);
      // The text is copied because the sender's pointer holds only during this call.
      self->notices_.emplace_back(lParam != 0 ? reinterpret_cast<const char*>(lParam) : "");
    }
    return DefWindowProcA(window, message, wParam, lParam);
  }
  void Run() {
    threadId_ = GetCurrentThreadId();
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = Procedure;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "QuillavenTestSettingChange";
    // The result is not checked: the class stays registered for the life of the process, so from
    // the second fixture on this fails and CreateWindowExA finds the class already there.
    RegisterClassA(&windowClass);
    // No parent makes this a top-level window, which broadcasts reach even while it is hidden;
    // they pass over child and message-only windows.
    window_ = CreateWindowExA(0, windowClass.lpszClassName, "test", WS_OVERLAPPEDWINDOW, 0, 0, 10,
                              10, nullptr, nullptr, windowClass.hInstance, nullptr);
    if (window_ != nullptr)
      SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    // Comes after the user data is set, so a broadcast sent once the constructor returns finds
    // self in Procedure.
    ready_ = true;
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
    if (window_ != nullptr) DestroyWindow(window_);
  }

  mutable std::mutex mutex_;
  std::vector<std::string> notices_;
  std::atomic<bool> ready_{false};
  HWND window_ = nullptr;
  DWORD threadId_ = 0;
  // Declared last so that the mutex, the list and the flag exist before the thread starts using
  // them.
  std::thread thread_;
};

class EnvironmentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(window_.Ready()) << "no test window";
    // A neighbour in each key that the installer must leave alone.
    for (const auto scope : {EnvironmentScope::AllUsers, EnvironmentScope::CurrentUser})
      ASSERT_TRUE(store_.Open(scope, true)->SetValue(kOtherName, "stays"));
  }
  void TearDown() override { installer_.UninstallEnvironment(); }

  // Waits until the window has seen count notices in all.
  bool Notified(std::size_t count) {
    // The wait ends at count or more, then the exact comparison catches extras: with 3 notices
    // seen, Notified(2) is false. An extra one that arrives later shows up only in the next call,
    // as the count is a running total.
    return WaitUntil([&] { return window_.Notices().size() >= count; }) &&
           window_.Notices().size() == count;
  }
  void ExpectInstalledIn(EnvironmentScope scope, const ProgramPaths& paths) {
    for (const auto& [name, value] : VariableValues(paths)) {
      const auto stored = Read(scope, name);
      ASSERT_TRUE(stored) << name;
      EXPECT_EQ(stored->type, static_cast<DWORD>(REG_SZ)) << name;
      // The stored data includes the terminating zero, so a value written one byte short would
      // fail here.
      EXPECT_EQ(stored->data, value + std::string(1, '\0')) << name;
    }
  }
  void ExpectNoneIn(EnvironmentScope scope) {
    for (const auto name : kVariableNames) EXPECT_FALSE(Read(scope, std::string(name))) << name;
  }

  SettingChangeWindow window_;
  RegistryEnvironmentStore store_;
  SettingChangeNotifier notifier_;
  EnvironmentInstaller installer_{store_, notifier_};
  // A percent sign is never expanded: the values are plain strings.
  const ProgramPaths paths_{
      "C:\\Spool %USERNAME%\\quillaven.exe", "C:\\Spool %USERNAME%\\",
      "C:\\Spool %USERNAME%\\jobs\\",        "C:\\Spool %USERNAME%\\xml\\",
      "C:\\Spool %USERNAME%\\temp\\",        "C:\\Spool %USERNAME%\\ambrel.exe"};
};

TEST_F(EnvironmentTest, InstallWritesPlainStringsIntoTheChosenScopeOnlyAndBroadcastsTwice) {
  for (const auto scope : {EnvironmentScope::CurrentUser, EnvironmentScope::AllUsers}) {
    // Totals run on between the rounds: the first goes from 0 to 2, the second from 2 to 4.
    const std::size_t before = window_.Notices().size();
    installer_.SetEnvironment(paths_, scope);
    ExpectInstalledIn(scope, paths_);
    // In the second round the user's values from the first must be gone, so choosing a scope also
    // clears the other.
    ExpectNoneIn(scope == EnvironmentScope::AllUsers ? EnvironmentScope::CurrentUser
                                                     : EnvironmentScope::AllUsers);
    ASSERT_TRUE(Notified(before + 2)) << "notices seen: " << window_.Notices().size();
    EXPECT_EQ(window_.Notices().back(), "Environment");
  }
  for (const auto scope : {EnvironmentScope::AllUsers, EnvironmentScope::CurrentUser})
    EXPECT_EQ(Read(scope, kOtherName)->data, std::string("stays", 6));
}

TEST_F(EnvironmentTest, UninstallRemovesTheFiveFromBothScopesAndBroadcastsOnce) {
  installer_.InstallEnvironment(paths_, EnvironmentScope::AllUsers);
  installer_.InstallEnvironment(paths_, EnvironmentScope::CurrentUser);
  // One notice for each InstallEnvironment. Waiting for both here means the third, checked below,
  // comes from the uninstall.
  ASSERT_TRUE(Notified(2));
  installer_.UninstallEnvironment();
  ExpectNoneIn(EnvironmentScope::AllUsers);
  ExpectNoneIn(EnvironmentScope::CurrentUser);
  EXPECT_TRUE(Notified(3));
  EXPECT_TRUE(Read(EnvironmentScope::CurrentUser, kOtherName));
}

TEST_F(EnvironmentTest, UninstallWithNothingInstalledRaisesNothingAndBroadcastsEachTime) {
  // Clears whatever may be there, so the second call surely finds nothing; each adds one notice.
  installer_.UninstallEnvironment();
  EXPECT_NO_THROW(installer_.UninstallEnvironment());
  EXPECT_TRUE(Notified(2));
}

TEST_F(EnvironmentTest, AValueTheRegistryCannotGiveBackStopsThePassWithTheErrorText) {
  ProgramPaths broken = paths_;
  // The explicit length keeps all 7 characters; without it the string would end at the NUL as
  // "C:\x".
  broken.XmlDir = std::string("C:\\x\0y\\", 7);
  try {
    installer_.InstallEnvironment(broken, EnvironmentScope::CurrentUser);
    FAIL() << "a value with a NUL byte was stored";
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message(), "Failed to set data for 'KVL_DATA_PATH'");
  }
  // There is no rollback: a value written before the failing one stays, and one after it is never
  // reached.
  EXPECT_TRUE(Read(EnvironmentScope::CurrentUser, "QUILLAVENJOBS"));
  EXPECT_FALSE(Read(EnvironmentScope::CurrentUser, "AMBREL"));
}

}  // namespace
}  // namespace quillaven
