// Start-up in its order: guard, then forwarding, or run log, settings, window and event loop.
#include "app/process_entry.h"

#include <iostream>

#include "app/run_log.h"
#include "app/settings.h"
#include "intake/forward.h"
#include "interfaces/exception.h"

namespace quillaven {
namespace {

int Forward(const std::string& text, HandOffClient& handOff) {
  try {
    ForwardToRunningInstance(handOff, text);
    return 0;
  } catch (const Exception& error) {
    std::cerr << error.Message() << '\n';
    return 1;
  }
}

// A start that cannot go on: says why on standard error and lets the guard go.
int Fail(const std::string& why, InstanceGuard& guard) {
  std::cerr << "quillaven: " << why << '\n';
  guard.Release();
  return 1;
}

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
  if (!services.guard.TryTake()) return Forward(commandLineText, services.handOff);

  std::unique_ptr<FrontEnd> frontEnd;
  try {
    frontEnd = services.loadFrontEnd();
  } catch (const Exception& error) {
    return Fail("cannot load the window library: " + error.Message(), services.guard);
  }
  try {
    OpenRunLog(services.exeDir);
  } catch (const Exception& error) {
    return Fail(
        "cannot write the run log in " + RunLogFolder(services.exeDir) + ": " + error.Message(),
        services.guard);
  }
  const std::string settingsPath = SettingsFilePath(services.exeDir);
  LoadSettings(settingsPath);
  RunGuarded(*frontEnd, settingsPath, services.files);
  // The window and its panels go before the guard: every job's files are free by the time a new
  // start can take the run, so it can list them all.
  frontEnd.reset();
  services.guard.Release();
  return 0;
}

}  // namespace quillaven
