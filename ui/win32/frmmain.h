// TfrmQuillaven: the Windows view of the main window: its Jobs, Settings and History pages, the
// tray icon and the hand-off listener. What it does is the MainWindow's; the window builds its
// controls, forwards their events and shows what the model tells it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/main_window.h"
#include "intake/hand_off_listener.h"
#include "ui/win32/form_style.h"
#include "ui/win32/win32_window.h"
#include "views/history_rows.h"

namespace quillaven {

class TJobScrollBox;
class TTrayIcon;
class TfrmJobs;
class TfrmQuillaven;
class WebAccessPrompts;
class Win32HandOffSockets;

// The controls' identifiers, so tests and screen readers find them.
enum MainWindowControl : int {
  kPagesId = 200,
  kSetEnvId = 201,
  kDelEnvId = 202,
  kSystemId = 203,
  kCurrentUserId = 204,
  kMemoId = 205,
  kMinOnExitId = 206,
  kGroupBoxId = 207,
  kWatchJobsId = 208,
  kAutoPrintId = 209,
  kKeepPrintedLabelId = 210,
  kKeepPrintedId = 211,
  kKeepPrintedUpDownId = 212,
  kHistoryFilterLabelId = 213,
  kHistoryFilterId = 214,
  kPrintAgainId = 215,
  kHistoryListId = 216,
  kWebPrintId = 217,
  kWebOriginsLabelId = 218,
  kWebOriginsId = 219,
  kRemoveOriginId = 220,
  kExitCommandId = 300,
};

// A page of the page control: a plain window whose controls report to the main window.
class TTabSheet : public Win32Window {
 public:
  TTabSheet(HWND parent, const std::string& caption, TfrmQuillaven& owner);

