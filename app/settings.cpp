// Loading and saving the settings list, and its truth-valued keys.
#include "app/settings.h"

#include <sstream>

#include "base/sysutils.h"
#include "interfaces/exception.h"
#include "logs/ulogs.h"

namespace quillaven {

StringList& SettingsList() {
  static auto* list = new StringList;
  return *list;
}

std::string SettingsFilePath(const std::string& exeDir) { return exeDir + kSettingsFileName; }

void LoadSettings(const std::string& path, const FileReader& files) {
  SettingsList().Clear();
  try {
    SettingsList().LoadFromFile(path, files, kMaxSettingsFileSize);
  } catch (const EFOpenError& error) {
    ToLog(kLogChannel, error.Message());
  }
}

void SaveSettings(const std::string& path, const FileReplacer& files) {
  SettingsList().SaveToFile(path, files);
}

bool MiniToExitValue() { return SwitchValue(kMiniToExit); }

void SetMiniToExit(bool on) { SetSwitch(kMiniToExit, on); }

// Text that does not read as a truth value counts as off.
bool SwitchValue(const char* key) { return StrToBoolDef(SettingsList().Value(key), false); }

// Changes the list in memory only; SaveSettings writes it out.
void SetSwitch(const char* key, bool on) { SettingsList().SetValue(key, on ? "true" : "false"); }

int DaysValue(const char* key, int fallback) {
  const std::int32_t days = StrToIntDef(SettingsList().Value(key), fallback);
  return days < 0 ? 0 : days;
}

std::set<std::string> WordsValue(const char* key) {
  std::set<std::string> words;
  std::istringstream text(SettingsList().Value(key));
  for (std::string word; text >> word;) words.insert(word);
  return words;
}

void SetDays(const char* key, int days) {
  SettingsList().SetValue(key, std::to_string(days < 0 ? 0 : days));
}

}  // namespace quillaven
