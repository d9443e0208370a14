// TJobScrollBox: the scroll bar, the views' places in the box, and the focus between panels.
#include "ui/win32/job_scroll_box.h"

#include <commctrl.h>

#include <algorithm>

#include "ui/win32/frmjobframe.h"

namespace quillaven {
namespace {

// The box is a window onto a column of job panels, with top_ as the distance in pixels it is
// scrolled down. The pool lays the panels out, and the methods here do the window work for it:
// measuring rows, making, placing and hiding views, and setting the scroll bar. Scroll bar, wheel
// and keys all end in MoveTo, which changes top_ and has the pool lay out again. Tab crosses from
// one panel's controls to the next through TabFrom.
inline constexpr UINT kLayoutMessage = WM_APP + 20;
inline constexpr int kScrollStep = 20;
inline constexpr int kEmptyMargin = 8;

}  // namespace

TJobScrollBox::TJobScrollBox(HWND parent, const RECT& place, const FormStyle& style)
    : style_(style) {
  CreateOwnWindow("TScrollBox", "Job list",
                  WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_CLIPCHILDREN | WS_TABSTOP,
                  WS_EX_CONTROLPARENT, place, parent);
  // This view is a child of the box, so it comes after the box's own window. It serves for
  // measuring alone, which lets RowHeight answer for panels that have no view.
  measure_ = std::make_unique<TfrmJobs>(Handle(), style_);
  empty_ = CreateControl(WC_STATICA, "", SS_LEFT | SS_NOPREFIX, RECT{0, 0, 0, 0}, Handle(), 0,
                         style_.font);
}

TJobScrollBox::~TJobScrollBox() = default;

int TJobScrollBox::ViewportHeight() const {
  RECT client;
  GetClientRect(Handle(), &client);
  return client.bottom - client.top;
}

int TJobScrollBox::ClientWidth() const {
  RECT client;
  GetClientRect(Handle(), &client);
  return client.right - client.left;
}

int TJobScrollBox::RowHeight(const JobPanel& panel) const {
  return measure_->HeightFor(panel, ClientWidth());
}

std::vector<TfrmJobs*> TJobScrollBox::Views() {
  std::vector<TfrmJobs*> views;
  // The cast holds because MakeView creates nothing but TfrmJobs.
  for (JobView* view : pool_.Views()) views.push_back(static_cast<TfrmJobs*>(view));
  return views;
}

TfrmJobs* TJobScrollBox::ViewOf(const JobPanel* panel) const {
  return static_cast<TfrmJobs*>(pool_.ViewOf(panel));
}

// The text fills the box, a margin inside it.
void TJobScrollBox::ShowEmptyText(const std::string& text) {
  const int margin = style_.scale(kEmptyMargin);
  // The text is set only when it differs, but the place is worked out each time, since the box may
  // have changed size.
  if (text != emptyShown_) SetWindowTextA(empty_, text.c_str());
  emptyShown_ = text;
  SetWindowPos(empty_, nullptr, margin, margin, std::max(0, ClientWidth() - 2 * margin),
               std::max(0, ViewportHeight() - margin), SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(empty_, text.empty() ? SW_HIDE : SW_SHOWNA);
}

// Posting lets the work in progress return to the message loop before the layout runs.
void TJobScrollBox::PostLayout() { PostMessageA(Handle(), kLayoutMessage, 0, 0); }

int TJobScrollBox::SetScrollRange(int total, int height) {
  // The furthest top shows the column's end at the bottom of the box: 1000 pixels of panels in a
  // height of 300 allow 0 to 700. A column shorter than the box stays at 0.
  top_ = std::clamp(top_, 0, std::max(0, total - height));
  SCROLLINFO bar{};
  bar.cbSize = sizeof bar;
  bar.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  bar.nMin = 0;
  // The bar's range includes its last value, hence total - 1. With 0 to 999 and a page of 300 the
  // thumb stops at 999 - 300 + 1 = 700, the same limit as above.
  bar.nMax = std::max(0, total - 1);
  bar.nPage = static_cast<UINT>(std::max(0, height));
  bar.nPos = top_;
  SetScrollInfo(Handle(), SB_VERT, &bar, TRUE);
  return top_;
}

std::unique_ptr<JobView> TJobScrollBox::MakeView() {
  return std::make_unique<TfrmJobs>(Handle(), style_);
}

void TJobScrollBox::PlaceView(JobView& view, int top, int height) {
  auto& frame = static_cast<TfrmJobs&>(view);
  frame.Place(RECT{0, top, ClientWidth(), top + height});
  ShowWindow(frame.Handle(), SW_SHOWNA);
}

// A view that holds the focus hands it to the list first, so hiding it moves the focus nowhere
// else.
void TJobScrollBox::HideView(JobView& view) {
  const HWND window = static_cast<TfrmJobs&>(view).Handle();
  const HWND focus = GetFocus();
  if (focus != nullptr && (focus == window || IsChild(window, focus))) SetFocus(Handle());
  ShowWindow(window, SW_HIDE);
}

void TJobScrollBox::MoveTo(int top) {
  if (top == top_) return;
  // The value may lie outside the column, as after a page up near the start; SetScrollRange brings
  // it back.
  top_ = top;
  pool_.LayOut();
}

TfrmJobs* TJobScrollBox::ViewHolding(HWND control) {
  for (TfrmJobs* view : Views())
    if (control == view->Handle() || IsChild(view->Handle(), control)) return view;
  return nullptr;
}

bool TJobScrollBox::TabFrom(HWND focus, bool next) {
  TfrmJobs* view = ViewHolding(focus);
  if (view == nullptr) return false;
  // Within the panel the dialog manager moves the focus; past its ends the list does.
  const HWND edge = GetNextDlgTabItem(view->Handle(), nullptr, !next);
  const HWND last = next ? GetNextDlgTabItem(view->Handle(), edge, TRUE) : edge;
  const HWND first = next ? edge : GetNextDlgTabItem(view->Handle(), edge, FALSE);
  // Inside the panel the answer is false, and PreTranslate leaves the key to the dialog manager.
  if (focus != (next ? last : first)) return false;
  auto* target = static_cast<TfrmJobs*>(pool_.Neighbour(*view, next));
  if (target == nullptr) return false;
  // Going forward enters the neighbour at its first tab stop, going back at its last.
  const HWND to = GetNextDlgTabItem(target->Handle(), nullptr, !next);
  if (to == nullptr) return false;
  SetFocus(to);
  return true;
}

void TJobScrollBox::Scrolled(int request) {
  SCROLLINFO bar{};
  bar.cbSize = sizeof bar;
  bar.fMask = SIF_ALL;
  GetScrollInfo(Handle(), SB_VERT, &bar);
  const int page = static_cast<int>(bar.nPage);
  switch (request) {
    case SB_LINEUP:
      MoveTo(top_ - style_.scale(kScrollStep));
      break;
    case SB_LINEDOWN:
      MoveTo(top_ + style_.scale(kScrollStep));
      break;
    case SB_PAGEUP:
      MoveTo(top_ - page);
      break;
    case SB_PAGEDOWN:
      MoveTo(top_ + page);
      break;
    case SB_TOP:
      MoveTo(0);
      break;
    case SB_BOTTOM:
      // nMax lies beyond the furthest top, 999 against 700 in a column of 1000, and is cut back in
      // SetScrollRange.
      MoveTo(bar.nMax);
      break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      // The position comes from the scroll information because the message itself carries only 16
      // bits of it.
      MoveTo(bar.nTrackPos);
      break;
    default:
      break;
  }
}

LRESULT TJobScrollBox::Message(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case kLayoutMessage:
      pool_.LayOutIfPending();
      return 0;
    case WM_SIZE:
      pool_.Resized();
      return 0;
    case WM_VSCROLL:
      Scrolled(LOWORD(wParam));
      return 0;
    case WM_MOUSEWHEEL: {
      const int notches = GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA;
      // Turning the wheel away from the user is positive and scrolls up, hence the minus: one
      // notch moves 3 * 20 = 60 design pixels.
      MoveTo(top_ - notches * 3 * style_.scale(kScrollStep));
      return 0;
    }
    case WM_KEYDOWN:
      switch (wParam) {
        case VK_PRIOR:
          Scrolled(SB_PAGEUP);
          return 0;
        case VK_NEXT:
          Scrolled(SB_PAGEDOWN);
          return 0;
        case VK_UP:
          Scrolled(SB_LINEUP);
          return 0;
        case VK_DOWN:
          Scrolled(SB_LINEDOWN);
          return 0;
        case VK_HOME:
          Scrolled(SB_TOP);
          return 0;
        case VK_END:
          Scrolled(SB_BOTTOM);
          return 0;
        default:
          break;
      }
      break;
    case WM_GETDLGCODE:
      // Without this answer IsDialogMessageA would take the arrow keys to move the focus, and they
      // would not scroll the list.
      return DLGC_WANTARROWS;
    case WM_LBUTTONDOWN:
      // A click on the bare list gives it the focus, so the keys handled above reach it.
      SetFocus(Handle());
      return 0;
    default:
      break;
  }
  return Default(message, wParam, lParam);
}

}  // namespace quillaven
