// FormStyle: the fonts in the system's pixels per inch, falling back on the system's dialog font
// where a face cannot be had.
#include "ui/win32/form_style.h"

namespace quillaven {
namespace {

HFONT Font(const char* face, int height, const DesignScale& scale) {
  HFONT font = CreateFontA(-scale(height), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                           DEFAULT_PITCH | FF_DONTCARE, face);
  return font != nullptr ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

}  // namespace

FormStyle::FormStyle()
    : font(Font("MS Sans Serif", 11, scale)),
      memoFont(Font("Courier New", 11, scale)),
      green(CreateSolidBrush(kMoneyGreen)) {}

FormStyle::~FormStyle() {
  DeleteObject(font);
  DeleteObject(memoFont);
  DeleteObject(green);
}

}  // namespace quillaven
