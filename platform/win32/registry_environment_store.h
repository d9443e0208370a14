// EnvironmentStore over the registry keys Windows builds every new program's environment from:
// the Session Manager's Environment key for all users, HKEY_CURRENT_USER\Environment for the
// current user.
#pragma once

#include "interfaces/environment_store.h"

namespace quillaven {

// The key texts as the installer uses them: with create, the key is made when missing; without,
// it is opened only. The leading "\" of each text stands for the hive's root and is dropped.
inline constexpr char kAllUsersCreateKey[] =
    "\\SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";
inline constexpr char kAllUsersOpenKey[] =
    "\\SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment\\";
inline constexpr char kCurrentUserCreateKey[] = "\\Environment";
inline constexpr char kCurrentUserOpenKey[] = "\\Environment\\";

class RegistryEnvironmentStore : public EnvironmentStore {
 public:
  // The scope's key with all access (KEY_ALL_ACCESS); null when it is missing (without create)
  // or cannot be opened, typically the all-users key without administrative rights.
  std::unique_ptr<EnvironmentKey> Open(EnvironmentScope scope, bool create) override;
};

}  // namespace quillaven
