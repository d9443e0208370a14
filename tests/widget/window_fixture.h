// The real platform services a window needs in tests, and opening the main window for a program
// folder.
#pragma once

#include <filesystem>
#include <memory>

#include "app/frmmain.h"
#include "platform/cups/cups_spooler.h"
#include "platform/posix/file_locks_posix.h"
#include "platform/posix/iconv_text_converter.h"
#include "test_folder.h"

namespace quillaven::testing {

struct WindowPlatform {
  PosixFileLocks fileLocks;
  IconvTextConverter textConverter;
  CupsSpooler spooler;

  WindowServices Services() { return {{fileLocks, textConverter, spooler}}; }
  // The main window of a program whose executable lies in folder.
  std::unique_ptr<TfrmQuillaven> OpenWindow(const TestFolder& folder) {
    std::filesystem::create_directories(folder / "jobs");
    return std::make_unique<TfrmQuillaven>(folder / "quillaven", Services());
  }
};

}  // namespace quillaven::testing
