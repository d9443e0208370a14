// TfrmJobs: the panel's form, binding it to a panel, showing what changes, and forwarding its
// buttons, copies box and check box.
#include "ui/win32/frmjobframe.h"

#include <commctrl.h>

#include <algorithm>

#include "intake/job_list.h"
#include "jobs/job_panel_form.h"

namespace quillaven {
namespace {

using namespace panel_form;

// The panel's own texts (its status and the printer's state) are UTF-8, whatever the system's
// code page.
void SetUtf8Text(HWND control, const std::string& text) {
  SetWindowTextW(control, WideText(text, CP_UTF8).c_str());
}

void Move(HWND control, int left, int top, int width, int height) {
  SetWindowPos(control, nullptr, left, top, std::max(0, width), std::max(0, height),
               SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

TfrmJobs::TfrmJobs(HWND parent, const FormStyle& style) : style_(style) {
  CreateOwnWindow("TfrmJobs", "frmJobs", WS_CHILD | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT,
                  style.scale.Rect(0, 0, kWidth, kHeight), parent);
  BuildForm();
}

void TfrmJobs::BuildForm() {
  const HWND self = Handle();
  const HFONT font = style_.font;
  const RECT nowhere{0, 0, 0, 0};
  const DWORD label = SS_LEFT | SS_NOPREFIX | SS_ENDELLIPSIS;
  lbJobName = CreateControl(WC_STATICA, "", label, nowhere, self, kJobNameId, font);
  lbPrinterName = CreateControl(WC_STATICA, "", label, nowhere, self, kPrinterNameId, font);
  // The copies label comes just before its edit, so a screen reader names the edit by it.
  lbCopies =
      CreateControl(WC_STATICA, kCopiesCaption, SS_RIGHT | SS_NOPREFIX, nowhere, self, 0, font);
  edCopies = CreateControl(WC_EDITA, "1", WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL, nowhere, self,
                           kCopiesEditId, font, WS_EX_CLIENTEDGE);
  udCopies = CreateControl(UPDOWN_CLASSA, "", UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS,
                           nowhere, self, kCopiesUpDownId, font);
  SendMessageA(udCopies, UDM_SETBUDDY, reinterpret_cast<WPARAM>(edCopies), 0);
  SendMessageA(udCopies, UDM_SETRANGE32, kMinCopies, kMaxCopies);
  SendMessageA(udCopies, UDM_SETPOS32, 0, kMinCopies);
  SetWindowSubclass(edCopies, &TfrmJobs::CopiesKeys, 1, 0);
  chbDelAfterPrinting = CreateControl(WC_BUTTONA, kDeleteAfterCaption, WS_TABSTOP | BS_AUTOCHECKBOX,
                                      nowhere, self, kDeleteAfterId, font);
  SendMessageA(chbDelAfterPrinting, BM_SETCHECK, BST_CHECKED, 0);
  // Print, Cancel, Delete: the tab order of the buttons.
  btnSendToPrinter = CreateControl(WC_BUTTONA, kPrintCaption, WS_TABSTOP | BS_PUSHBUTTON, nowhere,
                                   self, kPrintId, font);
  BitBtn2 = CreateControl(WC_BUTTONA, kCancelCaption, WS_TABSTOP | BS_PUSHBUTTON | WS_DISABLED,
                          nowhere, self, kCancelId, font);
  BitBtn1 = CreateControl(WC_BUTTONA, kDeleteCaption, WS_TABSTOP | BS_PUSHBUTTON, nowhere, self,
                          kDeleteId, font);
  pbPrinting = CreateControl(PROGRESS_CLASSA, kProgressName, 0, nowhere, self, kProgressId, font);
  SendMessageA(pbPrinting, PBM_SETRANGE32, 0, kProgressMax);
  lbStatus = CreateControl(WC_STATICA, "", SS_LEFT | SS_NOPREFIX, nowhere, self, kStatusId, font);
  ShowWindow(lbStatus, SW_HIDE);
  lbPrinterState =
      CreateControl(WC_STATICA, "", SS_LEFT | SS_NOPREFIX, nowhere, self, kPrinterStateId, font);
  // Grown where the desktop's font needs more room than the design gives.
  const DesignScale& s = style_.scale;
  // Measured once here; every layout of the view as the list scrolls uses them.
  buttonsWidth_ = 0;
  for (std::size_t i = 0; i < buttonWidths_.size(); ++i) {
    buttonWidths_[i] = FittedButtonWidth(Buttons()[i], s(kButtonWidth));
    buttonsWidth_ += buttonWidths_[i] + s(kButtonGap);
  }
  labelHeight_ = std::max(s(kLabelHeight), static_cast<int>(TextExtent(lbJobName, "Ag").cy));
  copiesLabelWidth_ = static_cast<int>(TextExtent(lbCopies, kCopiesCaption).cx);
  checkWidth_ = FittedCheckWidth(chbDelAfterPrinting, s(kCheckBoxWidth));
  rowHeight_ = std::max(
      s(kHeight), s(kCopiesTop) + static_cast<int>(TextExtent(lbCopies, kCopiesCaption).cy) * 2 +
                      s(kProgressHeight) + 2 * kBevel);
}

int TfrmJobs::HeightFor(const JobPanel& panel, int width) const {
  const std::string line = panel.StatusLine();
  if (line.empty()) return rowHeight_;
  RECT lines{0, 0, std::max(1, width - 2 * style_.scale(kStatusMargin)), 0};
  const HDC context = GetDC(lbStatus);
  const HGDIOBJ old = SelectObject(context, style_.font);
  const std::wstring text = WideText(line, CP_UTF8);
  DrawTextW(context, text.data(), static_cast<int>(text.size()), &lines,
            DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  SelectObject(context, old);
  ReleaseDC(lbStatus, context);
  return rowHeight_ + (lines.bottom - lines.top) + style_.scale(kStatusMargin);
}

void TfrmJobs::Place(const RECT& place) {
  const int width = place.right - place.left;
  const int height = place.bottom - place.top;
  // Moved as a whole and painted anew: a view bound to another panel has other contents, so the
  // old picture is not carried along.
  SetWindowPos(Handle(), nullptr, place.left, place.top, width, height,
               SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS);
  RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  const DesignScale& s = style_.scale;
  const int inner = kBevel;
  // Panel2 at the right: the three buttons from its left, the printer's state below them.
  const int panel2Width = std::max(s(kPanel2Width), s(kButtonsLeft) + buttonsWidth_);
  const int panel2Left = width - inner - panel2Width;
  int left = panel2Left + s(kButtonsLeft);
  for (std::size_t i = 0; i < buttonWidths_.size(); ++i) {
    Move(Buttons()[i], left, inner + s(kButtonsTop), buttonWidths_[i], s(kButtonHeight));
    left += buttonWidths_[i] + s(kButtonGap);
  }
  Move(lbPrinterState, panel2Left + s(kButtonsLeft), inner + s(kStateTop),
       panel2Width - s(kButtonsLeft) - s(kButtonsRight), s(kStateHeight));
  // Panel3 fills the rest: the two labels, the copies row, the progress bar along its bottom.
  const int panel3Width = panel2Left - inner;
  const int labelHeight = labelHeight_;
  Move(lbJobName, inner, inner, panel3Width, labelHeight);
  Move(lbPrinterName, inner, inner + labelHeight, panel3Width, labelHeight);
  const int copiesTop = std::max(inner + s(kCopiesTop), inner + 2 * labelHeight + s(6));
  const int labelWidth = copiesLabelWidth_;
  const int editLeft = std::max(inner + s(kCopiesLeft), inner + labelWidth + s(kCopiesLabelGap));
  Move(lbCopies, editLeft - s(kCopiesLabelGap) - labelWidth, copiesTop + s(3), labelWidth,
       labelHeight);
  Move(edCopies, editLeft, copiesTop, s(kCopiesWidth), s(kCopiesHeight));
  SendMessageA(udCopies, UDM_SETBUDDY, reinterpret_cast<WPARAM>(edCopies), 0);  // realigns it
  const int checkLeft =
      std::max(inner + s(kCheckBoxLeft), editLeft + s(kCopiesWidth) + s(kCheckBoxGap));
  Move(chbDelAfterPrinting, checkLeft, copiesTop, checkWidth_,
       std::max(s(kCheckBoxHeight), labelHeight + s(4)));
  Move(pbPrinting, inner, rowHeight_ - inner - s(kProgressHeight), panel3Width, s(kProgressHeight));
  // The status line across the whole panel, below its row.
  Move(lbStatus, s(kStatusMargin), rowHeight_, width - 2 * s(kStatusMargin),
       height - rowHeight_ - s(kStatusMargin) + inner);
}

void TfrmJobs::Bind(JobPanel* panel, JobList* list) {
  panel_ = panel;
  list_ = list;
  if (panel_ == nullptr) {
    SetWindowTextA(Handle(), "frmJobs");
    return;
  }
  showing_ = true;
  SetWindowTextA(Handle(), panel_->SpokenName().c_str());
  SetWindowTextA(lbJobName, panel_->JobNameCaption().c_str());
  SetWindowTextA(lbPrinterName, panel_->PrinterNameCaption().c_str());
  SendMessageA(chbDelAfterPrinting, BM_SETCHECK,
               panel_->DeleteAfterPrinting() ? BST_CHECKED : BST_UNCHECKED, 0);
  showing_ = false;
  ShowCopies();
  ShowStatus();
  SetUtf8Text(lbPrinterState, panel_->PrinterStateText());
  ShowButtons();
  SendMessageA(pbPrinting, PBM_SETPOS, static_cast<WPARAM>(panel_->Progress()), 0);
}

void TfrmJobs::StatusChanged() {
  if (panel_) ShowStatus();
}

void TfrmJobs::PrinterStateChanged() {
  if (panel_) SetUtf8Text(lbPrinterState, panel_->PrinterStateText());
}

void TfrmJobs::ProgressChanged() {
  if (panel_) SendMessageA(pbPrinting, PBM_SETPOS, static_cast<WPARAM>(panel_->Progress()), 0);
}

void TfrmJobs::PrintingChanged() {
  if (panel_) ShowButtons();
}

// The count the view itself passed on while the user types is not written back: the edit keeps
// the typed text, caret and all, until it is left or Print is pressed.
void TfrmJobs::CopiesChanged() {
  if (panel_ && !showing_) ShowCopies();
}

// Print takes the count the copies box shows, brought within range first.
void TfrmJobs::btnSendToPrinterClick() {
  if (panel_ == nullptr) return;
  EnterCopies();
  panel_->Print();
}

// Read as the up-down reads its buddy: with the user's thousands separator, in the code page of
// the edit's text.
void TfrmJobs::EnterCopies() {
  if (panel_ == nullptr) return;
  std::string text(static_cast<std::size_t>(GetWindowTextLengthA(edCopies)) + 1, '\0');
  text.resize(static_cast<std::size_t>(
      GetWindowTextA(edCopies, text.data(), static_cast<int>(text.size()))));
  std::array<char, 8> separator{};
  if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, separator.data(),
                     static_cast<int>(separator.size())) == 0)
    separator[0] = '\0';
  panel_->EnterCopies(text, separator.data());
}

void TfrmJobs::BitBtn2Click() {
  if (panel_) panel_->Cancel();
}

void TfrmJobs::BitBtn1Click() {
  if (panel_ && list_) list_->Delete(*panel_);
}

void TfrmJobs::ShowStatus() {
  const std::string text = panel_->StatusLine();
  SetUtf8Text(lbStatus, text);
  ShowWindow(lbStatus, text.empty() ? SW_HIDE : SW_SHOWNA);  // the panel grows by the line
  InvalidateRect(lbStatus, nullptr, TRUE);
}

// A button that loses its use while it holds the focus hands it on, so the keyboard still works.
void TfrmJobs::ShowButtons() {
  const JobPanelButtons enabled = panel_->Buttons();
  const HWND focus = GetFocus();
  EnableWindow(btnSendToPrinter, enabled.print);
  EnableWindow(BitBtn2, enabled.cancel);
  EnableWindow(BitBtn1, enabled.remove);
  if (focus != nullptr && !IsWindowEnabled(focus) && GetParent(focus) == Handle())
    SetFocus(IsWindowEnabled(BitBtn2) ? BitBtn2 : edCopies);
}

void TfrmJobs::ShowCopies() {
  showing_ = true;
  SendMessageA(udCopies, UDM_SETPOS32, 0, panel_->GetCopies());
  showing_ = false;
}

// What the copies edit shows now, as the up-down reads it; nothing while it reads as no number.
void TfrmJobs::CopiesEdited() {
  if (showing_ || panel_ == nullptr) return;
  BOOL failed = FALSE;
  const auto copies =
      static_cast<int>(SendMessageA(udCopies, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&failed)));
  if (failed) return;
  showing_ = true;  // the edit keeps what is being typed
  panel_->SetCopies(copies);
  showing_ = false;
}

void TfrmJobs::Command(int id, int code) {
  switch (id) {
    case kPrintId:
      if (code == BN_CLICKED) btnSendToPrinterClick();
      break;
    case kCancelId:
      if (code == BN_CLICKED) BitBtn2Click();
      break;
    case kDeleteId:
      if (code == BN_CLICKED) BitBtn1Click();
      break;
    case kDeleteAfterId:
      if (code == BN_CLICKED && panel_ != nullptr && !showing_)
        panel_->SetDeleteAfterPrinting(SendMessageA(chbDelAfterPrinting, BM_GETCHECK, 0, 0) ==
                                       BST_CHECKED);
      break;
    case kCopiesEditId:
      if (code == EN_CHANGE) CopiesEdited();
      if (code == EN_KILLFOCUS) EnterCopies();
      break;
    default:
      break;
  }
}

LRESULT TfrmJobs::ControlColour(HDC context, HWND control) {
  SetBkColor(context, kMoneyGreen);
  SetTextColor(context, control == lbStatus && panel_ != nullptr && panel_->StatusIsProblem()
                            ? quillaven::kProblemColour
                            : GetSysColor(COLOR_WINDOWTEXT));
  return reinterpret_cast<LRESULT>(style_.green);
}

// The panel's colour, and the lowered inner bevel of Panel1 around it.
void TfrmJobs::Paint() {
  PAINTSTRUCT paint;
  const HDC context = BeginPaint(Handle(), &paint);
  RECT client;
  GetClientRect(Handle(), &client);
  FillRect(context, &client, style_.green);
  DrawEdge(context, &client, BDR_SUNKENINNER, BF_RECT);
  EndPaint(Handle(), &paint);
}

LRESULT TfrmJobs::Message(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      Command(LOWORD(wParam), HIWORD(wParam));
      return 0;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      return ControlColour(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    case WM_ERASEBKGND:
      return 1;  // painted whole by WM_PAINT
    case WM_PAINT:
      Paint();
      return 0;
    default:
      return Default(message, wParam, lParam);
  }
}

// Nothing above "9" reaches the copies edit.
LRESULT CALLBACK TfrmJobs::CopiesKeys(HWND edit, UINT message, WPARAM wParam, LPARAM lParam,
                                      UINT_PTR, DWORD_PTR) {
  if (message == WM_CHAR && !JobPanel::CopiesKeyAccepted(static_cast<char>(wParam))) return 0;
  return DefSubclassProc(edit, message, wParam, lParam);
}

}  // namespace quillaven
