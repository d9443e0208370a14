// TfrmJobs: the Windows view of one job panel: its name, printer, copies, Print, Cancel and
// Delete, the progress bar, and the status and printer-state lines. What it shows and does is the
// JobPanel's it is bound to; panels off screen have no view.
#pragma once

#include <array>
#include <string>

#include "jobs/job_panel.h"
#include "jobs/job_panel_form.h"
#include "ui/win32/form_style.h"
#include "ui/win32/win32_window.h"
#include "views/job_view_pool.h"

namespace quillaven {

class JobList;

// The controls' identifiers, so tests and screen readers find them.
enum JobPanelControl : int {
  kPrintId = 101,
  kCancelId = 102,
  kDeleteId = 103,
  kCopiesEditId = 104,
  kCopiesUpDownId = 105,
  kDeleteAfterId = 106,
  kProgressId = 107,
  kJobNameId = 108,
  kPrinterNameId = 109,
  kStatusId = 110,
  kPrinterStateId = 111,
};

class TfrmJobs : public Win32Window, public JobView {
 public:
  // A view inside parent, hidden until it is bound.
  TfrmJobs(HWND parent, const FormStyle& style);

  // Shows panel of list, or nothing (null): the view is free for another panel.
  void Bind(JobPanel* panel, JobList* list) override;
  // What changed of the bound panel, shown again.
  void StatusChanged() override;
  void PrinterStateChanged() override;
  void ProgressChanged() override;
  void PrintingChanged() override;
  void CopiesChanged() override;
  // The height the view takes to show panel at width: the form's own, and the status line's
  // below it once there is one.
  int HeightFor(const JobPanel& panel, int width) const;
  // Places the view and its controls at place (the parent's pixels).
  void Place(const RECT& place);

  // Print, Cancel and Delete, forwarded to the panel.
  void btnSendToPrinterClick();
  void BitBtn2Click();
  void BitBtn1Click();

  // Components, named as the form names them; the panels Panel1 to Panel3 are drawn by the view.
  HWND lbJobName = nullptr;
  HWND lbPrinterName = nullptr;
  HWND lbCopies = nullptr;
  HWND btnSendToPrinter = nullptr;
  HWND BitBtn2 = nullptr;
  HWND BitBtn1 = nullptr;
  HWND edCopies = nullptr;
  HWND udCopies = nullptr;
  HWND chbDelAfterPrinting = nullptr;
  HWND pbPrinting = nullptr;
  HWND lbStatus = nullptr;
  HWND lbPrinterState = nullptr;

 private:
  LRESULT Message(UINT message, WPARAM wParam, LPARAM lParam) override;
  void BuildForm();
  void Command(int id, int code);
  LRESULT ControlColour(HDC context, HWND control);
  void Paint();
  void ShowStatus();
  void ShowButtons();
  void ShowCopies();
  void CopiesEdited();
  // The copies edit's text as the count that prints, shown.
  void EnterCopies();
  static LRESULT CALLBACK CopiesKeys(HWND edit, UINT message, WPARAM wParam, LPARAM lParam,
                                     UINT_PTR id, DWORD_PTR data);

  const FormStyle& style_;
  JobPanel* panel_ = nullptr;
  JobList* list_ = nullptr;
  bool showing_ = false;  // the view itself is changing a control
  // Delete, Cancel and Print, left to right.
  std::array<HWND, 3> Buttons() const { return {BitBtn1, BitBtn2, btnSendToPrinter}; }

  // Measured in the form's font when the view is built, in this system's pixels.
  int rowHeight_ = panel_form::kHeight;  // without the status line
  std::array<int, 3> buttonWidths_{};    // as Buttons()
  int buttonsWidth_ = 0;                 // theirs and the gaps after them
  int labelHeight_ = 13;
  int copiesLabelWidth_ = 0;
  int checkWidth_ = 0;
};

}  // namespace quillaven
