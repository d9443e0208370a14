// The Settings page's controls for web pages: "Let web pages print", the origins allowed in a list
// with "Remove", their events forwarded to the model and what the model tells shown.
#include <windows.h>
// The common controls need windows.h first.
#include <commctrl.h>

#include <algorithm>

#include "ui/win32/frmmain.h"

namespace quillaven {
namespace {

// The designed places and sizes, at 96 pixels per inch.
inline constexpr int kLeft = 16;
inline constexpr int kStep = 6;  // between the controls, as the switches above them
inline constexpr int kCheckWidth = 160, kCheckHeight = 17;
inline constexpr int kLabelWidth = 160, kLabelHeight = 17;
inline constexpr int kListWidth = 320, kListHeight = 84;
inline constexpr int kButtonWidth = 104, kButtonHeight = 25;  // as the page's other buttons

}  // namespace

// The list follows its caption in the tab order, so screen readers speak the caption for it; it
// bears the spoken name as its own text too, for those that read that.
void TfrmQuillaven::BuildWebPrint(int top) {
  const HWND page = TabSheet2->Handle();
  const DesignScale& s = style_.scale;
  cbWebPrint = CreateControl(WC_BUTTONA, kWebPrintCaption, BS_AUTOCHECKBOX | WS_TABSTOP,
                             RECT{0, 0, 0, 0}, page, kWebPrintId, style_.font);
  SetWindowPos(cbWebPrint, nullptr, s(kLeft), top, FittedCheckWidth(cbWebPrint, s(kCheckWidth)),
               s(kCheckHeight), SWP_NOZORDER);
  top += s(kCheckHeight + kStep);
  lblWebOrigins = CreateControl(WC_STATICA, kWebOriginsCaption, SS_LEFT | SS_NOPREFIX,
                                RECT{0, 0, 0, 0}, page, kWebOriginsLabelId, style_.font);
  const int labelWidth =
      std::max(s(kLabelWidth), static_cast<int>(TextExtent(lblWebOrigins, kWebOriginsCaption).cx));
  SetWindowPos(lblWebOrigins, nullptr, s(kLeft), top, labelWidth, s(kLabelHeight), SWP_NOZORDER);
  top += s(kLabelHeight + 3);
  lbWebOrigins = CreateControl(
      WC_LISTBOXA, kWebOriginsName, LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_TABSTOP,
      RECT{0, 0, 0, 0}, page, kWebOriginsId, style_.font, WS_EX_CLIENTEDGE);
  SetWindowPos(lbWebOrigins, nullptr, s(kLeft), top, s(kListWidth), s(kListHeight), SWP_NOZORDER);
  btnRemoveOrigin = CreateControl(WC_BUTTONA, kRemoveOriginCaption, BS_PUSHBUTTON | WS_TABSTOP,
                                  RECT{0, 0, 0, 0}, page, kRemoveOriginId, style_.font);
  SetWindowPos(btnRemoveOrigin, nullptr, s(kLeft + kListWidth + kStep), top,
               FittedButtonWidth(btnRemoveOrigin, s(kButtonWidth)), s(kButtonHeight), SWP_NOZORDER);
  EnableWindow(btnRemoveOrigin, FALSE);
}

void TfrmQuillaven::WebCommand(int id, int code) {
  if (!model_) return;
  if (id == kWebPrintId && code == BN_CLICKED && !showing_) {
    model_->SetWebPrint(SendMessageA(cbWebPrint, BM_GETCHECK, 0, 0) == BST_CHECKED);
  } else if (id == kWebOriginsId && code == LBN_SELCHANGE) {
    ShowRemoveOrigin();
  } else if (id == kRemoveOriginId && code == BN_CLICKED) {
    const std::string origin = SelectedOrigin();
    if (!origin.empty()) model_->RemoveWebOrigin(origin);
  }
}

std::string TfrmQuillaven::SelectedOrigin() const {
  const LRESULT row = SendMessageA(lbWebOrigins, LB_GETCURSEL, 0, 0);
  if (row == LB_ERR) return {};
  const LRESULT length = SendMessageA(lbWebOrigins, LB_GETTEXTLEN, static_cast<WPARAM>(row), 0);
  if (length == LB_ERR) return {};
  std::string origin(static_cast<std::size_t>(length) + 1, '\0');
  SendMessageA(lbWebOrigins, LB_GETTEXT, static_cast<WPARAM>(row),
               reinterpret_cast<LPARAM>(origin.data()));
  origin.resize(static_cast<std::size_t>(length));
  return origin;
}

void TfrmQuillaven::ShowRemoveOrigin() {
  EnableWindow(btnRemoveOrigin, SendMessageA(lbWebOrigins, LB_GETCURSEL, 0, 0) != LB_ERR);
}

// The list shown anew; the origin that was selected stays selected while it is listed. A focus
// left on "Remove" as it loses its use goes to the list, so the keyboard still works.
void TfrmQuillaven::ShowWebOrigins(const std::vector<std::string>& origins) {
  const std::string kept = SelectedOrigin();
  SendMessageA(lbWebOrigins, LB_RESETCONTENT, 0, 0);
  for (const auto& origin : origins) {
    const LRESULT added =
        SendMessageA(lbWebOrigins, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(origin.c_str()));
    if (!kept.empty() && origin == kept) SendMessageA(lbWebOrigins, LB_SETCURSEL, added, 0);
  }
  const bool focused = GetFocus() == btnRemoveOrigin;
  ShowRemoveOrigin();
  if (focused && !IsWindowEnabled(btnRemoveOrigin)) SetFocus(lbWebOrigins);
}

}  // namespace quillaven
