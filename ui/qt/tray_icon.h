// TTrayIcon: the notification-area icon with its menu, and the window's minimise and restore.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPoint>
#include <QSystemTrayIcon>

class QMenu;
class QMouseEvent;
class QWidget;

namespace quillaven {

class TTrayIcon : public QObject {
  Q_OBJECT

 public:
  // Shows icon in the tray with menu: a double-click with any button restores window, releasing
  // the right button over the icon opens menu, a single left click does nothing. When the desktop
  // has no tray, nothing is shown and Minimize only minimises.
  TTrayIcon(QWidget* window, const QIcon& icon, QMenu* menu);

  bool Available() const { return tray_ != nullptr; }
  // Sends the window to the tray: hidden, so only the icon remains; minimised without a tray.
  void Minimize();
  // Shows the window again and brings it to the front.
  void Restore();
  // Opens the menu at the screen point at.
  void ShowMenu(const QPoint& at);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Activated(QSystemTrayIcon::ActivationReason reason);
  // The icon's own mouse events, where the tray embeds a widget of ours; true when handled.
  bool IconMouseEvent(QWidget* icon, QMouseEvent* event);
  // A press on the menu that is the second click of a double-click on the icon; true when it was.
  bool SecondClickOnMenu(QMouseEvent* event);
  static bool IsIcon(QObject* object);

  QWidget* window_;
  QMenu* menu_;
  QSystemTrayIcon* tray_ = nullptr;
  QElapsedTimer menuShown_;
  QPoint menuShownAt_;
};

}  // namespace quillaven
