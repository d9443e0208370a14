// quillaven.exe: the Windows program's entry. Forwards its command-line text to a running instance,
// or becomes it.
#include <windows.h>

#include "app/command_line.h"
#include "app/process_entry.h"
#include "platform/exception.h"
#include "platform/win32/executable_path_win32.h"
#include "platform/win32/file_replacer_win32.h"
#include "platform/win32/hand_off_client_win32.h"
#include "platform/win32/instance_guard_win32.h"

namespace {

// The Windows windows are linked into this program once they exist; until then a first start
// reports that it cannot run the window and ends.
std::unique_ptr<quillaven::FrontEnd> LoadFrontEnd() {
  throw quillaven::Exception("this build has no Windows front end");
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  using namespace quillaven;
  Win32InstanceGuard guard;
  Win32HandOffClient handOff;
  Win32FileReplacer files;
  ProcessServices services{guard, handOff, files, ExecutableFolder(), LoadFrontEnd};
  return RunProcess(CommandLineText(GetCommandLineA()), services);
}