 private:
  LRESULT Message(UINT message, WPARAM wParam, LPARAM lParam) override;
  TfrmQuillaven& owner_;
};

class TfrmQuillaven : public Win32Window,
                      private MainWindowView,
                      private HandOffReceiver,
                      private HistoryView {
 public:
  // Builds the window for the executable at exePath and runs the start-up steps in their order;
  // posted work runs through loop. Throws what a step raises.
  TfrmQuillaven(const std::string& exePath, const WindowServices& services, EventLoop& loop);
  ~TfrmQuillaven() override;

  // Closes the hand-off listener for good, once the window has closed.
  void StopListening();
  // What must be done before the program is ended with the user's session, once the window has
  // closed for it: the process may be ended as soon as the session-end message is answered.
  void OnSessionEnd(std::function<void()> finish) { sessionEnd_ = std::move(finish); }
  // The keyboard's own moves between the controls, for the message loop: true when msg was one.
  bool PreTranslate(MSG& msg);
  MainWindow& Model() { return *model_; }
  // The hand-off listener read a whole text: the model lists the job it names. Raises what
  // listing it raises.
  void IPCServerClientRead(const std::string& text) {
    if (model_) model_->TextHandedOver(text);
  }
  // The views of the listed panels on screen, in list order.
  std::vector<TfrmJobs*> JobPanels() const;
  // The History page's rows.
  HistoryRows& History() { return *history_; }

  // A message for a page's control, passed on by the page.
  LRESULT PageMessage(UINT message, WPARAM wParam, LPARAM lParam);

 private:
  LRESULT Message(UINT message, WPARAM wParam, LPARAM lParam) override;
  // The form: every component with its name, caption and place; the hand-off listener's later
  // looks go through loop.
  void BuildForm(EventLoop& loop);
  void BuildJobsPage();
  void BuildSettingsPage();
  void BuildInstallerControls(int left, int top);
  void BuildTray();
  void BuildKeepPrinted(int top);
  // "Let web pages print" at top, then the allowed origins' caption, list and "Remove".
  void BuildWebPrint(int top);
  // The web pages' controls' commands: the box ticked, an origin selected, "Remove" pressed.
  void WebCommand(int id, int code);
  // "Remove" works while an origin is selected.
  void ShowRemoveOrigin();
  // The origin selected in the list; empty when none is.
  std::string SelectedOrigin() const;
  void BuildHistoryPage();
  // The History page's rows over the record the model opened, told of the job list's events;
  // their later readings go through loop.
  void StartHistory(EventLoop& loop);
  void LayOutHistory(int width, int height);
  // The History list's notices: a row's texts asked for, the current row changed.
  void HistoryNotice(const NMHDR& notice);
  void HistoryRowsChanged() override;
  // "Print again" is enabled for the current row only where the rows offer it.
  void ShowPrintAgain();
  void PrintAgainClick();
  int CurrentHistoryRow() const;
  void LayOut();
  void ShowPage(int index);
  void Command(int id, int code);
  // A close request of any kind: FormCloseQuery decides; true when the window closed.
  bool CloseRequest();

  void ShowJobsPage() override { ShowPage(0); }
  void ShowMinimizeOnExit(bool ticked) override;
  void ShowWatchJobs(bool ticked) override { ShowCheck(cbWatchJobs, ticked); }
  void ShowAutoPrint(bool ticked) override { ShowCheck(cbAutoPrint, ticked); }
  void ShowWebPrint(bool ticked) override { ShowCheck(cbWebPrint, ticked); }
  void ShowWebOrigins(const std::vector<std::string>& origins) override;
  // Ticks or unticks box without it reporting a click.
  void ShowCheck(HWND box, bool ticked);
  void BuildUnattendedSwitches();
  void AppendMemoLine(const std::string& line) override;
  void MinimizeToTray() override;
  void RequestClose() override { CloseRequest(); }
  // HandOffReceiver: the listener's text goes to its handler.
  void TextHandedOver(const std::string& text) override { IPCServerClientRead(text); }

  FormStyle style_;
  HICON icon_ = nullptr;
  HICON smallIcon_ = nullptr;
  bool showing_ = false;  // the view itself is changing a control
  std::function<void()> sessionEnd_;

 public:
  // Components, named as the form names them.
  HWND PageControl1 = nullptr;
  std::unique_ptr<TTabSheet> tshJobs;
  std::unique_ptr<TJobScrollBox> pnlJobs;
  std::unique_ptr<TTabSheet> TabSheet2;
  HWND GroupBox1 = nullptr;
  HWND btnSetEnv = nullptr;
  HWND btnDelEnv = nullptr;
  HWND rbSystem = nullptr;
  HWND rbCurrentUser = nullptr;
  HWND mmEnv = nullptr;
  HWND cbMinOnExit = nullptr;
  HWND cbWatchJobs = nullptr;
  HWND cbAutoPrint = nullptr;
  HWND lblKeepPrinted = nullptr;
  HWND seKeepPrinted = nullptr;
  HWND udKeepPrinted = nullptr;
  HWND cbWebPrint = nullptr;
  HWND lblWebOrigins = nullptr;
  HWND lbWebOrigins = nullptr;
  HWND btnRemoveOrigin = nullptr;
  std::unique_ptr<WebAccessPrompts> webPrompts;  // the model's prompts for web pages
  std::unique_ptr<TTabSheet> tshHistory;
  HWND lblHistoryFilter = nullptr;
  HWND edtHistoryFilter = nullptr;
  HWND btnPrintAgain = nullptr;
  HWND lvHistory = nullptr;
  HMENU TrayPopupMenu = nullptr;
  std::unique_ptr<TTrayIcon> TrayIcon;
  std::unique_ptr<Win32HandOffSockets> IPCServerSockets;
  std::unique_ptr<HandOffListener> IPCServer;  // after its sockets: it goes first

 private:
  std::unique_ptr<HistoryRows> history_;
  std::string historyText_;            // the cell text the list last asked for, while it draws
  std::unique_ptr<MainWindow> model_;  // last: it goes first, while the controls still stand
};

}  // namespace quillaven
