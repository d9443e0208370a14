// The main window's form: its components with their names, captions, places and handlers.
#include <windows.h>
// The common controls need windows.h first.
#include <commctrl.h>

#include <algorithm>

#include "platform/win32/hand_off_sockets_win32.h"
#include "ui/win32/exception_box.h"
#include "ui/win32/frmmain.h"
#include "ui/win32/job_scroll_box.h"
#include "ui/win32/resources/resource_ids.h"
#include "ui/win32/tray_icon.h"

namespace quillaven {
namespace {

// The designed places and sizes, at 96 pixels per inch.
inline constexpr POINT kWindowPlace{502, 216};
inline constexpr SIZE kWindowSize{681, 524};
inline constexpr int kJobsBarHeight = 41;
inline constexpr int kGroupBoxHeight = 129;
inline constexpr int kGroupCaption = 15, kGroupEdge = 2;  // where the group's inside begins
inline constexpr int kPanel3Width = 114;
inline constexpr int kButtonWidth = 104, kButtonHeight = 25;
inline constexpr int kSetEnvLeft = 1, kSetEnvTop = 3, kDelEnvTop = 29;
inline constexpr int kScopeLeft = 7, kSystemTop = 64, kCurrentUserTop = 80;
inline constexpr int kSystemWidth = 73, kCurrentUserWidth = 106, kRadioHeight = 17;
inline constexpr POINT kMinOnExitPlace{16, 152};
inline constexpr SIZE kMinOnExitSize{121, 17};
inline constexpr int kSwitchStep = 6;  // between the check boxes below "Minimize on exit"
inline constexpr SIZE kSwitchSize{160, 17};
inline constexpr int kKeepPrintedRowHeight = 21;  // "Keep printed jobs"' box, below the switches

// Where a window designed at designed goes: there, where it lies wholly on the work area of the
// monitor nearest it; otherwise as little away from there as keeps it on that area, made smaller
// if it is larger than the area.
RECT PlaceOnScreen(RECT designed) {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  // Without the monitor's work area there is nothing to fit the window to, so the designed place
  // stands.
  if (!GetMonitorInfoA(MonitorFromRect(&designed, MONITOR_DEFAULTTONEAREST), &monitor))
    return designed;
  const RECT& area = monitor.rcWork;
  // The size is cut to the area before the position is worked out, which keeps the upper limit of
  // each clamp from falling below its lower one, as std::clamp requires. On a work area of 1024 by
  // 728 at 0, 0, a window of 681 by 524 designed at 502, 216 keeps its size and moves to 343, 204.
  const int width = std::min(designed.right - designed.left, area.right - area.left);
  const int height = std::min(designed.bottom - designed.top, area.bottom - area.top);
  const int left = std::clamp(static_cast<int>(designed.left), static_cast<int>(area.left),
                              static_cast<int>(area.right) - width);
  const int top = std::clamp(static_cast<int>(designed.top), static_cast<int>(area.top),
                             static_cast<int>(area.bottom) - height);
  return RECT{left, top, left + width, top + height};
}

HICON ProgramIcon(int size) {
  const HINSTANCE instance = GetModuleHandleA(nullptr);
  auto* icon = static_cast<HICON>(LoadImageA(instance, MAKEINTRESOURCEA(kProgramIconId), IMAGE_ICON,
                                             size, size, LR_DEFAULTCOLOR));
  // An executable without the icon resource falls back on the system's application icon.
  if (icon == nullptr) icon = LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_APPLICATION));
  return icon;
}

// The memo is read-only: Tab and Shift+Tab are no characters for it and move on through the page,
// as they do from every other control. A multi-line edit asks for every key, Tab included.
LRESULT CALLBACK MemoKeys(HWND memo, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                          DWORD_PTR) {
  LRESULT result = DefSubclassProc(memo, message, wParam, lParam);
  if (message == WM_GETDLGCODE) {
    const auto* asked = reinterpret_cast<const MSG*>(lParam);
    result &= ~static_cast<LRESULT>(DLGC_WANTTAB);
    if (asked != nullptr && (asked->message == WM_KEYDOWN || asked->message == WM_CHAR) &&
        asked->wParam == VK_TAB)
      result &= ~static_cast<LRESULT>(DLGC_WANTALLKEYS);
  }
  return result;
}

}  // namespace

