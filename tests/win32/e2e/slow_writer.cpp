// Writes a file in pieces, as a slow producer does: each argument after the path is one line,
// written a pause apart, while the file stays open for writing (others may read it, as most
// programs allow). Says "closed" on its output once the file is closed, which is sooner than the
// process ends under Wine. Usage: slow_writer PATH PAUSE_MS LINE...
#include <windows.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const HANDLE file = CreateFileA(argv[1], GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  const DWORD pause = static_cast<DWORD>(std::stoul(argv[2]));
  for (int i = 3; i < argc; ++i) {
    const std::string line = std::string(argv[i]) + "\r\n";
    DWORD written = 0;
    if (!WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr)) return 1;
    Sleep(pause);
  }
  CloseHandle(file);
  std::fputs("closed\n", stdout);
  std::fflush(stdout);
  return 0;
}
