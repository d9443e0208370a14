// The History page of the real main window with a record of COUNT jobs, offscreen: the page shown
// (the record read, sorted newest first and drawn), and the filter narrowing as one types, each
// keystroke until the page is painted. Prints medians and the slowest. Usage: history_bench
// FOLDER COUNT
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "interfaces/directories.h"
#include "platform/cups/cups_print_service.h"
#include "platform/cups/cups_printer_catalog.h"
#include "platform/posix/environment_store_posix.h"
#include "platform/posix/file_locks_posix.h"
#include "platform/posix/file_replacer_posix.h"
#include "platform/posix/iconv_text_converter.h"
#include "platform/posix/process_environment_posix.h"
#include "platform/posix/synced_file_appender_posix.h"
#include "record/job_record.h"
#include "record/record_line.h"
#include "ui/qt/frmmain.h"

namespace {

using namespace quillaven;

class NoNotice : public EnvironmentNotifier {
 public:
  void EnvironmentChanged(const EnvironmentChange&) override {}
};

// A record of count jobs, a listing and an end each, on two printers, the newest last.
void WriteRecord(const std::string& path, int count) {
  const RecordTime now =
      std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
  std::ofstream out(path, std::ios::binary);
  for (int i = 0; i < count; ++i) {
    const RecordTime at = now - std::chrono::milliseconds(count - i);
    RecordEntry entry;
    entry.id = "18f2a6c1e00-" + std::to_string(0x9e3779b97f4a7c15ull * (i + 1));
    entry.origin = JobOrigin::kWatch;
    entry.name = "label-" + std::to_string(i) + "   ";
    entry.printer = i % 2 ? "Zebra_ZD420" : "receipts";
    entry.ticketPath = "/srv/quillaven/jobs/label-" + std::to_string(i) + ".prn.job";
    entry.dataPath = "/srv/quillaven/jobs/label-" + std::to_string(i) + ".prn";
    entry.data = {{2049, 1000000u + i}, 1834, 1798940000123456789};
    entry.copiesAsked = 3;
    entry.listedAt = at;
    PressEnd end;
    end.copiesAsked = end.copiesPrinted = 3;
    end.spoolerJobs = {3 * i, 3 * i + 1, 3 * i + 2};
    end.started = end.ended = at;
    end.filesDeleted = true;
    out << RecordLine::Listed(entry) << '\n' << RecordLine::Ended(entry.id, end) << '\n';
  }
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const std::string folder = std::string(argv[1]) + "/";
  const int count = std::stoi(argv[2]);
  std::filesystem::create_directories(folder + "jobs");
  WriteRecord(RecordPathIn(folder), count);
  QApplication application(argc, argv);
  PosixFileLocks locks;
  IconvTextConverter text;
  CupsPrintService printing;
  PosixEnvironmentStore store(folder + "root/");
  NoNotice notifier;
  PosixProcessEnvironment environment;
  FileSystemDirectories directories;
  CupsPrinterCatalog printers;
  PosixSyncedFileAppender appender;
  PosixFileReplacer replacer;
  const WindowServices services{{locks, text, &printing},
                                store,
                                notifier,
                                environment,
                                directories,
                                printers,
                                nullptr,
                                &appender,
                                &replacer};
  TfrmQuillaven window(folder + "quillaven", services);
  window.show();
  QApplication::processEvents();
  QElapsedTimer timer;
  // The page shown, the record read afresh each time (as after a job's end while hidden).
  std::vector<double> shown;
  for (int round = 0; round < 5; ++round) {
    window.PageControl1->setCurrentWidget(window.tshJobs);
    QApplication::processEvents();
    window.History().RecordChanged();
    timer.start();
    window.PageControl1->setCurrentWidget(window.tshHistory);
    window.repaint();
    QApplication::processEvents();
    shown.push_back(timer.nsecsElapsed() / 1e6);
  }
  std::printf(
      "%d jobs: the History page shown (read, sorted, drawn), median of %zu %.1f ms, "
      "slowest %.1f ms; %d rows\n",
      count, shown.size(), Median(shown), *std::max_element(shown.begin(), shown.end()),
      window.lvHistory->model()->rowCount());
  // Typing a filter, a keystroke at a time, then clearing it, over a few rounds.
  std::vector<double> keys;
  for (int round = 0; round < 3; ++round) {
    for (const char key : std::string("label-1234")) {
      timer.start();
      QTest::keyClick(window.edtHistoryFilter, key);
      window.repaint();
      QApplication::processEvents();
      keys.push_back(timer.nsecsElapsed() / 1e6);
    }
    const int narrowed = window.lvHistory->model()->rowCount();
    timer.start();
    window.edtHistoryFilter->clear();
    window.repaint();
    QApplication::processEvents();
    keys.push_back(timer.nsecsElapsed() / 1e6);
    if (round == 0) std::printf("  the filter \"label-1234\" leaves %d rows\n", narrowed);
  }
  std::printf(
      "%d jobs: a keystroke in the filter until painted, median of %zu %.1f ms, slowest "
      "%.1f ms\n",
      count, keys.size(), Median(keys), *std::max_element(keys.begin(), keys.end()));
  return 0;
}
