// The settings file "quillaven.cfg" beside the executable and its keys: MiniToExit, WatchJobs and
// AutoPrint, each a truth value.
#pragma once

#include <string>

#include "base/string_list.h"
#include "interfaces/file_replacer.h"

namespace quillaven {

inline constexpr char kSettingsFileName[] = "quillaven.cfg";
inline constexpr char kMiniToExit[] = "MiniToExit";
inline constexpr char kWatchJobs[] = "WatchJobs";
inline constexpr char kAutoPrint[] = "AutoPrint";

// The process-wide settings, in file order; lives until the process ends.
StringList& SettingsList();

// Full path of the settings file for the executable directory exeDir (ending in its separator).
std::string SettingsFilePath(const std::string& exeDir);

// Fills SettingsList from path. A file that cannot be opened leaves the list empty and logs
// "Cannot open file <path>".
void LoadSettings(const std::string& path);
// Writes SettingsList to path through files. Throws EFCreateError ("Cannot create file <path>").
void SaveSettings(const std::string& path, const FileReplacer& files);

// MiniToExit read as a truth value; false when missing or not a truth value.
bool MiniToExitValue();
// Sets MiniToExit to "true" or "false" in memory.
void SetMiniToExit(bool on);

// A truth-valued key (MiniToExit, WatchJobs, AutoPrint) read by the same rules as MiniToExit:
// false when missing or not a truth value.
bool SwitchValue(const char* key);
// Sets a truth-valued key to "true" or "false" in memory.
void SetSwitch(const char* key, bool on);

}  // namespace quillaven
