// Picking an item of another process's open popup menu, as the keyboard does.
#pragma once

#include <windows.h>

#include <string>

namespace quillaven::e2e {

// Prints the items of the open popup menu window menu (class #32768) where they can be read, and
// picks item: an item's text (an accelerator's "&" left out), or "#N" for the N-th item from 0.
// False, with a message on standard error, when item names none.
bool PickMenuItem(HWND menu, const std::string& item);

}  // namespace quillaven::e2e
