// The main window's History page and its "Keep printed jobs" box on the Settings page: the
// controls with their names, and their events forwarded to the core's rows and model. The list is
// an owner-data list view: it asks for the texts of the rows it draws only.
#include <windows.h>
// The common controls need windows.h first.
#include <commctrl.h>

#include <algorithm>

#include "ui/win32/frmmain.h"

namespace quillaven {
namespace {

inline constexpr char kKeepPrintedCaption[] = "Keep printed jobs, days:";
inline constexpr char kHistoryFilterCaption[] = "Filter by name or printer:";
inline constexpr int kKeepPrintedMostDays = 3650;
inline constexpr int kKeepPrintedLabelWidth = 130, kKeepPrintedBoxWidth = 60;
inline constexpr int kRowHeight = 21;     // the filter box's and "Print again"'s height
inline constexpr int kLabelHeight = 17;   // a caption's height beside them
inline constexpr int kHistoryMargin = 4;  // round the page's controls
inline constexpr int kButtonWidth = 104;  // "Print again", as the Settings page's buttons
// The designed widths of the History list's columns, Time to From.
inline constexpr int kColumnWidths[kHistoryColumnCount] = {130, 170, 100, 60, 150, 90};

}  // namespace

// Below "Print new jobs at once": its caption, then the box of days with its arrows.
void TfrmQuillaven::BuildKeepPrinted(int top) {
  const HWND page = TabSheet2->Handle();
  const DesignScale& s = style_.scale;
  const int left = s(16);
  lblKeepPrinted = CreateControl(WC_STATICA, kKeepPrintedCaption, SS_LEFT, RECT{0, 0, 0, 0}, page,
                                 kKeepPrintedLabelId, style_.font);
  const int labelWidth =
      std::max(s(kKeepPrintedLabelWidth),
               static_cast<int>(TextExtent(lblKeepPrinted, kKeepPrintedCaption).cx));
  SetWindowPos(lblKeepPrinted, nullptr, left, top + s(2), labelWidth, s(kLabelHeight),
               SWP_NOZORDER);
  // The box follows its caption in the tab order, so screen readers speak the caption for it.
  seKeepPrinted = CreateControl(WC_EDITA, "0", ES_NUMBER | WS_TABSTOP, RECT{0, 0, 0, 0}, page,
                                kKeepPrintedId, style_.font, WS_EX_CLIENTEDGE);
  SetWindowPos(seKeepPrinted, nullptr, left + labelWidth + s(4), top, s(kKeepPrintedBoxWidth),
               s(kRowHeight), SWP_NOZORDER);
  udKeepPrinted = CreateControl(UPDOWN_CLASSA, "Keep printed jobs, days",
                                UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_NOTHOUSANDS,
                                RECT{0, 0, 0, 0}, page, kKeepPrintedUpDownId, style_.font);
  showing_ = true;
  SendMessageA(udKeepPrinted, UDM_SETBUDDY, reinterpret_cast<WPARAM>(seKeepPrinted), 0);
  SendMessageA(udKeepPrinted, UDM_SETRANGE32, 0, kKeepPrintedMostDays);
  SendMessageA(udKeepPrinted, UDM_SETPOS32, 0, 0);
  showing_ = false;
}

// The filter's caption and box and "Print again" above the list of the record's jobs.
void TfrmQuillaven::BuildHistoryPage() {
  TCITEMA tab{};
  tab.mask = TCIF_TEXT;
  tab.pszText = const_cast<char*>(kHistoryTabCaption);
  SendMessageA(PageControl1, TCM_INSERTITEMA, 2, reinterpret_cast<LPARAM>(&tab));
  tshHistory = std::make_unique<TTabSheet>(Handle(), kHistoryTabCaption, *this);
  const HWND page = tshHistory->Handle();
  lblHistoryFilter = CreateControl(WC_STATICA, kHistoryFilterCaption, SS_LEFT, RECT{0, 0, 0, 0},
                                   page, kHistoryFilterLabelId, style_.font);
  edtHistoryFilter = CreateControl(WC_EDITA, "", ES_AUTOHSCROLL | WS_TABSTOP, RECT{0, 0, 0, 0},
                                   page, kHistoryFilterId, style_.font, WS_EX_CLIENTEDGE);
  btnPrintAgain = CreateControl(WC_BUTTONA, kPrintAgainCaption, BS_PUSHBUTTON | WS_TABSTOP,
                                RECT{0, 0, 0, 0}, page, kPrintAgainId, style_.font);
  EnableWindow(btnPrintAgain, FALSE);
  lvHistory = CreateControl(
      WC_LISTVIEWA, kHistoryListName,
      LVS_REPORT | LVS_OWNERDATA | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_TABSTOP | WS_VSCROLL,
      RECT{0, 0, 0, 0}, page, kHistoryListId, style_.font, WS_EX_CLIENTEDGE);
  SendMessageA(lvHistory, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
  const DesignScale& s = style_.scale;
  for (int column = 0; column < kHistoryColumnCount; ++column) {
    LVCOLUMNA item{};
    item.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    item.pszText = const_cast<char*>(HistoryRows::Caption(static_cast<HistoryColumn>(column)));
    item.cx = s(kColumnWidths[column]);
    item.iSubItem = column;
    SendMessageA(lvHistory, LVM_INSERTCOLUMNA, static_cast<WPARAM>(column),
                 reinterpret_cast<LPARAM>(&item));
  }
}

void TfrmQuillaven::StartHistory(EventLoop& loop) {
  showing_ = true;
  SendMessageA(udKeepPrinted, UDM_SETPOS32, 0, model_->Kept().Days());
  showing_ = false;
  history_ = std::make_unique<HistoryRows>(model_->Record(), model_->Kept(), &loop);
  history_->SetView(this);
  model_->Jobs().AddObserver(*history_);
  history_->SetShown(SendMessageA(PageControl1, TCM_GETCURSEL, 0, 0) == 2);
}

// The caption, the filter box and "Print again" in a row along the top; the list below.
void TfrmQuillaven::LayOutHistory(int width, int height) {
  if (lvHistory == nullptr) return;
  const DesignScale& s = style_.scale;
  const int margin = s(kHistoryMargin);
  const int row = s(kRowHeight);
  const int labelWidth = TextExtent(lblHistoryFilter, kHistoryFilterCaption).cx + s(2);
  const int buttonWidth = FittedButtonWidth(btnPrintAgain, s(kButtonWidth));
  SetWindowPos(lblHistoryFilter, nullptr, margin, margin + (row - s(kLabelHeight)) / 2 + s(2),
               labelWidth, s(kLabelHeight), SWP_NOZORDER);
  const int filterLeft = margin + labelWidth + s(4);
  const int buttonLeft = std::max(filterLeft, width - margin - buttonWidth);
  SetWindowPos(edtHistoryFilter, nullptr, filterLeft, margin,
               std::max(0, buttonLeft - s(4) - filterLeft), row, SWP_NOZORDER);
  SetWindowPos(btnPrintAgain, nullptr, buttonLeft, margin, buttonWidth, row, SWP_NOZORDER);
  const int listTop = margin + row + margin;
  SetWindowPos(lvHistory, nullptr, margin, listTop, std::max(0, width - 2 * margin),
               std::max(0, height - listTop - margin), SWP_NOZORDER);
}

void TfrmQuillaven::HistoryRowsChanged() {
  if (lvHistory == nullptr) return;
  SendMessageA(lvHistory, LVM_SETITEMCOUNT, static_cast<WPARAM>(history_->Count()), 0);
  InvalidateRect(lvHistory, nullptr, FALSE);
  ShowPrintAgain();
}

void TfrmQuillaven::HistoryNotice(const NMHDR& notice) {
  if (!history_) return;
  if (notice.code == LVN_GETDISPINFOA) {
    auto& shown = reinterpret_cast<NMLVDISPINFOA&>(const_cast<NMHDR&>(notice));
    LVITEMA& item = shown.item;
    if ((item.mask & LVIF_TEXT) == 0 || item.iItem < 0 ||
        static_cast<std::size_t>(item.iItem) >= history_->Count() || item.iSubItem < 0 ||
        item.iSubItem >= kHistoryColumnCount)
      return;
    historyText_ = history_->Text(static_cast<std::size_t>(item.iItem),
                                  static_cast<HistoryColumn>(item.iSubItem));
    if (item.pszText != nullptr && item.cchTextMax > 0)
      lstrcpynA(item.pszText, historyText_.c_str(), item.cchTextMax);
  } else if (notice.code == LVN_ITEMCHANGED) {
    ShowPrintAgain();
  }
}

int TfrmQuillaven::CurrentHistoryRow() const {
  return static_cast<int>(
      SendMessageA(lvHistory, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

void TfrmQuillaven::ShowPrintAgain() {
  const int row = CurrentHistoryRow();
  const bool offered = row >= 0 && static_cast<std::size_t>(row) < history_->Count() &&
                       history_->OffersPrintAgain(static_cast<std::size_t>(row));
  EnableWindow(btnPrintAgain, offered ? TRUE : FALSE);
}

void TfrmQuillaven::PrintAgainClick() {
  const int row = CurrentHistoryRow();
  if (row < 0 || static_cast<std::size_t>(row) >= history_->Count() ||
      !history_->OffersPrintAgain(static_cast<std::size_t>(row)))
    return;
  const RecordEntry entry = history_->At(static_cast<std::size_t>(row));
  model_->PrintAgain(entry);
}

}  // namespace quillaven
