// Making a form's controls: the component's object name for tests and its spoken name where it
// shows no text, and its size in the desktop's font (the designed size where the caption fits in
// it, larger where it does not).
#pragma once

#include <QSize>
#include <QString>

class QWidget;

namespace quillaven {

// Names widget for tests (its object name) and for screen readers, where given; returns widget.
template <typename Widget>
Widget* Named(Widget* widget, const char* name, const QString& accessibleName = {}) {
  widget->setObjectName(name);
  if (!accessibleName.isEmpty()) widget->setAccessibleName(accessibleName);
  return widget;
}

// designed, grown where control needs more room to show its caption (or value) whole in its font.
QSize FittedSize(const QWidget* control, QSize designed);

}  // namespace quillaven
