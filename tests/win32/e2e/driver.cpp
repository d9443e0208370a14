// quillaven_driver.exe: drives a running Windows program's windows for the end-to-end tests. It
// finds windows and controls by class, id and text, sends them the messages a user's actions
// send, prints what it found on standard output, and ends with status 1 and a message that says
// what it waited for when something does not come within the bounded wait.
#include <windows.h>

#include <commctrl.h>
#include <fcntl.h>
#include <io.h>

#include <chrono>
#include <functional>
#include <iostream>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "control_reader.h"
#include "keyboard.h"
#include "popup_menu.h"
#include "window_path.h"

namespace {

using namespace quillaven::e2e;

constexpr char kHelp[] =
    "usage: quillaven_driver [--wait SECONDS] COMMAND [VALUE] [STEP...]\n"
    "A STEP is CLASS[#ID][:TEXT] (CLASS * for any, TEXT* for a prefix) or a handle 0x...; the\n"
    "first step is a top-level window, each further step a window below the one before.\n"
    "  top                        lists the top-level windows\n"
    "  wait STEP...               waits until the path names a window, prints it\n"
    "  wait-visible STEP...       waits until it names a visible window\n"
    "  wait-gone STEP...          waits until it names no visible window\n"
    "  wait-text TEXT STEP...     waits until the window's text is TEXT\n"
    "  count STEP...              prints how many windows the last step names\n"
    "  tree STEP...               prints the window and every window below it\n"
    "  text STEP...               prints the window's text\n"
    "  rect STEP...               prints its place on the screen: WxH+LEFT+TOP\n"
    "  click STEP...              presses a visible, enabled button (BM_CLICK)\n"
    "  tick on|off STEP...        ticks or unticks a check box by clicking it\n"
    "  tab TEXT STEP...           selects a tab control's tab TEXT as the keyboard does\n"
    "  select N STEP...           selects a list box's or list view's N-th item from 0 as a click\n"
    "                             does\n"
    "  row N STEP...              prints a list view's row N from 0, its columns' texts separated\n"
    "                             by tabs\n"
    "  set-text TEXT STEP...      sets the window's text (WM_SETTEXT), prints it back\n"
    "  focus STEP...              gives the control the keyboard focus, prints it\n"
    "  focused STEP...            prints the control that has the focus in the window's thread\n"
    "  type TEXT STEP...          gives the control the focus and types TEXT into it a character\n"
    "                             at a time (WM_CHAR), prints it then\n"
    "  key tab|shift+tab STEP...  presses the keys on the top-level window's keyboard, waits for\n"
    "                             the focus to move and prints the control that has it\n"
    "  scroll WHERE STEP...       scrolls the window as its scroll bar does (WM_VSCROLL); WHERE:\n"
    "                             up, down, pageup, pagedown, top or bottom\n"
    "  close STEP...              asks the window to close (WM_CLOSE)\n"
    "  query-end-session STEP...  asks whether the session may end; prints TRUE or FALSE\n"
    "  end-session STEP...        ends the session as the system does: asks, prints the answer,\n"
    "                             then says whether the session ends (WM_ENDSESSION)\n"
    "  command ID STEP...         sends WM_COMMAND with ID, as a menu item does\n"
    "  tray EVENT STEP...         sends the tray icon's callback message (WM_APP+1, icon 1);\n"
    "                             EVENT: dblclick, rdblclick, rbuttonup or a number\n"
    "  message-box TITLE          waits for a message box titled TITLE (* any), prints its\n"
    "                             title and text, presses OK and waits until it is gone\n"
    "  menu-pick ITEM             waits for an open popup menu and picks ITEM: its text, or #N\n"
    "                             for the N-th item from 0 (Wine cannot read another process's\n"
    "                             menu items)\n";

// These are the process's exit codes: kGaveUp for a wait that ran out, kUsage for a wrong command
// line, kFailed for a window that was there but did not answer or could not do what was asked.
enum Status { kDone = 0, kGaveUp = 1, kUsage = 2, kFailed = 3 };

// The message and the icon id have to be those the driven program uses for its tray icon, or the
// tray command has no effect there.
constexpr UINT kTrayCallback = WM_APP + 1;
constexpr WPARAM kTrayIconId = 1;
// How long the driver waits for the answers about the session's end (the system gives 5 s).
constexpr UINT kEndSessionAnswerMs = 10000;

// A command's failure, with the status it ends the driver with.
struct Failure {
  Status status;
  std::string message;
};

// Run changes this once, before any command starts to wait.
std::chrono::milliseconds g_wait{20000};

[[noreturn]] void GiveUp(const std::string& what) {
  throw Failure{kGaveUp, "gave up after " + std::to_string(g_wait.count() / 1000) +
                             " s waiting for: " + what};
}

// Polls done until it is true or the driver's wait has passed; gives up saying what.
void WaitUntil(const std::function<bool()>& done, const std::function<std::string()>& what) {
  // The condition is tested before the clock, so one that already holds succeeds even with --wait
  // 0. The text of what is built only on giving up, so it describes the windows as they are at the
  // end.
  const auto end = std::chrono::steady_clock::now() + g_wait;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) GiveUp(what());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

bool Showing(HWND window) { return window != nullptr && IsWindowVisible(window); }

// Waits for the window path names that also passes ready (any window: nullptr).
HWND WaitForWindow(const WindowPath& path, const char* condition = nullptr,
                   const std::function<bool(HWND)>& ready = nullptr) {
  // Both live outside the lambdas: each poll overwrites them, and the message is made from what
  // the last poll left.
  HWND window = nullptr;
  size_t deepest = 0;
  WaitUntil(
      [&] {
        // The path is searched anew each time, since the program may create or replace windows
        // while the driver waits.
        window = path.Find(&deepest);
        return window != nullptr && (!ready || ready(window));
      },
      [&] {
        // Reached only when ready refused the window, because without ready a found window ends
        // the wait; a caller that passes ready must therefore pass condition too.
        if (window != nullptr)
          return path.Spelled() + " to be " + condition + " (it is there: " + Describe(window) +
                 ")";
        // Not even the first step was found, so there is no part of the path to name. Otherwise
        // the message tells which steps did match, which shows where a path went wrong.
        if (deepest == 0) return path.Spelled();
        return path.Spelled() + " (found as far as " + path.Spelled(deepest) + ")";
      });
  return window;
}

// Messages would also reach a hidden or disabled control, which a user could not operate, so
// commands that imitate the user wait for both.
HWND WaitForUsable(const WindowPath& path) {
  return WaitForWindow(path, "visible and enabled",
                       [](HWND window) { return Showing(window) && IsWindowEnabled(window); });
}

// Each level adds two blanks, so a grandchild of the first window starts four blanks in.
void PrintTree(HWND window, int depth) {
  std::cout << std::string(static_cast<size_t>(depth) * 2, ' ') << Describe(window) << '\n';
  for (HWND child : Children(window)) PrintTree(child, depth + 1);
}

void Click(HWND button) {
  // The answer comes after the click's handler has run; a handler that opens a modal window
  // answers late, and the click has been delivered all the same.
  if (!Ask(button, BM_CLICK)) std::cout << "(the click is still being handled)\n";
}

WPARAM ScrollRequest(const std::string& where) {
  static const std::map<std::string, WPARAM> requests = {
      {"up", SB_LINEUP},         {"down", SB_LINEDOWN}, {"pageup", SB_PAGEUP},
      {"pagedown", SB_PAGEDOWN}, {"top", SB_TOP},       {"bottom", SB_BOTTOM}};
  const auto found = requests.find(where);
  if (found == requests.end()) throw Failure{kUsage, "scroll to where? " + where};
  return found->second;
}

// Base 0 takes the prefixes of C: "16", "0x10" and "020" all give 16. "12x" is refused because
// only two of its three characters were used, and std::stol itself throws when there is no number
// at all. Both errors reach main as a std::exception and end as usage errors.
int ParseNumber(const std::string& text) {
  size_t used = 0;
  const long value = std::stol(text, &used, 0);
  if (used != text.size()) throw std::invalid_argument("not a number: " + text);
  return static_cast<int>(value);
}

LPARAM TrayEvent(const std::string& name) {
  static const std::map<std::string, LPARAM> events = {{"dblclick", WM_LBUTTONDBLCLK},
                                                       {"rdblclick", WM_RBUTTONDBLCLK},
                                                       {"rbuttonup", WM_RBUTTONUP},
                                                       {"lbuttonup", WM_LBUTTONUP}};
  const auto found = events.find(name);
  // A name that is not listed must be a number and is passed on as the mouse message itself:
  // "0x205" does the same as "rbuttonup".
  return found != events.end() ? found->second : ParseNumber(name);
}

int TopLevel() {
  for (HWND window : Children(nullptr)) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    std::cout << Describe(window) << " pid=" << pid << '\n';
  }
  return kDone;
}

