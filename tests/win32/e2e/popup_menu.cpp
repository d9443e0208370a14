// Picking a popup menu's item as a user without a mouse does: the arrow keys reach it, Enter
// chooses it. The keys are posted to the menu window; the menu's own loop takes them.
#include "popup_menu.h"

#include <iostream>
#include <vector>

#include "control_reader.h"

namespace quillaven::e2e {
namespace {

constexpr UINT kGetMenuHandle = 0x01E1;  // MN_GETHMENU

std::string WithoutAccelerator(const std::string& text) {
  std::string plain;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size()) ++i;
    if (text[i] == '\t') break;
    plain += text[i];
  }
  return plain;
}

// The items' texts; empty where the menu cannot be read from this process (Wine keeps a menu in
// the memory of the process that made it).
std::vector<std::string> ItemTexts(HMENU menu) {
  std::vector<std::string> texts;
  const int count = menu != nullptr ? GetMenuItemCount(menu) : -1;
  for (int i = 0; i < count; ++i) {
    char text[256] = {};
    GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
    texts.push_back(WithoutAccelerator(text));
  }
  return texts;
}

// The place of item among texts, or the N of "#N"; -1 when neither names an item.
int ItemIndex(const std::string& item, const std::vector<std::string>& texts) {
  for (size_t i = 0; i < texts.size(); ++i)
    if (texts[i] == item) return static_cast<int>(i);
  if (item.size() > 1 && item[0] == '#' &&
      item.find_first_not_of("0123456789", 1) == std::string::npos)
    return std::stoi(item.substr(1));
  return -1;
}

void Key(HWND menu, WPARAM key) {
  PostMessageA(menu, WM_KEYDOWN, key, 1);
  PostMessageA(menu, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001));
}

}  // namespace

bool PickMenuItem(HWND menuWindow, const std::string& item) {
  const auto handle = Ask(menuWindow, kGetMenuHandle);
  const std::vector<std::string> texts =
      ItemTexts(handle ? reinterpret_cast<HMENU>(*handle) : nullptr);
  for (const std::string& text : texts) std::cout << "menu item: " << text << '\n';
  if (texts.empty()) std::cout << "(the menu's items cannot be read from this process)\n";
  const int index = ItemIndex(item, texts);
  if (index < 0) {
    std::cerr << "quillaven_driver: the open menu has no item \"" << item << "\""
              << (texts.empty() ? ": name it by its place, #0 for the first" : "") << '\n';
    return false;
  }
  // Nothing is highlighted when the menu opens: the first Down reaches the first item.
  for (int i = 0; i <= index; ++i) Key(menuWindow, VK_DOWN);
  Key(menuWindow, VK_RETURN);
  std::cout << "picked: " << item << '\n';
  return true;
}

}  // namespace quillaven::e2e
