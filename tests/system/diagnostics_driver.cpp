// Runs the start-up diagnostics in the window's order with the real folders, environment and
// CUPS scheduler, for the system test.
// Usage: diagnostics_driver EXE_PATH PRINTERS_FILE
// Writes each log message and a line feed to stdout, and the printer list to PRINTERS_FILE.
#include <fstream>
#include <iostream>

#include "base/program_paths.h"
#include "envsetup/startup_diagnostics.h"
#include "interfaces/directories.h"
#include "logs/strings_log.h"
#include "logs/ulogs.h"
#include "platform/cups/cups_printer_catalog.h"
#include "platform/posix/process_environment_posix.h"

using namespace quillaven;

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: diagnostics_driver EXE_PATH PRINTERS_FILE\n";
    return 2;
  }
  StringList log;
  TStringsLog sink({kLogChannel}, log);
  SetLog(&sink);

  PosixProcessEnvironment environment;
  FileSystemDirectories directories;
  CupsPrinterCatalog catalog;
  StartupDiagnostics diagnostics(DerivePaths(argv[1]), environment, directories, catalog);
  StringList printers;
  diagnostics.LogEnvironment();
  diagnostics.CheckDirectories();
  diagnostics.FindPrinters(printers);

  for (std::size_t i = 0; i < log.Count(); ++i) std::cout << log[i] << "\n";
  std::ofstream list(argv[2], std::ios::binary);
  for (std::size_t i = 0; i < printers.Count(); ++i) list << printers[i] << "\n";
  return 0;
}