// A click toggles the box, so it is sent only when the state differs from the wanted one; "tick
// on" for a ticked box leaves it alone. The wait afterwards covers a program that handles the
// click late.
int Tick(const std::string& wanted, const WindowPath& path) {
  if (wanted != "on" && wanted != "off") throw Failure{kUsage, "tick takes on or off"};
  const LRESULT target = wanted == "on" ? BST_CHECKED : BST_UNCHECKED;
  HWND box = WaitForUsable(path);
  if (CheckState(box) != target) Click(box);
  WaitUntil([&] { return CheckState(box) == target; },
            [&] { return path.Spelled() + " to be " + (wanted == "on" ? "ticked" : "unticked"); });
  std::cout << Describe(box) << '\n';
  return kDone;
}

// Waits for the tab as well as for the control, as a program may add its tabs after the control is
// shown. TCM_SETCURFOCUS is used because TCM_SETCURSEL would move the selection without notifying
// the parent, and the page shown would stay the old one.
int SelectTab(const std::string& text, const WindowPath& path) {
  HWND tabs = WaitForUsable(path);
  int index = -1;
  WaitUntil(
      [&] {
        const std::vector<std::string> texts = TabTexts(tabs);
        // The test of index stops the search at the first match, so of two tabs with the same text
        // the left one is taken.
        for (size_t i = 0; i < texts.size() && index < 0; ++i)
          if (texts[i] == text) index = static_cast<int>(i);
        return index >= 0;
      },
      [&] { return "a tab \"" + text + "\" in " + Describe(tabs); });
  // As the arrow keys do: the control tells its parent, which shows the tab's page.
  Ask(tabs, TCM_SETCURFOCUS, static_cast<WPARAM>(index));
  WaitUntil([&] { return SelectedTab(tabs) == index; },
            [&] { return "tab \"" + text + "\" to be selected in " + Describe(tabs); });
  std::cout << Describe(tabs) << '\n';
  return kDone;
}

