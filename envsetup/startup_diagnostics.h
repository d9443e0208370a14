// StartupDiagnostics: what the program finds about its surroundings while the main window is
// built, written to the run log: the inherited variables, the working folders, the printers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/program_paths.h"
#include "base/string_list.h"
#include "interfaces/directories.h"
#include "interfaces/printer_catalog.h"
#include "interfaces/process_environment.h"

namespace quillaven {

class StartupDiagnostics {
 public:
  StartupDiagnostics(const ProgramPaths& paths, const ProcessEnvironment& environment,
                     Directories& directories, PrinterCatalog& printers)
      : paths_(paths), environment_(environment), directories_(directories), printers_(printers) {}

  // Logs eight messages: an empty one, "Environment variables:", the five variables with their
  // inherited values (empty when unset) behind 16-character labels, and an empty one.
  void LogEnvironment() const;

  // Logs "DirectoryExists: <path>" for JobsDir and then TempDir, or creates the folder (its last
  // level) and logs "CreateDir(<path>)" whether or not that worked.
  void CheckDirectories() const;

  // Empties list, then logs "Found Printers:" and, for each printer that answers a query, adds
  // its name to list and logs "\t* <name>". When the printers cannot be listed at all, logs
  // "EnumPrinters failed: <code>\n" alone and leaves list empty.
  void FindPrinters(StringList& list) const;

 private:
  void CheckDirectory(const std::string& path) const;

  const ProgramPaths paths_;
  const ProcessEnvironment& environment_;
  Directories& directories_;
  PrinterCatalog& printers_;
};

// The value of name among variables ("NAME=value" entries). The entry spelled exactly as name
// wins; otherwise the first whose name matches without regard to letter case. Empty when none.
std::string InheritedValue(const std::vector<std::string>& variables, std::string_view name);

}  // namespace quillaven
