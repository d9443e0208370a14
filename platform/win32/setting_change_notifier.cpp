// SendMessageTimeoutA(HWND_BROADCAST, WM_SETTINGCHANGE, 0, "Environment", SMTO_ABORTIFHUNG, 5000).
#include "platform/win32/setting_change_notifier.h"

#include <windows.h>

namespace quillaven {
namespace {

// Tells top-level windows that the environment changed, naming the area in the message's text
// parameter; a window that fails to answer is not reported to the caller.
inline constexpr char kEnvironmentArea[] = "Environment";

}  // namespace

void SettingChangeNotifier::EnvironmentChanged(const EnvironmentChange&) {
  DWORD_PTR result = 0;
  SendMessageTimeoutA(HWND_BROADCAST, WM_SETTINGCHANGE, 0,
                      reinterpret_cast<LPARAM>(kEnvironmentArea), SMTO_ABORTIFHUNG,
                      kSettingChangeTimeoutMs, &result);
}

}  // namespace quillaven
