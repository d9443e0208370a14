// The tray icon: a double-click with any button restores, releasing the right button opens the
// menu, a single click does nothing.
#include "ui/qt/tray_icon.h"

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QMouseEvent>
#include <QWidget>
#include <algorithm>

namespace quillaven {
namespace {

// The widget a tray that embeds icons (XEmbed) holds for the icon, named so by the windowing layer.
inline constexpr char kEmbeddedIconName[] = "QSystemTrayIconSys";

}  // namespace

TTrayIcon::TTrayIcon(QWidget* window, const QIcon& icon, QMenu* menu)
    : QObject(window), window_(window), menu_(menu) {
  setObjectName("TrayIcon");
  if (!QSystemTrayIcon::isSystemTrayAvailable()) return;
  tray_ = new QSystemTrayIcon(icon, this);
  connect(tray_, &QSystemTrayIcon::activated, this, &TTrayIcon::Activated);
  // The embedded icon's widget may be made again when the tray restarts: its events are looked
  // for wherever they go.
  qApp->installEventFilter(this);
  tray_->show();
}

// What the tray itself reports; an embedded icon's clicks are handled from its events instead.
void TTrayIcon::Activated(QSystemTrayIcon::ActivationReason reason) {
  if (reason == QSystemTrayIcon::DoubleClick) Restore();
  const auto widgets = QApplication::topLevelWidgets();
  const bool embedded = std::any_of(widgets.begin(), widgets.end(), IsIcon);
  if (reason == QSystemTrayIcon::Context && !embedded) ShowMenu(QCursor::pos());
}

bool TTrayIcon::eventFilter(QObject* watched, QEvent* event) {
  const auto type = event->type();
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
      type != QEvent::MouseButtonDblClick)
    return false;
  auto* mouse = static_cast<QMouseEvent*>(event);
  // On the menu the second click of a double-click may come as a press or as a double-click.
  if (watched == menu_) return type != QEvent::MouseButtonRelease && SecondClickOnMenu(mouse);
  return IsIcon(watched) && IconMouseEvent(static_cast<QWidget*>(watched), mouse);
}

bool TTrayIcon::IconMouseEvent(QWidget* icon, QMouseEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonDblClick:
      Restore();
      return true;
    case QEvent::MouseButtonRelease:
      if (event->button() != Qt::RightButton || !icon->rect().contains(event->position().toPoint()))
        return false;
      ShowMenu(event->globalPosition().toPoint());
      return true;
    default:
      return false;
  }
}

// The menu opens under the mouse when the right button is released, so the second click of a
// right double-click lands on it: it restores the window instead of choosing an item.
bool TTrayIcon::SecondClickOnMenu(QMouseEvent* event) {
  if (!menuShown_.isValid() || menuShown_.elapsed() > QApplication::doubleClickInterval())
    return false;
  const QPoint moved = event->globalPosition().toPoint() - menuShownAt_;
  if (moved.manhattanLength() > QApplication::startDragDistance()) return false;
  menuShown_.invalidate();
  menu_->hide();
  Restore();
  return true;
}

bool TTrayIcon::IsIcon(QObject* object) {
  return object->isWidgetType() && object->objectName() == kEmbeddedIconName;
}

void TTrayIcon::ShowMenu(const QPoint& at) {
  menuShown_.start();
  menuShownAt_ = at;
  menu_->popup(at);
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
