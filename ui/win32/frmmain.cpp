// TfrmQuillaven: the window's start-up, what the model asks of it, its messages and its close
// requests.
#include "ui/win32/frmmain.h"

#include <commctrl.h>

#include "platform/win32/hand_off_sockets_win32.h"
#include "ui/win32/exception_box.h"
#include "ui/win32/frmjobframe.h"
#include "ui/win32/job_scroll_box.h"
#include "ui/win32/tray_icon.h"
#include "ui/win32/web_access_prompts.h"

namespace quillaven {

// Windows messages come in here and go out as calls on the model, and the model's answers come
// back as changes to the controls. A control on a page reports to its page, which hands the
// message to the main window, where Command picks the model's handler. Construction has a fixed
// order: the controls, then the model that drives them, then the model's start; destruction takes
// the model first. Closing asks the model before the window is destroyed, and destroying the
// window ends the message loop.
TTabSheet::TTabSheet(HWND parent, const std::string& caption, TfrmQuillaven& owner)
    : owner_(owner) {
  CreateOwnWindow("TTabSheet", caption, WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS,
                  WS_EX_CONTROLPARENT, RECT{0, 0, 0, 0}, parent);
}

LRESULT TTabSheet::Message(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
    case WM_NOTIFY:
      return owner_.PageMessage(message, wParam, lParam);
    default:
      return Default(message, wParam, lParam);
  }
}

TfrmQuillaven::TfrmQuillaven(const std::string& exePath, const WindowServices& services,
                             EventLoop& loop) {
  BuildForm(loop);
  MainWindowView& view = *this;
  model_ = std::make_unique<MainWindow>(exePath, services, loop, view, pnlJobs->ListView());
  pnlJobs->SetList(&model_->Jobs());
  webPrompts = std::make_unique<WebAccessPrompts>(
      Handle(), style_,
      [this](const std::string& origin, bool allow) { model_->ChooseWebAccess(origin, allow); });
  model_->SetWebAccessView(webPrompts.get());
  model_->Start();
  StartHistory(loop);
  pnlJobs->SetEmptyText(EmptyListText(model_->Paths().JobsDir));
  SendMessageA(mmEnv, EM_SETSEL, 0, 0);  // the memo shows its first lines
  SendMessageA(mmEnv, EM_SCROLLCARET, 0, 0);
}

TfrmQuillaven::~TfrmQuillaven() {
  if (model_ && history_) model_->Jobs().RemoveObserver(*history_);
  model_.reset();
  webPrompts.reset();  // after the model, whose endpoint closes the prompts it had open
  if (TrayPopupMenu != nullptr) DestroyMenu(TrayPopupMenu);
}

void TfrmQuillaven::StopListening() {
  if (IPCServer) IPCServer->Close();
}

std::vector<TfrmJobs*> TfrmQuillaven::JobPanels() const { return pnlJobs->Views(); }

bool TfrmQuillaven::PreTranslate(MSG& msg) {
  if (Handle() == nullptr) return false;
  if (webPrompts && webPrompts->PreTranslate(msg)) return true;
  if (msg.message == WM_KEYDOWN && msg.wParam == VK_TAB &&
      pnlJobs->TabFrom(msg.hwnd, GetKeyState(VK_SHIFT) >= 0))
    return true;
  return IsDialogMessageA(Handle(), &msg) != FALSE;
}

void TfrmQuillaven::ShowMinimizeOnExit(bool ticked) { ShowCheck(cbMinOnExit, ticked); }

void TfrmQuillaven::ShowCheck(HWND box, bool ticked) {
  // While this is set, Command ignores clicks of the three check boxes, so a tick set by the model
  // does not return to it as the user's.
  showing_ = true;
  SendMessageA(box, BM_SETCHECK, ticked ? BST_CHECKED : BST_UNCHECKED, 0);
  showing_ = false;
}

