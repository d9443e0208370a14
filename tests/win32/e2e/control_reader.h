// What the end-to-end driver reads of another process's windows: class, text, id, state, tabs.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace quillaven::e2e {

// How long the driver waits for another process to answer one message.
inline constexpr UINT kAnswerMs = 2000;

std::string ClassOf(HWND window);
// The window's text through WM_GETTEXT; empty when it does not answer within kAnswerMs.
std::string TextOf(HWND window);
int IdOf(HWND window);
bool IsCheckBox(HWND window);
bool IsRadioButton(HWND window);
// BST_CHECKED, BST_UNCHECKED or BST_INDETERMINATE; nullopt when it does not answer.
std::optional<LRESULT> CheckState(HWND window);
// The texts of a tab control's tabs, read through memory lent in the control's process; empty
// when the process cannot be reached.
std::vector<std::string> TabTexts(HWND tabControl);
// How many items a list box or list view holds, -1 for no answer. (Their texts are not read: Wine
// carries no list box text between processes.)
int ItemCount(HWND listBox);
// The selected item's index in a list box or list view, -1 for none or no answer.
int SelectedItem(HWND listBox);
// Selects a list view's item as a click does (the list tells its parent); false for no answer.
bool SelectListViewItem(HWND listView, int index);
// The texts of a list view's row, one a column, read through memory lent in the control's
// process (the list asks its parent for them); empty when the process cannot be reached.
std::vector<std::string> RowTexts(HWND listView, int index);
// The selected tab's index, -1 for none or no answer.
int SelectedTab(HWND tabControl);
// One line about the window: class, "text", id, and what its kind of control shows (hidden,
// disabled, ticked, position, tabs, items' count).
std::string Describe(HWND window);
// The window's place on the screen: WIDTHxHEIGHT+LEFT+TOP.
std::string ScreenRect(HWND window);

// Sends message and waits answerMs for the answer; nullopt when none came in time.
std::optional<LRESULT> Ask(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0,
                           UINT answerMs = kAnswerMs);

}  // namespace quillaven::e2e