int SelectItem(const std::string& number, const WindowPath& path) {
  HWND list = WaitForUsable(path);
  const int index = ParseNumber(number);
  WaitUntil([&] { return ItemCount(list) > index; },
            [&] { return "an item #" + number + " in " + Describe(list); });
  // As a click does: the item is selected, and the list tells its parent.
  if (ClassOf(list) == WC_LISTVIEWA) {
    if (!SelectListViewItem(list, index))
      throw Failure{kFailed, "no answer to LVM_SETITEMSTATE from " + path.Spelled()};
  } else {
    Ask(list, LB_SETCURSEL, static_cast<WPARAM>(index));
    Ask(GetParent(list), WM_COMMAND, MAKEWPARAM(IdOf(list), LBN_SELCHANGE),
        reinterpret_cast<LPARAM>(list));
  }
  WaitUntil([&] { return SelectedItem(list) == index; },
            [&] { return "item #" + number + " to be selected in " + Describe(list); });
  std::cout << Describe(list) << '\n';
  return kDone;
}

// Prints a list view's row N, its columns' texts separated by tabs.
int PrintRow(const std::string& number, const WindowPath& path) {
  HWND list = WaitForUsable(path);
  const int index = ParseNumber(number);
  WaitUntil([&] { return ItemCount(list) > index; },
            [&] { return "a row #" + number + " in " + Describe(list); });
  const std::vector<std::string> texts = RowTexts(list, index);
  if (texts.empty())
    throw Failure{kFailed, "no texts of row #" + number + " from " + path.Spelled()};
  std::string separator;
  for (const std::string& text : texts) std::cout << separator << text, separator = "\t";
  std::cout << '\n';
  return kDone;
}

