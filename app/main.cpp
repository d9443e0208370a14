// quillaven: the executable. Forwards to a running instance, or becomes it.
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/process_entry.h"
#include "app/program_paths.h"
#include "platform/posix/executable_path.h"
#include "platform/posix/file_replacer_posix.h"
#include "platform/posix/front_end_module.h"
#include "platform/posix/hand_off_client_posix.h"
#include "platform/posix/instance_guard_posix.h"
#include "platform/posix/open_file_limit.h"

int main(int argc, char** argv) {
  using namespace quillaven;
  RaiseOpenFileLimit();  // each listed job holds two files open
  PosixInstanceGuard guard;
  PosixHandOffClient handOff;
  PosixFileReplacer files;
  const std::string exeDir = ExtractFileDir(ExecutablePath());
  ProcessServices services{guard, handOff, files, exeDir,
                           [&] { return LoadFrontEndModule(exeDir); }};
  return RunProcess(JoinArguments(std::vector<std::string>(argv + 1, argv + argc)), services);
}