void TfrmQuillaven::BuildForm(EventLoop& loop) {
  const DesignScale& s = style_.scale;
  const RECT placed =
      PlaceOnScreen(s.Rect(kWindowPlace.x, kWindowPlace.y, kWindowSize.cx, kWindowSize.cy));
  CreateOwnWindow("TfrmQuillaven", "Quillaven", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, placed,
                  nullptr);
  icon_ = ProgramIcon(GetSystemMetrics(SM_CXICON));
  smallIcon_ = ProgramIcon(GetSystemMetrics(SM_CXSMICON));
  SendMessageA(Handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
  SendMessageA(Handle(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_));
  PageControl1 = CreateControl(WC_TABCONTROLA, "Pages", WS_CLIPSIBLINGS | WS_TABSTOP,
                               RECT{0, 0, 0, 0}, Handle(), kPagesId, style_.font);
  BuildJobsPage();
  BuildSettingsPage();
  BuildHistoryPage();
  LayOut();
  ShowPage(1);  // the form's own active page; the start-up shows the Jobs page
  BuildTray();
  IPCServerSockets = std::make_unique<Win32HandOffSockets>(
      [](std::exception_ptr error) { ShowExceptionBox(error); });
  HandOffReceiver& receiver = *this;
  IPCServer = std::make_unique<HandOffListener>(*IPCServerSockets, loop, receiver);
  IPCServerSockets->Serve(*IPCServer);
}

void TfrmQuillaven::BuildJobsPage() {
  TCITEMA tab{};
  tab.mask = TCIF_TEXT;
  // The structure's text is not const because it also serves for reading a tab back; inserting one
  // does not write to it.
  tab.pszText = const_cast<char*>("Jobs");
  // The tab's index must agree with ShowPage, which takes 0 for this page and 1 for Settings.
  SendMessageA(PageControl1, TCM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&tab));
  tshJobs = std::make_unique<TTabSheet>(Handle(), "Jobs", *this);
  // Panel1, the empty bar across the top, is the page's own background.
  pnlJobs = std::make_unique<TJobScrollBox>(tshJobs->Handle(), RECT{0, 0, 0, 0}, style_);
}

void TfrmQuillaven::BuildSettingsPage() {
  TCITEMA tab{};
  tab.mask = TCIF_TEXT;
  tab.pszText = const_cast<char*>("Settings");
  SendMessageA(PageControl1, TCM_INSERTITEMA, 1, reinterpret_cast<LPARAM>(&tab));
  TabSheet2 = std::make_unique<TTabSheet>(Handle(), "Settings", *this);
  const HWND page = TabSheet2->Handle();
  const DesignScale& s = style_.scale;
  GroupBox1 = CreateControl(WC_BUTTONA, "Environment Variables", BS_GROUPBOX,
                            RECT{0, 0, 0, s(kGroupBoxHeight)}, page, kGroupBoxId, style_.font);
  BuildInstallerControls(s(kGroupEdge), s(kGroupCaption));
  mmEnv = CreateControl(WC_EDITA, "",
                        ES_MULTILINE | ES_READONLY | ES_AUTOHSCROLL | ES_AUTOVSCROLL | WS_HSCROLL |
                            WS_VSCROLL | WS_TABSTOP,
                        RECT{0, 0, 0, 0}, page, kMemoId, style_.memoFont, WS_EX_CLIENTEDGE);
  SetWindowSubclass(mmEnv, &MemoKeys, 1, 0);
  cbMinOnExit = CreateControl(WC_BUTTONA, "Minimize on exit", BS_AUTOCHECKBOX | WS_TABSTOP,
                              RECT{0, 0, 0, 0}, page, kMinOnExitId, style_.font);
  const int top = s(kMinOnExitPlace.y);
  SetWindowPos(cbMinOnExit, nullptr, s(kMinOnExitPlace.x), top,
               FittedCheckWidth(cbMinOnExit, s(kMinOnExitSize.cx)), s(kMinOnExitSize.cy),
               SWP_NOZORDER);
  BuildUnattendedSwitches();
}

// "Watch the jobs folder" and "Print new jobs at once", each below the box before it.
void TfrmQuillaven::BuildUnattendedSwitches() {
  const HWND page = TabSheet2->Handle();
  const DesignScale& s = style_.scale;
  int top = s(kMinOnExitPlace.y + kMinOnExitSize.cy + kSwitchStep);
  const struct {
    HWND& box;
    const char* caption;
    int id;
  } switches[] = {{cbWatchJobs, "Watch the jobs folder", kWatchJobsId},
                  {cbAutoPrint, "Print new jobs at once", kAutoPrintId}};
  for (const auto& item : switches) {
    item.box = CreateControl(WC_BUTTONA, item.caption, BS_AUTOCHECKBOX | WS_TABSTOP,
                             RECT{0, 0, 0, 0}, page, item.id, style_.font);
    SetWindowPos(item.box, nullptr, s(kMinOnExitPlace.x), top,
                 FittedCheckWidth(item.box, s(kSwitchSize.cx)), s(kSwitchSize.cy), SWP_NOZORDER);
    top += s(kSwitchSize.cy + kSwitchStep);
  }
  BuildKeepPrinted(top + s(kSwitchStep));
  BuildWebPrint(top + s(kSwitchStep) + s(kKeepPrintedRowHeight + 2 * kSwitchStep));
}

