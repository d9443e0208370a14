// libquillaven_instance.so: the running instance, loaded by the executable once it holds the guard.
#include <string>
#include <type_traits>

#include "app/process_entry.h"
#include "base/program_paths.h"
#include "platform/posix/file_appender_posix.h"
#include "platform/posix/file_reader_posix.h"
#include "platform/posix/file_replacer_posix.h"
#include "platform/posix/hand_off_client_posix.h"
#include "platform/posix/open_file_limit.h"
#include "platform/posix/program_modules.h"

extern "C" __attribute__((visibility("default"))) int QuillavenRunInstance(
    quillaven::InstanceGuard& guard) noexcept {
  using namespace quillaven;
  static_assert(std::is_same_v<decltype(&QuillavenRunInstance), RunInstanceFunction>);
  const ProgramPaths paths = DerivePaths(ExecutablePath());
  const std::string& exeDir = paths.ExeDir;
  RaiseOpenFileLimit();  // each listed job holds two files open
  // A waiting job is two entries of the jobs folder, its ticket and its data file, and holds
  // both open once listed: the table for them is made now, while this is the only thread.
  ReserveDescriptors(FolderEntryCount(paths.JobsDir));
  PosixHandOffClient handOff;
  PosixFileReplacer files;
  PosixFileReader settingsFile;
  PosixFileAppender logFiles;
  ProcessServices services{guard,
                           handOff,
                           files,
                           settingsFile,
                           logFiles,
                           exeDir,
                           [&] { return LoadFrontEndModule(exeDir); }};
  return RunInstance(services);
}
