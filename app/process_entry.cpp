// Start-up in its order: guard, then forwarding, or run log, settings, window and event loop.
#include "app/process_entry.h"

#include "app/forwarding_start.h"
#include "app/run_log.h"
#include "app/settings.h"
#include "interfaces/exception.h"

namespace quillaven {
namespace {

// The guarded block: window and event loop, then the settings; a failure goes to the box.
void RunGuarded(FrontEnd& frontEnd, const std::string& settingsPath, const FileReplacer& files) {
  try {
    frontEnd.Run();
    SaveSettings(settingsPath, files);
  } catch (...) {
    frontEnd.ShowException(std::current_exception());
  }
}

}  // namespace

int RunProcess(const std::string& commandLineText, ProcessServices& services) {
  if (const auto forwarded = TakeGuardOrForward(commandLineText, services.guard, services.handOff))
    return *forwarded;
  return RunInstance(services);
}

int RunInstance(ProcessServices& services) {
  std::unique_ptr<FrontEnd> frontEnd;
  try {
    frontEnd = services.loadFrontEnd();
  } catch (const Exception& error) {
    return FailStart("cannot load the window library: " + error.Message(), services.guard);
  }
  try {
    OpenRunLog(services.exeDir, services.logFiles);
  } catch (const Exception& error) {
    return FailStart(
        "cannot write the run log in " + RunLogFolder(services.exeDir) + ": " + error.Message(),
        services.guard);
  }
  const std::string settingsPath = SettingsFilePath(services.exeDir);
  LoadSettings(settingsPath, services.settingsFile);
  RunGuarded(*frontEnd, settingsPath, services.files);
  // The window and its panels go before the guard: every job's files are free by the time a new
  // start can take the run, so it can list them all.
  frontEnd.reset();
  services.guard.Release();
  return 0;
}

}  // namespace quillaven
