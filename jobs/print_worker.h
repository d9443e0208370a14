// PrintWorker: one press of a job panel, run on a thread of its own and reported back to the
// window's thread.
#pragma once

#include <QObject>
#include <exception>
#include <mutex>
#include <string>
#include <vector>

#include "jobs/print_press.h"
#include "jobs/stop_flag.h"
#include "platform/print_service.h"

namespace quillaven {

// Lives on its press's thread from Run on. The run log is written by the window's thread only:
// the press's lines wait here, in order, until the panel takes them (TakeLines), so no line is
// lost and none is written from two threads at once.
class PrintWorker : public QObject, private PressListener {
  Q_OBJECT

 public:
  // job's files stay held, and job itself alive, until the worker's thread has ended.
  PrintWorker(Job& job, int copies, const PrintService& service,
              std::chrono::milliseconds followInterval = kFollowInterval);

  // The whole press on the calling thread, through a spooler and a status reader of its own,
  // then finished, whatever happened.
  void Run();
  // Asks the press to stop, as Cancel does; safe from any thread, and after the press has ended.
  void Stop() { stop_.Raise(StopKind::kCancel); }
  // Asks the press to stop because the program ends: copies the spooler has accepted stay with
  // it. Safe from any thread.
  void Leave() { stop_.Raise(StopKind::kLeave); }
  // The lines the press has written since the last call, oldest first.
  std::vector<std::string> TakeLines();
  // How the press ended; read after finished.
  const PressReport& Report() const { return report_; }
  // What the press raised instead of ending, if anything; read after finished.
  std::exception_ptr Error() const { return error_; }

 signals:
  // Lines wait to be taken.
  void linesReady();
  // Share of the press's bytes handed to the spooler, 0 to 100; sent when it changes.
  void progressed(int percent);
  void sending(int copy, int copies);
  void following(int waiting, int handed);
  // Emitted exactly once, as Run's last act.
  void finished();

 private:
  void Log(const std::string& line) override;
  void Progress(std::uint64_t handed, std::uint64_t total) override;
  void Sending(int copy, int copies) override { emit sending(copy, copies); }
  void Following(int waiting, int handed) override { emit following(waiting, handed); }

  Job& job_;
  int copies_;
  const PrintService& service_;
  std::chrono::milliseconds followInterval_;
  StopFlag stop_;
  std::mutex linesMutex_;
  std::vector<std::string> lines_;
  int percent_ = -1;
  PressReport report_;
  std::exception_ptr error_;
};

}  // namespace quillaven
