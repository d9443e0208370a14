// Reading another process's windows: their texts through messages the system carries across
// processes, and a tab's text through memory lent in the tab control's own process.
#include "control_reader.h"

#include <commctrl.h>

#include <cstdio>

namespace quillaven::e2e {
namespace {

// Turns windows of another process into text the driver can print and compare. Describe joins
// class, text, id and flags, and KindDetails adds what check boxes, progress bars and tab controls
// show. Questions that need the window's own answer go through Ask, which bounds the wait, so a
// hung program yields an empty or missing value. Tab texts need more: TabTexts lends one block of
// memory in the control's process and TabText reuses it for each tab.
LONG_PTR ButtonType(HWND window) { return GetWindowLongPtrA(window, GWL_STYLE) & BS_TYPEMASK; }

// Windows compares class names without regard to case, so "BUTTON" and "Button" must match here
// too.
bool IsClass(HWND window, const char* name) { return _stricmp(ClassOf(window).c_str(), name) == 0; }

// Memory in another process for one message that carries a pointer; freed when this goes.
class LentMemory {
 public:
  // A step that fails leaves address_ null, which Ready reports; callers check it before they use
  // the block.
  LentMemory(HWND owner, size_t size) : size_(size) {
    DWORD pid = 0;
    GetWindowThreadProcessId(owner, &pid);
    process_ = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
    if (process_ != nullptr)
      address_ = VirtualAllocEx(process_, nullptr, size, MEM_COMMIT, PAGE_READWRITE);
  }
  // The memory goes first, as freeing it still needs the process handle.
  ~LentMemory() {
    if (address_ != nullptr) VirtualFreeEx(process_, address_, 0, MEM_RELEASE);
    if (process_ != nullptr) CloseHandle(process_);
  }
  // A copy would free the same memory and close the same handle twice.
  LentMemory(const LentMemory&) = delete;
  LentMemory& operator=(const LentMemory&) = delete;

  bool Ready() const { return address_ != nullptr; }
  char* Address() const { return static_cast<char*>(address_); }
  bool Write(size_t offset, const void* data, size_t size) const {
    return offset + size <= size_ &&
           WriteProcessMemory(process_, Address() + offset, data, size, nullptr);
  }
  bool Read(size_t offset, void* data, size_t size) const {
    return offset + size <= size_ &&
           ReadProcessMemory(process_, Address() + offset, data, size, nullptr);
  }

 private:
  size_t size_;
  HANDLE process_ = nullptr;
  void* address_ = nullptr;
};

// The block holds the TCITEMA at offset 0 and the text right behind it, so it must have
// sizeof(TCITEMA) + 256 bytes, as TabTexts lends. pszText is an address in the control's process
// and must not be followed here.
std::string TabText(HWND tabControl, int index, const LentMemory& memory) {
  constexpr size_t kTextAt = sizeof(TCITEMA);
  constexpr int kTextSize = 256;
  TCITEMA item{};
  item.mask = TCIF_TEXT;
  item.pszText = memory.Address() + kTextAt;
  item.cchTextMax = kTextSize;
  char text[kTextSize] = {};
  // The zeroed text overwrites what the tab before left in the shared block.
  if (!memory.Write(0, &item, sizeof item) || !memory.Write(kTextAt, text, sizeof text)) return {};
  const auto answer = Ask(tabControl, TCM_GETITEMA, static_cast<WPARAM>(index),
                          reinterpret_cast<LPARAM>(memory.Address()));
  if (!answer || *answer == 0 || !memory.Read(kTextAt, text, sizeof text)) return {};
  // Ends the text even if the control filled all 256 bytes.
  text[kTextSize - 1] = '\0';
  return text;
}

// Line breaks become \r and \n, so a description stays on one line; a"b comes out as "a\"b".
std::string Quoted(const std::string& text) {
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '\r')
      quoted += "\\r";
    else if (c == '\n')
      quoted += "\\n";
    else if (c == '"' || c == '\\')
      quoted += std::string("\\") + c;
    else
      quoted += c;
  }
  return quoted + "\"";
}

// What a control of a known kind shows beside its text.
std::string KindDetails(HWND window) {
  std::string details;
  if (IsCheckBox(window) || IsRadioButton(window)) {
    const auto state = CheckState(window);
    details += state && *state == BST_CHECKED ? " ticked" : " unticked";
  } else if (IsClass(window, PROGRESS_CLASSA)) {
    if (const auto position = Ask(window, PBM_GETPOS))
      details += " position=" + std::to_string(*position);
  } else if (IsClass(window, WC_LISTBOXA) || IsClass(window, WC_LISTVIEWA)) {
    details += " selected=" + std::to_string(SelectedItem(window)) +
               " items=" + std::to_string(ItemCount(window));
  } else if (IsClass(window, WC_TABCONTROLA)) {
    details += " selected=" + std::to_string(SelectedTab(window)) + " tabs=";
    std::string separator;
    for (const std::string& text : TabTexts(window)) {
      details += separator + Quoted(text);
      separator = ",";
    }
  }
  return details;
}

}  // namespace

// SendMessageTimeoutA returns 0 when it fails or times out, so nullopt stays distinct from a
// window that answered 0. The system carries the buffers of messages such as WM_GETTEXT across
// processes, but not those of control messages above WM_USER; these need LentMemory.
std::optional<LRESULT> Ask(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT answerMs) {
  DWORD_PTR answer = 0;
  if (!SendMessageTimeoutA(window, message, wParam, lParam, SMTO_ABORTIFHUNG, answerMs, &answer))
    return std::nullopt;
  return static_cast<LRESULT>(answer);
}

