// Sizes of the forms' controls in the desktop's font: the designed size where the caption fits in
// it, larger where it does not.
#pragma once

#include <QSize>

class QWidget;

namespace quillaven {

// designed, grown where control needs more room to show its caption (or value) whole in its font.
QSize FittedSize(const QWidget* control, QSize designed);

}  // namespace quillaven
