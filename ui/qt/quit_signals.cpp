// A self-pipe: the handler only writes a byte; the event loop does the rest.
#include "ui/qt/quit_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <csignal>

namespace quillaven {
namespace {

// Install makes the process-wide pipe and sets the handlers; a QuitSignals object then watches the
// read end and turns waiting bytes into quitRequested.
int pipeEnds[2] = {-1, -1};
inline constexpr int kQuitSignals[] = {SIGTERM, SIGINT, SIGHUP};

void OnSignal(int) {
  // write may change errno under the code the signal interrupted.
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] const auto written = write(pipeEnds[1], &byte, 1);
  errno = saved;
}

}  // namespace

void QuitSignals::Install() {
  // A second call keeps the first pipe. Non-blocking ends let a full pipe not stall the handler
  // and an empty one end Drain's loop.
  if (pipeEnds[0] >= 0 || pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) return;
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : kQuitSignals) sigaction(signal, &action, nullptr);
}

QuitSignals::QuitSignals(QObject* parent) : QObject(parent) {
  Install();
  if (pipeEnds[0] < 0) return;
  notifier_ = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &QuitSignals::Drain);
}

void QuitSignals::Drain() {
  char bytes[64];
  while (read(pipeEnds[0], bytes, sizeof bytes) > 0) {
  }
  // Signals that piled up before this read share one notice.
  emit quitRequested();
}

}  // namespace quillaven