std::string ClassOf(HWND window) {
  char name[256] = {};
  GetClassNameA(window, name, sizeof name);
  return name;
}

std::string TextOf(HWND window) {
  const auto length = Ask(window, WM_GETTEXTLENGTH);
  if (!length || *length <= 0) return {};
  std::string text(static_cast<size_t>(*length) + 1, '\0');
  const auto copied = Ask(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
  // The count WM_GETTEXT returns leaves out the terminator, and it can be smaller than the length
  // announced before.
  text.resize(copied ? static_cast<size_t>(*copied) : 0);
  return text;
}

int IdOf(HWND window) { return static_cast<int>(GetWindowLongPtrA(window, GWLP_ID)); }

bool IsCheckBox(HWND window) {
  const LONG_PTR type = ButtonType(window);
  // The class is checked too, because the same low style bits mean something else in other
  // classes.
  return IsClass(window, WC_BUTTONA) && (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX ||
                                         type == BS_3STATE || type == BS_AUTO3STATE);
}

bool IsRadioButton(HWND window) {
  const LONG_PTR type = ButtonType(window);
  return IsClass(window, WC_BUTTONA) && (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON);
}

std::optional<LRESULT> CheckState(HWND window) { return Ask(window, BM_GETCHECK); }

int ItemCount(HWND listBox) {
  if (IsClass(listBox, WC_LISTVIEWA)) {
    const auto count = Ask(listBox, LVM_GETITEMCOUNT);
    return count ? static_cast<int>(*count) : -1;
  }
  const auto count = Ask(listBox, LB_GETCOUNT);
  return count && *count != LB_ERR ? static_cast<int>(*count) : -1;
}

int SelectedItem(HWND listBox) {
  if (IsClass(listBox, WC_LISTVIEWA)) {
    const auto selected =
        Ask(listBox, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), MAKELPARAM(LVNI_SELECTED, 0));
    return selected ? static_cast<int>(*selected) : -1;
  }
  const auto selected = Ask(listBox, LB_GETCURSEL);
  return selected && *selected != LB_ERR ? static_cast<int>(*selected) : -1;
}

bool SelectListViewItem(HWND listView, int index) {
  LentMemory memory(listView, sizeof(LVITEMA));
  if (!memory.Ready()) return false;
  LVITEMA item{};
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  item.state = LVIS_SELECTED | LVIS_FOCUSED;
  if (!memory.Write(0, &item, sizeof item)) return false;
  const auto answer = Ask(listView, LVM_SETITEMSTATE, static_cast<WPARAM>(index),
                          reinterpret_cast<LPARAM>(memory.Address()));
  return answer && *answer != FALSE;
}

std::vector<std::string> RowTexts(HWND listView, int index) {
  constexpr size_t kTextAt = sizeof(LVITEMA);
  constexpr int kTextSize = 512;
  std::vector<std::string> texts;
  HWND header = reinterpret_cast<HWND>(Ask(listView, LVM_GETHEADER).value_or(0));
  const int columns =
      header != nullptr ? static_cast<int>(Ask(header, HDM_GETITEMCOUNT).value_or(0)) : 0;
  LentMemory memory(listView, kTextAt + kTextSize);
  if (!memory.Ready()) return texts;
  for (int column = 0; column < columns; ++column) {
    LVITEMA item{};
    item.iSubItem = column;
    item.pszText = memory.Address() + kTextAt;
    item.cchTextMax = kTextSize;
    char text[kTextSize] = {};
    if (!memory.Write(0, &item, sizeof item) || !memory.Write(kTextAt, text, sizeof text))
      return {};
    const auto copied = Ask(listView, LVM_GETITEMTEXTA, static_cast<WPARAM>(index),
                            reinterpret_cast<LPARAM>(memory.Address()));
    if (!copied || !memory.Read(kTextAt, text, sizeof text)) return {};
    text[kTextSize - 1] = '\0';
    texts.emplace_back(text);
  }
  return texts;
}

std::vector<std::string> TabTexts(HWND tabControl) {
  std::vector<std::string> texts;
  const auto count = Ask(tabControl, TCM_GETITEMCOUNT);
  if (!count) return texts;
  LentMemory memory(tabControl, sizeof(TCITEMA) + 256);
  if (!memory.Ready()) return texts;
  // A tab that cannot be read still adds an empty string, so a text's position stays the tab's
  // index, which SelectTab in the driver relies on.
  for (int i = 0; i < *count; ++i) texts.push_back(TabText(tabControl, i, memory));
  return texts;
}

int SelectedTab(HWND tabControl) {
  const auto selected = Ask(tabControl, TCM_GETCURSEL);
  return selected ? static_cast<int>(*selected) : -1;
}

std::string Describe(HWND window) {
  std::string line =
      ClassOf(window) + " " + Quoted(TextOf(window)) + " id=" + std::to_string(IdOf(window));
  if (!IsWindowVisible(window)) line += " hidden";
  if (!IsWindowEnabled(window)) line += " disabled";
  return line + KindDetails(window);
}

// A window from (10,20) to (110,70) gives 100x50+10+20; the zeroed rect gives 0x0+0+0 when the
// window is gone.
std::string ScreenRect(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  char text[64];
  std::snprintf(text, sizeof text, "%ldx%ld+%ld+%ld", rect.right - rect.left,
                rect.bottom - rect.top, rect.left, rect.top);
  return text;
}

}  // namespace quillaven::e2e
