// Draws the program icon; the same design as quillaven.svg for the desktop file.
#include "ui/qt/program_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace quillaven {
namespace {

// Paints one pixmap from vector shapes laid out on a 64-unit square, and ProgramIcon gathers one
// for each size into a single icon. Later shapes cover earlier ones, so the drawing order matters.
QPixmap DrawIcon(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  // Dividing by 64.0 keeps the fraction: at size 16 the factor is 0.25, so the 52-unit body
  // becomes 13 pixels wide.
  painter.scale(size / 64.0, size / 64.0);
  // printer body
  painter.setPen(QPen(QColor(0x2b, 0x3a, 0x4a), 2));
  painter.setBrush(QColor(0x4a, 0x6f, 0x8f));
  painter.drawRoundedRect(QRectF(6, 26, 52, 22), 5, 5);
  // sheet coming out
  painter.setBrush(QColor(0xc0, 0xdc, 0xc0));
  painter.drawRect(QRectF(16, 40, 32, 20));
  painter.setPen(QPen(QColor(0x5a, 0x7a, 0x5a), 1.5));
  // y takes 46, 50 and 54, which keeps the lines within the sheet's 40 to 60.
  for (int y = 46; y <= 54; y += 4) painter.drawLine(QPointF(21, y), QPointF(43, y));
  // quill
  QPainterPath quill;
  quill.moveTo(50, 4);
  quill.cubicTo(34, 8, 26, 20, 24, 34);
  quill.cubicTo(32, 28, 44, 20, 50, 4);
  painter.setPen(QPen(QColor(0x6b, 0x3e, 0x1e), 1.5));
  painter.setBrush(QColor(0xf2, 0xe6, 0xc8));
  painter.drawPath(quill);
  painter.drawLine(QPointF(24, 34), QPointF(20, 40));
  return pixmap;
}

}  // namespace

QIcon ProgramIcon() {
  QIcon icon;
  for (int size : {16, 22, 24, 32, 48, 64, 128}) icon.addPixmap(DrawIcon(size));
  return icon;
}

}  // namespace quillaven
