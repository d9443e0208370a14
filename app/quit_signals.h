// Turns SIGTERM, SIGINT and SIGHUP into a notice on the event loop.
#pragma once

#include <QObject>

class QSocketNotifier;

namespace quillaven {

class QuitSignals : public QObject {
  Q_OBJECT

 public:
  // Installs the handlers; the notice arrives once the event loop runs.
  explicit QuitSignals(QObject* parent = nullptr);
  ~QuitSignals() override;

 signals:
  void quitRequested();

 private:
  void Drain();

  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace quillaven