// The system copies the string of WM_SETTEXT into the other process, so no lent memory is needed.
// Describe then asks the window again, so the line printed shows the text it really holds, not the
// one sent.
int SetText(const std::string& text, const WindowPath& path) {
  HWND window = WaitForUsable(path);
  if (!Ask(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str())))
    throw Failure{kFailed, "no answer to WM_SETTEXT from " + path.Spelled()};
  std::cout << Describe(window) << '\n';
  return kDone;
}

// The control that has the focus, described; "(none)" when no control has it.
std::string FocusedOf(HWND window) {
  HWND focus = FocusOf(window);
  return focus != nullptr ? Describe(focus) : "(none)";
}

HWND Focus(const WindowPath& path) {
  HWND control = WaitForUsable(path);
  WaitUntil(
      [&] { return GiveFocus(control); },
      [&] { return path.Spelled() + " to take the focus (it is on " + FocusedOf(control) + ")"; });
  return control;
}

int Type(const std::string& text, const WindowPath& path) {
  HWND control = Focus(path);
  if (!TypeInto(control, text))
    throw Failure{kFailed, "no answer to WM_CHAR from " + path.Spelled()};
  std::cout << Describe(control) << '\n';
  return kDone;
}

// The focus moves off the control that has it; staying put is what the key is tested for.
int PressKey(const std::string& key, const WindowPath& path) {
  if (key != "tab" && key != "shift+tab") throw Failure{kUsage, "key takes tab or shift+tab"};
  HWND top = GetAncestor(WaitForWindow(path, "visible", Showing), GA_ROOT);
  HWND before = FocusOf(top);
  if (!PressTab(top, key == "shift+tab"))
    throw Failure{kFailed, "the system took no keys for " + Describe(top)};
  WaitUntil([&] { return FocusOf(top) != before; },
            [&] {
              return "the focus to leave " + (before ? Describe(before) : "(none)") + " after " +
                     key;
            });
  std::cout << FocusedOf(top) << '\n';
  return kDone;
}

// Asks the window whether the session may end; prints and returns the answer.
bool QueryEndSession(HWND window, const WindowPath& path) {
  // A program that goes to the tray instead hides its window first; Wine on a display without a
  // window manager waits 2 s for one to withdraw it.
  const auto answer = Ask(window, WM_QUERYENDSESSION, 0, 0, kEndSessionAnswerMs);
  // No answer is a failure of its own and must not pass for FALSE, which is a program's valid
  // refusal.
  if (!answer) throw Failure{kFailed, "no answer to WM_QUERYENDSESSION from " + path.Spelled()};
  std::cout << (*answer ? "TRUE" : "FALSE") << '\n';
  return *answer != 0;
}

