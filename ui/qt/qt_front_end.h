// The Qt windowing layer: the application object, the main window and the exception box.
#pragma once

#include <memory>

#include "interfaces/front_end.h"

class QApplication;

namespace quillaven {

class TfrmQuillaven;
class PosixFileLocks;
class IconvTextConverter;
class CupsSpooler;
class CupsPrintService;
class CupsPrinterCatalog;
class DBusEnvironmentNotifier;
class FileSystemDirectories;
class InotifyFolderWatch;
class PosixEnvironmentStore;
class PosixProcessEnvironment;

class QtFrontEnd : public FrontEnd {
 public:
  QtFrontEnd();
  ~QtFrontEnd() override;
  void Run() override;
  void ShowException(std::exception_ptr error) override;

 private:
  std::unique_ptr<PosixFileLocks> fileLocks_;
  std::unique_ptr<IconvTextConverter> textConverter_;
  std::unique_ptr<CupsSpooler> spooler_;
  std::unique_ptr<CupsPrintService> printService_;
  std::unique_ptr<PosixEnvironmentStore> environmentStore_;
  std::unique_ptr<DBusEnvironmentNotifier> environmentNotifier_;
  std::unique_ptr<PosixProcessEnvironment> environment_;
  std::unique_ptr<FileSystemDirectories> directories_;
  std::unique_ptr<CupsPrinterCatalog> printers_;
  std::unique_ptr<InotifyFolderWatch> jobsFolder_;
  std::unique_ptr<QApplication> application_;
  std::unique_ptr<TfrmQuillaven> window_;
};

}  // namespace quillaven