void TfrmQuillaven::AppendMemoLine(const std::string& line) {
  const int end = GetWindowTextLengthA(mmEnv);
  // Selecting from the end to the end puts the caret after the text, so the replacement below
  // appends. The break goes before the new line: "a" and then "b" give "a\r\nb", with no empty
  // line last.
  SendMessageA(mmEnv, EM_SETSEL, end, end);
  const std::string text = (end > 0 ? "\r\n" : "") + line;
  SendMessageA(mmEnv, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
}

void TfrmQuillaven::MinimizeToTray() { TrayIcon->Minimize(); }

bool TfrmQuillaven::CloseRequest() {
  if (Handle() == nullptr || !model_->MayClose()) return false;
  // The window goes whatever a press raised; what it raised still reaches the box.
  struct DestroyAfter {
    HWND window;
    ~DestroyAfter() { DestroyWindow(window); }
  } destroy{Handle()};
  model_->EndRun();
  return true;
}

void TfrmQuillaven::Command(int id, int code) {
  switch (id) {
    case kSetEnvId:
      if (code == BN_CLICKED)
        model_->InstallEnvironment(SendMessageA(rbSystem, BM_GETCHECK, 0, 0) == BST_CHECKED);
      break;
    case kDelEnvId:
      if (code == BN_CLICKED) model_->UninstallEnvironment();
      break;
    case kMinOnExitId:
      if (code == BN_CLICKED && !showing_)
        model_->SetMinimizeOnExit(SendMessageA(cbMinOnExit, BM_GETCHECK, 0, 0) == BST_CHECKED);
      break;
    case kWatchJobsId:
      if (code == BN_CLICKED && !showing_)
        model_->SetWatchJobs(SendMessageA(cbWatchJobs, BM_GETCHECK, 0, 0) == BST_CHECKED);
      break;
    case kAutoPrintId:
      if (code == BN_CLICKED && !showing_)
        model_->SetAutoPrint(SendMessageA(cbAutoPrint, BM_GETCHECK, 0, 0) == BST_CHECKED);
      break;
    case kKeepPrintedId:
      if (code == EN_CHANGE && !showing_ && model_) {
        BOOL number = FALSE;
        const UINT days = GetDlgItemInt(TabSheet2->Handle(), kKeepPrintedId, &number, FALSE);
        if (number) model_->SetKeepPrinted(static_cast<int>(days));
      }
      break;
    case kHistoryFilterId:
      if (code == EN_CHANGE && history_) history_->SetFilter(WindowText(edtHistoryFilter));
      break;
    case kPrintAgainId:
      if (code == BN_CLICKED) PrintAgainClick();
      break;
    case kWebPrintId:
    case kWebOriginsId:
    case kRemoveOriginId:
      WebCommand(id, code);
      break;
    case kExitCommandId:
      model_->Exit();
      break;
    default:
      break;
  }
}

LRESULT TfrmQuillaven::PageMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) {
    Command(LOWORD(wParam), HIWORD(wParam));
    return 0;
  }
  return Message(message, wParam, lParam);
}

LRESULT TfrmQuillaven::Message(UINT message, WPARAM wParam, LPARAM lParam) {
  if (TrayIcon && TrayIcon->TaskbarCreated(message)) return 0;
  switch (message) {
    case WM_COMMAND:
      if (model_) Command(LOWORD(wParam), HIWORD(wParam));
      return 0;
    case WM_NOTIFY: {
      const auto* notice = reinterpret_cast<const NMHDR*>(lParam);
      if (notice->hwndFrom == PageControl1 && notice->code == TCN_SELCHANGE)
        ShowPage(static_cast<int>(SendMessageA(PageControl1, TCM_GETCURSEL, 0, 0)));
      else if (notice->hwndFrom == lvHistory && lvHistory != nullptr)
        HistoryNotice(*notice);
      return 0;
    }
    case kTrayMessage:
      if (TrayIcon) TrayIcon->Event(lParam);
      return 0;
    case WM_SIZE:
      // Minimising sends the program to the tray, as the tray's own minimise does.
      if (wParam == SIZE_MINIMIZED && TrayIcon && IsWindowVisible(Handle()))
        TrayIcon->Minimize();
      else if (wParam != SIZE_MINIMIZED)
        LayOut();
      return 0;
    case WM_CLOSE:
      if (model_) CloseRequest();
      return 0;
    case WM_QUERYENDSESSION:
      // A log-off asks the same question as any close.
      return model_ && model_->MayClose() ? TRUE : FALSE;
    case WM_ENDSESSION:
      // The session ends: the window closes as by the tray's Exit, and the run is finished here,
      // since the system may end the process once this message is answered.
      if (wParam && model_ && Handle() != nullptr) {
        model_->Exit();
        StopListening();
        if (sessionEnd_) sessionEnd_();
      }
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return Default(message, wParam, lParam);
  }
}

}  // namespace quillaven