// As the system ends a session: the answer to the question decides what WM_ENDSESSION says.
int EndSession(const WindowPath& path) {
  HWND window = WaitForWindow(path);
  // WM_ENDSESSION follows in both cases: after a refusal it carries FALSE, which tells the program
  // that the session goes on.
  const bool ends = QueryEndSession(window, path);
  // The program finishes its run before it answers, as the system may end it right after.
  if (!Ask(window, WM_ENDSESSION, ends ? TRUE : FALSE, 0, kEndSessionAnswerMs))
    throw Failure{kFailed, "no answer to WM_ENDSESSION from " + path.Spelled()};
  std::cout << "WM_ENDSESSION " << (ends ? "TRUE" : "FALSE") << " answered\n";
  return kDone;
}

// The texts of a message box: its title, then each static text that has one.
int ReadMessageBox(const std::string& title) {
  // "#32770" is the system's class for dialogs, so with "*" the first visible dialog of any kind
  // is taken.
  const WindowPath path({ParseStep(title == "*" ? "#32770" : "#32770:" + title)});
  HWND box = WaitForWindow(path, "visible", Showing);
  std::cout << "title: " << TextOf(box) << '\n';
  // Static controls without text, such as the one that holds the icon, are left out.
  for (HWND child : Children(box))
    if (ClassOf(child) == "Static" && !TextOf(child).empty())
      std::cout << "text: " << TextOf(child) << '\n';
  HWND ok = GetDlgItem(box, IDOK);
  // A box with a single OK button can give that button the id IDCANCEL, so this is tried when no
  // control has IDOK.
  if (ok == nullptr) ok = GetDlgItem(box, IDCANCEL);
  if (ok == nullptr) throw Failure{kFailed, "the message box has no OK button: " + Describe(box)};
  // Posted, not sent: the press ends the box's own message loop, and the driver watches for the
  // box to go instead of waiting for an answer.
  PostMessageA(ok, BM_CLICK, 0, 0);
  WaitUntil([&] { return !IsWindow(box) || !IsWindowVisible(box); },
            [&] { return "the message box " + Describe(box) + " to go after OK"; });
  return kDone;
}

int MenuPick(const std::string& text) {
  // "#32768" is the system's class for popup menus.
  const WindowPath path({ParseStep("#32768")});
  HWND menu = WaitForWindow(path, "visible", Showing);
  return PickMenuItem(menu, text) ? kDone : kFailed;
}

// Runs a command that acts on the window its path names.
int RunOnPath(const std::string& command, const std::string& value, const WindowPath& path) {
  if (command == "wait") return std::cout << Describe(WaitForWindow(path)) << '\n', kDone;
  if (command == "wait-visible")
    return std::cout << Describe(WaitForWindow(path, "visible", Showing)) << '\n', kDone;
  if (command == "wait-gone") {
    WaitUntil([&] { return !Showing(path.Find()); },
              [&] { return path.Spelled() + " to be gone or hidden"; });
    return std::cout << "gone: " << path.Spelled() << '\n', kDone;
  }
  if (command == "wait-text") {
    HWND window = WaitForWindow(path);
    WaitUntil(
        [&] { return TextOf(window) == value; },
        [&] { return path.Spelled() + " to read \"" + value + "\" (" + Describe(window) + ")"; });
    return std::cout << Describe(window) << '\n', kDone;
  }
  if (command == "count") return std::cout << path.FindAll().size() << '\n', kDone;
  if (command == "tree") return PrintTree(WaitForWindow(path), 0), kDone;
  if (command == "text") return std::cout << TextOf(WaitForWindow(path)) << '\n', kDone;
  if (command == "rect") return std::cout << ScreenRect(WaitForWindow(path)) << '\n', kDone;
  if (command == "click") {
    HWND button = WaitForUsable(path);
    const std::string described = Describe(button);
    Click(button);
    return std::cout << "clicked " << described << '\n', kDone;
  }
  if (command == "tick") return Tick(value, path);
  if (command == "tab") return SelectTab(value, path);
  if (command == "select") return SelectItem(value, path);
  if (command == "row") return PrintRow(value, path);
  if (command == "set-text") return SetText(value, path);
  if (command == "focus") return std::cout << Describe(Focus(path)) << '\n', kDone;
  if (command == "focused") return std::cout << FocusedOf(WaitForWindow(path)) << '\n', kDone;
  if (command == "type") return Type(value, path);
  if (command == "key") return PressKey(value, path);
  if (command == "scroll") {
    HWND window = WaitForUsable(path);
    if (!Ask(window, WM_VSCROLL, ScrollRequest(value), 0))
      throw Failure{kFailed, "no answer to WM_VSCROLL from " + path.Spelled()};
    return std::cout << "scrolled " << value << ": " << path.Spelled() << '\n', kDone;
  }
  if (command == "close") {
    PostMessageA(WaitForWindow(path), WM_CLOSE, 0, 0);
    return std::cout << "WM_CLOSE sent to " << path.Spelled() << '\n', kDone;
  }
  if (command == "query-end-session") return QueryEndSession(WaitForWindow(path), path), kDone;
  if (command == "end-session") return EndSession(path);
  if (command == "command") {
    PostMessageA(WaitForWindow(path), WM_COMMAND, MAKEWPARAM(ParseNumber(value), 0), 0);
    return std::cout << "WM_COMMAND " << value << " sent to " << path.Spelled() << '\n', kDone;
  }
  if (command == "tray") {
    PostMessageA(WaitForWindow(path), kTrayCallback, kTrayIconId, TrayEvent(value));
    return std::cout << "tray " << value << " sent to " << path.Spelled() << '\n', kDone;
  }
  throw Failure{kUsage, "unknown command: " + command};
}

