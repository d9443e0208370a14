// Turns SIGTERM, SIGINT and SIGHUP into a notice on the event loop.
#pragma once

#include <QObject>

class QSocketNotifier;

namespace quillaven {

class QuitSignals : public QObject {
  Q_OBJECT

 public:
  // Installs the handlers. A signal that comes before the event loop runs waits for it.
  static void Install();
  // Delivers quitRequested from the event loop for every signal since Install.
  explicit QuitSignals(QObject* parent = nullptr);

 signals:
  void quitRequested();

 private:
  void Drain();

  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace quillaven
