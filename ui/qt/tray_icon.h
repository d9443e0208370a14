// TTrayIcon: the notification-area icon with its menu, and the window's minimise and restore.
#pragma once

#include <QObject>
#include <QSystemTrayIcon>

class QMenu;
class QWidget;

namespace quillaven {

class TTrayIcon : public QObject {
  Q_OBJECT

 public:
  // Shows icon in the tray with menu; a double-click restores window. When the desktop has no
  // tray, nothing is shown and Minimize only minimises.
  TTrayIcon(QWidget* window, const QIcon& icon, QMenu* menu);

  bool Available() const { return tray_ != nullptr; }
  // Sends the window to the tray: hidden, so only the icon remains; minimised without a tray.
  void Minimize();
  // Shows the window again and brings it to the front.
  void Restore();

 private:
  void Activated(QSystemTrayIcon::ActivationReason reason);

  QWidget* window_;
  QSystemTrayIcon* tray_ = nullptr;
};

}  // namespace quillaven
