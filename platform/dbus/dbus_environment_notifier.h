// EnvironmentNotifier over the session bus: the bus's activation environment and the user's
// service manager learn the change, so programs they start from now on see it.
#pragma once

#include <string>

#include "interfaces/environment_store.h"

namespace quillaven {

class DBusEnvironmentNotifier : public EnvironmentNotifier {
 public:
  // Sends the change to the session bus and waits up to 5000 ms for each answer, which is then
  // ignored. Without a session bus nothing happens.
  void EnvironmentChanged(const EnvironmentChange& change) override;

  // $DBUS_SESSION_BUS_ADDRESS, else $XDG_RUNTIME_DIR/bus when that socket exists; empty when the
  // session has no bus (none is ever launched).
  static std::string SessionBusAddress();
};

}  // namespace quillaven
