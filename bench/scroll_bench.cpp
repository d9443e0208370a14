// One frame of scrolling the job list: the real main window with COUNT tickets waiting, shown
// offscreen; each frame moves the list by a page and paints the window. Prints the median and the
// slowest frame. Usage: scroll_bench FOLDER COUNT
#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "interfaces/file_system_directories.h"
#include "platform/cups/cups_print_service.h"
#include "platform/cups/cups_printer_catalog.h"
#include "platform/posix/environment_store_posix.h"
#include "platform/posix/file_locks_posix.h"
#include "platform/posix/iconv_text_converter.h"
#include "platform/posix/process_environment_posix.h"
#include "ui/qt/frmmain.h"
#include "ui/qt/job_scroll_box.h"

namespace {

class NoNotice : public quillaven::EnvironmentNotifier {
 public:
  void EnvironmentChanged(const quillaven::EnvironmentChange&) override {}
};

void WriteTickets(const std::string& jobs, int count) {
  std::filesystem::create_directories(jobs);
  for (int i = 0; i < count; ++i) {
    const std::string data = jobs + "t" + std::to_string(i) + ".prn";
    std::ofstream(data) << "label " << i;
    std::ofstream(data + ".job") << "file=" << data << "\nname=Label " << i << "\nprinter=bench\n";
  }
}

}  // namespace

int main(int argc, char** argv) {
  using namespace quillaven;
  if (argc != 3) return 2;
  const std::string folder = std::string(argv[1]) + "/";
  const int count = std::stoi(argv[2]);
  WriteTickets(folder + "jobs/", count);
  QApplication application(argc, argv);
  PosixFileLocks locks;
  IconvTextConverter text;
  CupsPrintService printing;
  PosixEnvironmentStore store(folder + "root/");
  NoNotice notifier;
  PosixProcessEnvironment environment;
  FileSystemDirectories directories;
  CupsPrinterCatalog printers;
  const WindowServices services{
      {locks, text, &printing}, store, notifier, environment, directories, printers};
  TfrmQuillaven window(folder + "quillaven", services);
  window.show();
  QApplication::processEvents();
  QScrollBar* bar = window.pnlJobs->verticalScrollBar();
  // A wheel notch (three steps), then Page Down, each from the top for up to 1,000 frames.
  for (const auto& [what, step] :
       {std::pair<const char*, int>{"wheel notch", 3 * bar->singleStep()},
        {"page", bar->pageStep()}}) {
    std::vector<double> frames;
    QElapsedTimer timer;
    for (int value = 0; value <= bar->maximum() && frames.size() < 1000; value += step) {
      timer.start();
      bar->setValue(value);
      window.repaint();
      QApplication::processEvents();
      frames.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(frames.begin(), frames.end());
    std::printf("%d jobs, %zu frames of a %s each: median %.2f ms, slowest %.2f ms\n", count,
                frames.size(), what, frames[frames.size() / 2], frames.back());
  }
  return 0;
}