bool TakesValue(const std::string& command) {
  for (const char* name : {"wait-text", "tick", "tab", "select", "row", "set-text", "type", "key",
                           "scroll", "command", "tray"})
    if (command == name) return true;
  return false;
}

int Run(std::vector<std::string> args) {
  if (args.size() >= 2 && args[0] == "--wait") {
    // The option counts only as the first argument; "--wait 5" gives 5000 ms, and erasing both
    // words leaves the command at args[0].
    g_wait = std::chrono::milliseconds(ParseNumber(args[1]) * 1000);
    args.erase(args.begin(), args.begin() + 2);
  }
  if (args.empty()) throw Failure{kUsage, "no command"};
  const std::string command = args[0];
  if (command == "top") return TopLevel();
  if (command == "message-box" && args.size() == 2) return ReadMessageBox(args[1]);
  if (command == "menu-pick" && args.size() == 2) return MenuPick(args[1]);
  // The index of the first step: "tick on Dialog Button#5" has its value at 1 and its steps from
  // 2, "click Dialog Button#5" has its steps from 1. With nothing left from there on the command
  // is refused, so a path has at least one step.
  const size_t first = TakesValue(command) ? 2 : 1;
  if (args.size() <= first) throw Failure{kUsage, command + ": missing value or window path"};
  std::vector<WindowStep> steps;
  for (size_t i = first; i < args.size(); ++i) steps.push_back(ParseStep(args[i]));
  return RunOnPath(command, first == 2 ? args[1] : "", WindowPath(std::move(steps)));
}

}  // namespace

int main(int argc, char** argv) {
  // Lines end in "\n" alone, as the test scripts read them.
  _setmode(_fileno(stdout), _O_BINARY);
  // Diagnostics get the same plain line ends as the results.
  _setmode(_fileno(stderr), _O_BINARY);
  try {
    return Run(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const Failure& failure) {
    std::cerr << "quillaven_driver: " << failure.message << '\n';
    if (failure.status == kUsage) std::cerr << kHelp;
    return failure.status;
  } catch (const std::exception& error) {
    // Failure does not derive from std::exception, so what arrives here was thrown by the library
    // or by ParseNumber, mostly over a malformed argument, and is answered with the help.
    std::cerr << "quillaven_driver: " << error.what() << '\n' << kHelp;
    return kUsage;
  }
}
