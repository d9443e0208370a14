// The settings file "quillaven.cfg" beside the executable and its keys: MiniToExit, WatchJobs and
// AutoPrint, each a truth value, and KeepHistory and KeepPrinted, counts of days.
#pragma once

#include <cstddef>
#include <set>
#include <string>

#include "base/string_list.h"
#include "interfaces/file_reader.h"
#include "interfaces/file_replacer.h"

namespace quillaven {

inline constexpr char kSettingsFileName[] = "quillaven.cfg";
inline constexpr char kMiniToExit[] = "MiniToExit";
inline constexpr char kWatchJobs[] = "WatchJobs";
inline constexpr char kAutoPrint[] = "AutoPrint";
// How many days the job record keeps a job; missing or no number: kDefaultKeepHistoryDays.
inline constexpr char kKeepHistory[] = "KeepHistory";
// "Let web pages print": a truth value; off (missing), no port is open for web pages.
inline constexpr char kWebPrint[] = "WebPrint";
// The origins allowed to print from web pages: exact "scheme://host[:port]", space-separated.
inline constexpr char kWebOrigins[] = "WebOrigins";
// How many days printed jobs are kept in the "printed" folder; missing or no number: 0, none.
inline constexpr char kKeepPrinted[] = "KeepPrinted";
// The longest settings file that is read: the program writes a few short lines, and a file beyond
// this is no settings file of its.
inline constexpr std::size_t kMaxSettingsFileSize = 1024 * 1024;

// The process-wide settings, in file order; lives until the process ends.
StringList& SettingsList();

// Full path of the settings file for the executable directory exeDir (ending in its separator).
std::string SettingsFilePath(const std::string& exeDir);

// Fills SettingsList from path, read through files. A file that cannot be opened, is not a regular
// file (a folder, a device, a pipe) or is longer than kMaxSettingsFileSize leaves the list empty
// and logs "Cannot open file <path>".
void LoadSettings(const std::string& path, const FileReader& files);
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

// A count of days (KeepHistory): the key's whole number, 0 for a negative one, fallback when it
// is missing or no number.
int DaysValue(const char* key, int fallback);
// Sets a count of days in memory, 0 for a negative one.
void SetDays(const char* key, int days);

// A key's value as a set of words (WebOrigins): split at blanks, empty ones dropped.
std::set<std::string> WordsValue(const char* key);

}  // namespace quillaven
