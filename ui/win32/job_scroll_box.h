// TJobScrollBox: the Jobs page's scroll box (pnlJobs). It lists every job the JobList holds, in
// its order; its view pool gives only the panels on screen a view. The box scrolls, moves the
// focus between panels and draws.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "ui/win32/form_style.h"
#include "ui/win32/win32_window.h"
#include "views/job_view_pool.h"

namespace quillaven {

class TfrmJobs;

class TJobScrollBox : public Win32Window, private JobViewBox {
 public:
  TJobScrollBox(HWND parent, const RECT& place, const FormStyle& style);
  ~TJobScrollBox() override;

  // What the job list tells its view.
  JobListObserver& ListView() { return pool_; }
  void SetList(JobList* list) { pool_.SetList(list); }
  // What the list shows while it is empty.
  void SetEmptyText(const std::string& text) { pool_.SetEmptyText(text); }
  // The views of the panels on screen, in list order.
  std::vector<TfrmJobs*> Views();
  // The view of panel, or none while it is off screen.
  TfrmJobs* ViewOf(const JobPanel* panel) const;
  // Scrolls so that the panel in row is wholly on screen; it then has a view.
  void EnsureRowVisible(std::size_t row) { pool_.EnsureRowVisible(row); }
  // Tab (next) or Shift+Tab on focus: past a panel's last or first control, the focus goes on to
  // the panel after or before it, brought on screen. False when the key is not the list's.
  bool TabFrom(HWND focus, bool next);

 private:
  LRESULT Message(UINT message, WPARAM wParam, LPARAM lParam) override;
  void Scrolled(int request);
  void MoveTo(int top);
  int ClientWidth() const;
  TfrmJobs* ViewHolding(HWND control);

  bool CanLayOut() const override { return Handle() != nullptr; }
  int ViewportHeight() const override;
  int RowHeight(const JobPanel& panel) const override;
  int SetScrollRange(int total, int height) override;
  int ScrollTop() const override { return top_; }
  void ScrollTo(int top) override { top_ = top; }
  std::unique_ptr<JobView> MakeView() override;
  void PlaceView(JobView& view, int top, int height) override;
  void HideView(JobView& view) override;
  void PostLayout() override;
  void ShowEmptyText(const std::string& text) override;

  const FormStyle& style_;
  HWND empty_ = nullptr;  // what the empty list says
  std::string emptyShown_;
  int top_ = 0;                        // the scrolled-to position
  std::unique_ptr<TfrmJobs> measure_;  // never shown: measures the rows
  JobViewPool pool_{*this};
};

}  // namespace quillaven
