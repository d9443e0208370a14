// PlatformServices: the platform's answers to the core's interfaces that a running instance works
// through, made by the front end from its platform layer. They outlive the window: the front end
// keeps them until the window has gone.
#pragma once

#include <memory>

#include "app/main_window.h"
#include "interfaces/connection_owners.h"
#include "interfaces/file_locks.h"
#include "interfaces/file_replacer.h"
#include "interfaces/folder_watch.h"
#include "interfaces/print_service.h"
#include "interfaces/synced_file_appender.h"
#include "interfaces/text_converter.h"

namespace quillaven {

struct PlatformServices {
  std::unique_ptr<FileLocks> fileLocks;
  std::unique_ptr<TextConverter> textConverter;
  std::unique_ptr<PrintService> printService;
  std::unique_ptr<EnvironmentStore> environmentStore;
  std::unique_ptr<EnvironmentNotifier> environmentNotifier;
  std::unique_ptr<ProcessEnvironment> environment;
  std::unique_ptr<Directories> directories;
  std::unique_ptr<PrinterCatalog> printers;
  std::unique_ptr<FolderWatch> jobsFolder;  // may be null: the jobs folder is not watched
  // The job record's writing; either null: no record is kept.
  std::unique_ptr<SyncedFileAppender> recordAppender;
  std::unique_ptr<FileReplacer> recordReplacer;
  // Who holds a web page's connection; null: no port is opened for web pages.
  std::unique_ptr<ConnectionOwners> webOwners;

  // What the window works through; every service but the folder watch must be set.
  WindowServices Window() const {
    return {{*fileLocks, *textConverter, printService.get()},
            *environmentStore,
            *environmentNotifier,
            *environment,
            *directories,
            *printers,
            jobsFolder.get(),
            recordAppender.get(),
            recordReplacer.get(),
            webOwners.get()};
  }
};

}  // namespace quillaven