// Install and Uninstall, then the two scope buttons, at their designed places inside the group,
// each as wide as its caption needs.
void TfrmQuillaven::BuildInstallerControls(int left, int top) {
  const HWND page = TabSheet2->Handle();
  const DesignScale& s = style_.scale;
  const HFONT font = style_.font;
  btnSetEnv = CreateControl(WC_BUTTONA, "Install", BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP,
                            RECT{0, 0, 0, 0}, page, kSetEnvId, font);
  btnDelEnv = CreateControl(WC_BUTTONA, "Uninstall", BS_PUSHBUTTON | WS_TABSTOP, RECT{0, 0, 0, 0},
                            page, kDelEnvId, font);
  // WS_GROUP ends the push buttons' group and starts the scope buttons'. Ticking one of the two
  // unticks the other without code here.
  rbSystem = CreateControl(WC_BUTTONA, "For All", BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP,
                           RECT{0, 0, 0, 0}, page, kSystemId, font);
  rbCurrentUser = CreateControl(WC_BUTTONA, "For Current User", BS_AUTORADIOBUTTON,
                                RECT{0, 0, 0, 0}, page, kCurrentUserId, font);
  // One scope is chosen from the start. Command reads this button alone and takes unticked to mean
  // the current user.
  SendMessageA(rbSystem, BM_SETCHECK, BST_CHECKED, 0);
  // left, top and width arrive in pixels, while x, y and height are design units; scaling the
  // width here again would enlarge it twice.
  const auto place = [&](HWND control, int x, int y, int width, int height) {
    SetWindowPos(control, nullptr, left + s(x), top + s(y), width, s(height), SWP_NOZORDER);
  };
  place(btnSetEnv, kSetEnvLeft, kSetEnvTop, FittedButtonWidth(btnSetEnv, s(kButtonWidth)),
        kButtonHeight);
  place(btnDelEnv, kSetEnvLeft, kDelEnvTop, FittedButtonWidth(btnDelEnv, s(kButtonWidth)),
        kButtonHeight);
  place(rbSystem, kScopeLeft, kSystemTop, FittedCheckWidth(rbSystem, s(kSystemWidth)),
        kRadioHeight);
  place(rbCurrentUser, kScopeLeft, kCurrentUserTop,
        FittedCheckWidth(rbCurrentUser, s(kCurrentUserWidth)), kRadioHeight);
}

void TfrmQuillaven::BuildTray() {
  TrayPopupMenu = CreatePopupMenu();
  // The choice comes back to the main window as WM_COMMAND with this identifier, and Command
  // passes it to the model.
  AppendMenuA(TrayPopupMenu, MF_STRING, kExitCommandId, "Exit");
  TrayIcon = std::make_unique<TTrayIcon>(Handle(), smallIcon_, TrayPopupMenu);
}

// The page control fills the window; the pages fill its display area; the job list fills the
// Jobs page below its bar; the group spans the Settings page, its memo filling what the
// installer's controls leave.
void TfrmQuillaven::LayOut() {
  if (PageControl1 == nullptr) return;
  const DesignScale& s = style_.scale;
  RECT client;
  GetClientRect(Handle(), &client);
  SetWindowPos(PageControl1, nullptr, 0, 0, client.right, client.bottom, SWP_NOZORDER);
  RECT display = client;
  SendMessageA(PageControl1, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
  const int width = std::max(0, static_cast<int>(display.right - display.left));
  const int height = std::max(0, static_cast<int>(display.bottom - display.top));
  for (const auto* page : {tshJobs.get(), TabSheet2.get(), tshHistory.get()})
    SetWindowPos(page->Handle(), HWND_TOP, display.left, display.top, width, height, 0);
  const int bar = s(kJobsBarHeight);
  SetWindowPos(pnlJobs->Handle(), nullptr, 0, bar, width, std::max(0, height - bar), SWP_NOZORDER);
  RECT group;
  GetWindowRect(GroupBox1, &group);
  const int groupHeight = group.bottom - group.top;
  SetWindowPos(GroupBox1, nullptr, 0, 0, width, groupHeight, SWP_NOZORDER);
  int panel3Right = s(kGroupEdge) + s(kPanel3Width);
  for (HWND control : {btnSetEnv, btnDelEnv, rbSystem, rbCurrentUser}) {
    RECT placed;
    GetWindowRect(control, &placed);
    MapWindowPoints(nullptr, TabSheet2->Handle(), reinterpret_cast<POINT*>(&placed), 2);
    panel3Right = std::max(panel3Right, static_cast<int>(placed.right) + s(1));
  }
  SetWindowPos(mmEnv, nullptr, panel3Right, s(kGroupCaption), width - s(kGroupEdge) - panel3Right,
               groupHeight - s(kGroupCaption) - s(kGroupEdge), SWP_NOZORDER);
  LayOutHistory(width, height);
}

void TfrmQuillaven::ShowPage(int index) {
  SendMessageA(PageControl1, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
  ShowWindow(tshJobs->Handle(), index == 0 ? SW_SHOW : SW_HIDE);
  ShowWindow(TabSheet2->Handle(), index == 1 ? SW_SHOW : SW_HIDE);
  ShowWindow(tshHistory->Handle(), index == 2 ? SW_SHOW : SW_HIDE);
  if (history_) history_->SetShown(index == 2);
}

}  // namespace quillaven
