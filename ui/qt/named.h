// Naming a form's component: its object name for tests, and a spoken name where it shows no text.
#pragma once

#include <QString>

namespace quillaven {

template <typename Widget>
Widget* Named(Widget* widget, const char* name, const QString& accessibleName = {}) {
  widget->setObjectName(name);
  if (!accessibleName.isEmpty()) widget->setAccessibleName(accessibleName);
  return widget;
}

}  // namespace quillaven
