// The process entry: running instance or forwarding instance, and the run's start and stop.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "interfaces/file_appender.h"
#include "interfaces/file_reader.h"
#include "interfaces/file_replacer.h"
#include "interfaces/front_end.h"
#include "interfaces/hand_off_client.h"
#include "interfaces/instance_guard.h"

namespace quillaven {

struct ProcessServices {
  InstanceGuard& guard;
  HandOffClient& handOff;
  const FileReplacer& files;       // saves the settings file
  const FileReader& settingsFile;  // reads the settings file at the start
  const FileAppender& logFiles;    // appends each line of the run log
  std::string exeDir;              // ends in the platform's separator
  // Loads the windowing layer; throws Exception when it cannot be loaded.
  std::function<std::unique_ptr<FrontEnd>()> loadFrontEnd;
};

// Runs the program with commandLineText. Returns 0 on the orderly paths; 1 when a forwarding
// instance could not hand its text over, or the running instance could not start its run log.
int RunProcess(const std::string& commandLineText, ProcessServices& services);

// The running instance, once this process holds services.guard: run log, settings, window and
// event loop; lets the guard go at the end. Returns 0, or 1 when the window library or the run log
// cannot be had.
int RunInstance(ProcessServices& services);

}  // namespace quillaven
