// Loading and saving the settings list, and the MiniToExit key.
#include "app/settings.h"

#include "base/sysutils.h"
#include "interfaces/exception.h"
#include "logs/ulogs.h"

namespace quillaven {

StringList& SettingsList() {
  static auto* list = new StringList;
  return *list;
}

std::string SettingsFilePath(const std::string& exeDir) { return exeDir + kSettingsFileName; }

void LoadSettings(const std::string& path) {
  SettingsList().Clear();
  try {
    SettingsList().LoadFromFile(path);
  } catch (const EFOpenError& error) {
    ToLog(kLogChannel, error.Message());
  }
}

void SaveSettings(const std::string& path, const FileReplacer& files) {
  SettingsList().SaveToFile(path, files);
}

bool MiniToExitValue() { return StrToBoolDef(SettingsList().Value(kMiniToExit), false); }

void SetMiniToExit(bool on) { SettingsList().SetValue(kMiniToExit, on ? "true" : "false"); }

}  // namespace quillaven
