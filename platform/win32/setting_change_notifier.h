// EnvironmentNotifier over the WM_SETTINGCHANGE broadcast by which Windows programs learn that the
// persistent environment has changed; they read the new values from the registry themselves.
#pragma once

#include "interfaces/environment_store.h"

namespace quillaven {

// Each top-level window may take this long to answer; a hung one is passed over at once.
inline constexpr unsigned kSettingChangeTimeoutMs = 5000;

class SettingChangeNotifier : public EnvironmentNotifier {
 public:
  // Broadcasts WM_SETTINGCHANGE with "Environment" to every top-level window and waits for their
  // answers (SendMessageTimeoutA, abort if hung); the change itself and the result are not used.
  void EnvironmentChanged(const EnvironmentChange& change) override;
};

}  // namespace quillaven
