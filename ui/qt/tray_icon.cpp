// The tray icon: double-click restores, right-click opens the menu, a single click does nothing.
#include "ui/qt/tray_icon.h"

#include <QMenu>
#include <QWidget>

namespace quillaven {

TTrayIcon::TTrayIcon(QWidget* window, const QIcon& icon, QMenu* menu)
    : QObject(window), window_(window) {
  setObjectName("TrayIcon");
  if (!QSystemTrayIcon::isSystemTrayAvailable()) return;
  tray_ = new QSystemTrayIcon(icon, this);
  tray_->setContextMenu(menu);
  connect(tray_, &QSystemTrayIcon::activated, this, &TTrayIcon::Activated);
  tray_->show();
}

void TTrayIcon::Activated(QSystemTrayIcon::ActivationReason reason) {
  if (reason == QSystemTrayIcon::DoubleClick) Restore();
}

void TTrayIcon::Minimize() {
  if (tray_)
    window_->hide();
  else
    window_->showMinimized();
}

void TTrayIcon::Restore() {
  window_->showNormal();
  window_->raise();
  window_->activateWindow();
}

}  // namespace quillaven
