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
  CreateOwnWindow("TScrollBox", "Job list", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_CLIPCHILDREN |
                                                WS_TABSTOP,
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
  for (JobPanel* panel : rows_)
    if (TfrmJobs* view = ViewOf(panel)) views.push_back(view);
  return views;
}

TfrmJobs* TJobScrollBox::ViewOf(const JobPanel* panel) const {
  const auto found = bound_.find(panel);
  return found == bound_.end() ? nullptr : found->second;
}

void TJobScrollBox::JobAdded(JobPanel& panel) {
  rows_.push_back(&panel);
  topsDirty_ = true;
  ScheduleLayout();
}

void TJobScrollBox::JobChanged(JobPanel& panel, JobPanelChange change) {
  if (change == JobPanelChange::kHidden) {
    RemoveRow(panel);
    return;
  }
  TfrmJobs* view = ViewOf(&panel);
  if (change == JobPanelChange::kStatus) {
    // The status line may have come: the rows below move down.
    const std::size_t row = RowOf(&panel);
    if (row < rows_.size() && tops_.size() > row + 1 &&
        tops_[row + 1] - tops_[row] != RowHeight(panel)) {
      topsDirty_ = true;
      ScheduleLayout();
    }
  }
  if (view) view->Show(change);
}

void TJobScrollBox::JobRemoved(JobPanel& panel) { RemoveRow(panel); }

void TJobScrollBox::RemoveRow(const JobPanel& panel) {
  if (TfrmJobs* view = ViewOf(&panel)) Release(view);
  std::erase(rows_, &panel);
  topsDirty_ = true;
  Layout();
}

void TJobScrollBox::ScheduleLayout() {
  if (layoutPending_) return;
  layoutPending_ = true;
  PostMessageA(Handle(), kLayoutMessage, 0, 0);
}

void TJobScrollBox::UpdateTops() {
  tops_.assign(1, 0);
  tops_.reserve(rows_.size() + 1);
  for (const JobPanel* panel : rows_) tops_.push_back(tops_.back() + RowHeight(*panel));
  topsDirty_ = false;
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
  if (topsDirty_) UpdateTops();
  const int height = ClientHeight();
  top_ = std::clamp(top_, 0, std::max(0, tops_.back() - height));
  SCROLLINFO bar{};
  bar.cbSize = sizeof bar;
  bar.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  bar.nMin = 0;
  bar.nMax = std::max(0, tops_.back() - 1);
  bar.nPage = static_cast<UINT>(std::max(0, height));
  bar.nPos = top_;
  SetScrollInfo(Handle(), SB_VERT, &bar, TRUE);
  const auto first = static_cast<std::size_t>(
      std::upper_bound(tops_.begin(), tops_.end(), top_) - tops_.begin() - 1);
  const auto end = std::min(
      rows_.size(), static_cast<std::size_t>(
                        std::lower_bound(tops_.begin(), tops_.end(), top_ + height) - tops_.begin()));
  // Views of rows gone off screen are freed first, so they serve the rows coming on.
  std::vector<TfrmJobs*> leaving;
  for (auto bound = bound_.begin(); bound != bound_.end();) {
    const std::size_t row = RowOf(bound->first);
    if (row >= first && row < end) {
      ++bound;
      continue;
    }
    leaving.push_back(bound->second);
    bound = bound_.erase(bound);
  }
  for (TfrmJobs* view : leaving) Free(view);
  const int width = ClientWidth();
  for (std::size_t row = first; row < end; ++row) {
    JobPanel* panel = rows_[row];
    TfrmJobs* view = ViewOf(panel);
    if (view == nullptr) {
      view = TakeView();
      view->Bind(panel, list_);
      bound_[panel] = view;
    }
    view->Place(RECT{0, tops_[row] - top_, width, tops_[row + 1] - top_});
    ShowWindow(view->Handle(), SW_SHOWNA);
  }
}

std::size_t TJobScrollBox::RowOf(const JobPanel* panel) const {
  return static_cast<std::size_t>(std::find(rows_.begin(), rows_.end(), panel) - rows_.begin());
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
  if (topsDirty_) UpdateTops();
  if (row >= rows_.size()) return;
  const int height = ClientHeight();
  if (tops_[row] < top_)
    top_ = tops_[row];
  else if (tops_[row + 1] > top_ + height)
    top_ = tops_[row + 1] - height;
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
  const std::size_t row = RowOf(view->Panel());
  if (row >= rows_.size() || (next ? row + 1 >= rows_.size() : row == 0)) return false;
  const std::size_t neighbour = next ? row + 1 : row - 1;
  EnsureRowVisible(neighbour);
  TfrmJobs* target = ViewOf(rows_[neighbour]);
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
    case SB_LINEUP: ScrollTo(top_ - style_.scale(kScrollStep)); break;
    case SB_LINEDOWN: ScrollTo(top_ + style_.scale(kScrollStep)); break;
    case SB_PAGEUP: ScrollTo(top_ - page); break;
    case SB_PAGEDOWN: ScrollTo(top_ + page); break;
    case SB_TOP: ScrollTo(0); break;
    case SB_BOTTOM: ScrollTo(bar.nMax); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: ScrollTo(bar.nTrackPos); break;
    default: break;
  }
}

LRESULT TJobScrollBox::Message(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case kLayoutMessage:
      if (layoutPending_) Layout();
      return 0;
    case WM_SIZE:
      topsDirty_ = true;  // the status lines wrap anew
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
        case VK_PRIOR: Scrolled(SB_PAGEUP); return 0;
        case VK_NEXT: Scrolled(SB_PAGEDOWN); return 0;
        case VK_UP: Scrolled(SB_LINEUP); return 0;
        case VK_DOWN: Scrolled(SB_LINEDOWN); return 0;
        case VK_HOME: Scrolled(SB_TOP); return 0;
        case VK_END: Scrolled(SB_BOTTOM); return 0;
        default: break;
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
