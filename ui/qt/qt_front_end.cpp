// Runs the main window's event loop; errors of event handlers go to the exception box and the
// loop goes on.
#include "ui/qt/qt_front_end.h"

#include <QApplication>

#include "interfaces/directories.h"
#include "platform/cups/cups_print_service.h"
#include "platform/cups/cups_printer_catalog.h"
#include "platform/dbus/dbus_environment_notifier.h"
#include "platform/posix/connection_owners_posix.h"
#include "platform/posix/environment_store_posix.h"
#include "platform/posix/file_locks_posix.h"
#include "platform/posix/file_replacer_posix.h"
#include "platform/posix/iconv_text_converter.h"
#include "platform/posix/inotify_folder_watch.h"
#include "platform/posix/process_environment_posix.h"
#include "platform/posix/program_modules.h"
#include "platform/posix/synced_file_appender_posix.h"
#include "ui/qt/exception_box.h"
#include "ui/qt/frmmain.h"
#include "ui/qt/quit_signals.h"

namespace quillaven {
namespace {

// The application object: no error of a handler leaves the event loop.
class TApplication : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* event) override {
    try {
      return QApplication::notify(receiver, event);
    } catch (...) {
      ShowExceptionBox(std::current_exception());
      return false;
    }
  }
};

int argumentCount = 1;
char programName[] = "quillaven";
char* arguments[] = {programName, nullptr};

}  // namespace

// Stop signals are caught from here on, so one that comes while the window is built still ends
// the run the orderly way.
QtFrontEnd::QtFrontEnd() { QuitSignals::Install(); }

// The window goes first, then the application object, then the platform's services.
QtFrontEnd::~QtFrontEnd() = default;

void QtFrontEnd::Run() {
  application_ = std::make_unique<TApplication>(argumentCount, arguments);
  QApplication::setQuitOnLastWindowClosed(false);
  auto* quitSignals = new QuitSignals(application_.get());
  platform_ = {
      std::make_unique<PosixFileLocks>(),          std::make_unique<IconvTextConverter>(),
      std::make_unique<CupsPrintService>(),        std::make_unique<PosixEnvironmentStore>(),
      std::make_unique<DBusEnvironmentNotifier>(), std::make_unique<PosixProcessEnvironment>(),
      std::make_unique<FileSystemDirectories>(),   std::make_unique<CupsPrinterCatalog>(),
      std::make_unique<InotifyFolderWatch>(),      std::make_unique<PosixSyncedFileAppender>(),
      std::make_unique<PosixFileReplacer>(),       std::make_unique<ConnectionOwnersPosix>()};
  // A stop signal ends the run like the tray's Exit; it also ends an error box that is open
  // before the window stands or after it has closed, and with it the run.
  QObject::connect(quitSignals, &QuitSignals::quitRequested, application_.get(), [this] {
    if (window_) window_->cmdExitClick();
    QCoreApplication::exit(0);
  });
  window_ = std::make_unique<TfrmQuillaven>(ExecutablePath(), platform_.Window());
  window_->show();
  QApplication::exec();
  // The run is over: a hand-off from now on would list a job in a window that has gone, so it is
  // refused before the settings are saved.
  window_->StopListening();
}

void QtFrontEnd::ShowException(std::exception_ptr error) { ShowExceptionBox(error); }

}  // namespace quillaven

extern "C" __attribute__((visibility("default"))) quillaven::FrontEnd* QuillavenCreateFrontEnd() {
  return new quillaven::QtFrontEnd;
}
