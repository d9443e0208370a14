// quillaven.exe: the Windows program's entry. Forwards its command-line text to a running instance,
// or becomes it.
#include <windows.h>

#include "app/forwarding_start.h"
#include "app/process_entry.h"
#include "platform/win32/executable_path_win32.h"
#include "platform/win32/file_appender_win32.h"
#include "platform/win32/file_reader_win32.h"
#include "platform/win32/file_replacer_win32.h"
#include "platform/win32/hand_off_client_win32.h"
#include "platform/win32/instance_guard_win32.h"
#include "ui/win32/win32_front_end.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  using namespace quillaven;
  Win32InstanceGuard guard;
  Win32HandOffClient handOff;
  Win32FileReplacer files;
  Win32FileReader settingsFile;
  Win32FileAppender logFiles;
  ProcessServices services{
      guard, handOff, files, settingsFile, logFiles, ExecutableFolder(), CreateWin32FrontEnd};
  return RunProcess(CommandLineText(GetCommandLineA()), services);
}
