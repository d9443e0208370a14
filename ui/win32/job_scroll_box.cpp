// TJobScrollBox: rows of varying height, their tops kept as running sums, and views bound to the
// rows the box shows.
#include "ui/win32/job_scroll_box.h"

#include <algorithm>

#include "ui/win32/frmjobframe.h"

namespace quillaven {
namespace {

inline constexpr UINT kLayoutMessage = WM_APP + 20;
inline constexpr int kScrollStep = 20;

}  // namespace

TJobScrollBox::TJobScrollBox(HWND parent, const RECT& place, const FormStyle& style)
    : style_(style) {
  CreateOwnWindow("TScrollBox", "Job list",
                  WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_CLIPCHILDREN | WS_TABSTOP,
                  WS_EX_CONTROLPARENT, place, parent);
  measure_ = std::make_unique<TfrmJobs>(Handle(), style_);
}

TJobScrollBox::~TJobScrollBox() = default;

int TJobScrollBox::ClientHeight() const {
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
  if (layoutPending_) Layout();
  std::vector<TfrmJobs*> views;
  for (std::size_t row = 0; row < rows_.Count(); ++row)
    if (TfrmJobs* view = ViewOf(rows_.At(row))) views.push_back(view);
  return views;
}

TfrmJobs* TJobScrollBox::ViewOf(const JobPanel* panel) const {
  const auto found = bound_.find(panel);
  return found == bound_.end() ? nullptr : found->second;
}

void TJobScrollBox::JobAdded(JobPanel& panel) {
  rows_.Add(panel);
  ScheduleLayout();
}

void TJobScrollBox::JobChanged(JobPanel& panel, JobPanelChange change) {
  if (change == JobPanelChange::kHidden) {
    RemoveRow(panel);
    return;
  }
  TfrmJobs* view = ViewOf(&panel);
  // The status line may have come: the rows below move down.
  if (change == JobPanelChange::kStatus && rows_.Resized(panel)) ScheduleLayout();
  if (view) view->Show(change);
}

void TJobScrollBox::JobRemoved(JobPanel& panel) { RemoveRow(panel); }

void TJobScrollBox::RemoveRow(const JobPanel& panel) {
  if (TfrmJobs* view = ViewOf(&panel)) Release(view);
  rows_.Remove(panel);
  Layout();
}

void TJobScrollBox::ScheduleLayout() {
  if (layoutPending_) return;
  layoutPending_ = true;
  PostMessageA(Handle(), kLayoutMessage, 0, 0);
}

void TJobScrollBox::Layout() {
  // Freeing a view can move the focus, which can ask for a layout: that one comes afterwards.
  if (inLayout_) {
    ScheduleLayout();
    return;
  }
  if (Handle() == nullptr) return;  // the window has gone with the program's end
  const struct InLayout {
    bool& flag;
    explicit InLayout(bool& f) : flag(f) { flag = true; }
    ~InLayout() { flag = false; }
  } inLayout(inLayout_);
  layoutPending_ = false;
  const int height = ClientHeight();
  top_ = std::clamp(top_, 0, std::max(0, rows_.Total() - height));
  SCROLLINFO bar{};
  bar.cbSize = sizeof bar;
  bar.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  bar.nMin = 0;
  bar.nMax = std::max(0, rows_.Total() - 1);
  bar.nPage = static_cast<UINT>(std::max(0, height));
  bar.nPos = top_;
  SetScrollInfo(Handle(), SB_VERT, &bar, TRUE);
  const auto shown = rows_.Shown(top_, height);
  // Views of rows gone off screen are freed first, so they serve the rows coming on.
  FreeViewsOffScreen(rows_, bound_, shown, [this](TfrmJobs* view) { Free(view); });
  const int width = ClientWidth();
  for (std::size_t row = shown.first; row < shown.second; ++row) {
    JobPanel* panel = rows_.At(row);
    TfrmJobs* view = ViewOf(panel);
    if (view == nullptr) {
      view = TakeView();
      view->Bind(panel, list_);
      bound_[panel] = view;
    }
    view->Place(RECT{0, rows_.Top(row) - top_, width, rows_.Bottom(row) - top_});
    ShowWindow(view->Handle(), SW_SHOWNA);
  }
}

TfrmJobs* TJobScrollBox::TakeView() {
  if (free_.empty()) {
    views_.push_back(std::make_unique<TfrmJobs>(Handle(), style_));
    return views_.back().get();
  }
  TfrmJobs* view = free_.back();
  free_.pop_back();
  return view;
}

void TJobScrollBox::Release(TfrmJobs* view) {
  bound_.erase(view->Panel());
  Free(view);
}

// A view that holds the focus hands it to the list first, so hiding it moves the focus nowhere
// else. Views are kept for later rows, never destroyed while the list stands: a view's own button
// may be what removed its panel.
void TJobScrollBox::Free(TfrmJobs* view) {
  const HWND focus = GetFocus();
  if (focus != nullptr && (focus == view->Handle() || IsChild(view->Handle(), focus)))
    SetFocus(Handle());
  ShowWindow(view->Handle(), SW_HIDE);
  view->Bind(nullptr, nullptr);
  free_.push_back(view);
}

void TJobScrollBox::ScrollTo(int top) {
  if (top == top_) return;
  top_ = top;
  Layout();
}

void TJobScrollBox::EnsureRowVisible(std::size_t row) {
  if (row >= rows_.Count()) return;
  top_ = rows_.TopShowing(row, top_, ClientHeight());
  Layout();
}

TfrmJobs* TJobScrollBox::ViewHolding(HWND control) const {
  for (const auto& [panel, view] : bound_)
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
  if (focus != (next ? last : first)) return false;
  const std::size_t row = rows_.RowOf(view->Panel());
  if (row >= rows_.Count() || (next ? row + 1 >= rows_.Count() : row == 0)) return false;
  const std::size_t neighbour = next ? row + 1 : row - 1;
  EnsureRowVisible(neighbour);
  TfrmJobs* target = ViewOf(rows_.At(neighbour));
  if (target == nullptr) return false;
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
      ScrollTo(top_ - style_.scale(kScrollStep));
      break;
    case SB_LINEDOWN:
      ScrollTo(top_ + style_.scale(kScrollStep));
      break;
    case SB_PAGEUP:
      ScrollTo(top_ - page);
      break;
    case SB_PAGEDOWN:
      ScrollTo(top_ + page);
      break;
    case SB_TOP:
      ScrollTo(0);
      break;
    case SB_BOTTOM:
      ScrollTo(bar.nMax);
      break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      ScrollTo(bar.nTrackPos);
      break;
    default:
      break;
  }
}

LRESULT TJobScrollBox::Message(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case kLayoutMessage:
      if (layoutPending_) Layout();
      return 0;
    case WM_SIZE:
      rows_.Invalidate();  // the status lines wrap anew
      Layout();
      return 0;
    case WM_VSCROLL:
      Scrolled(LOWORD(wParam));
      return 0;
    case WM_MOUSEWHEEL: {
      const int notches = GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA;
      ScrollTo(top_ - notches * 3 * style_.scale(kScrollStep));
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
      return DLGC_WANTARROWS;
    case WM_LBUTTONDOWN:
      SetFocus(Handle());
      return 0;
    default:
      break;
  }
  return Default(message, wParam, lParam);
}

}  // namespace quillaven
