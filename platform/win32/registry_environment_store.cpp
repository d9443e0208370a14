// RegCreateKeyExA or RegOpenKeyExA for a pass, then REG_SZ values set and deleted one by one.
#include "platform/win32/registry_environment_store.h"

#include <windows.h>

#include <string>

namespace quillaven {
namespace {

// One scope's open key; closing it ends the pass.
class RegistryKey : public EnvironmentKey {
 public:
  explicit RegistryKey(HKEY key) : key_(key) {}
  ~RegistryKey() override { RegCloseKey(key_); }
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;

  bool DeleteValue(const std::string& name) override {
    return RegDeleteValueA(key_, name.c_str()) == ERROR_SUCCESS;
  }

  // A plain string, never the expandable kind, with its terminating zero. A value with a NUL
  // byte of its own would read back cut short, so it is refused.
  bool SetValue(const std::string& name, const std::string& value) override {
    if (value.find('\0') != std::string::npos) return false;
    return RegSetValueExA(key_, name.c_str(), 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>(value.size() + 1)) == ERROR_SUCCESS;
  }

 private:
  HKEY key_;
};

const char* Subkey(const char* text) { return text[0] == '\\' ? text + 1 : text; }

}  // namespace

std::unique_ptr<EnvironmentKey> RegistryEnvironmentStore::Open(EnvironmentScope scope,
                                                               bool create) {
  const bool allUsers = scope == EnvironmentScope::AllUsers;
  const HKEY hive = allUsers ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
  HKEY key = nullptr;
  LONG result;
  if (create)
    result =
        RegCreateKeyExA(hive, Subkey(allUsers ? kAllUsersCreateKey : kCurrentUserCreateKey), 0,
                        nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr);
  else
    result = RegOpenKeyExA(hive, Subkey(allUsers ? kAllUsersOpenKey : kCurrentUserOpenKey), 0,
                           KEY_ALL_ACCESS, &key);
  if (result != ERROR_SUCCESS) return nullptr;
  return std::make_unique<RegistryKey>(key);
}

}  // namespace quillaven
