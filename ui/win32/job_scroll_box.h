// TJobScrollBox: the Jobs page's scroll box (pnlJobs). It lists every job the JobList holds, in
// its order, but gives only the panels on screen a view: a few views, bound and rebound as the
// list scrolls, however many jobs are listed.
#pragma once

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

#include "intake/job_list.h"
#include "intake/job_rows.h"
#include "ui/win32/form_style.h"
#include "ui/win32/win32_window.h"

namespace quillaven {

class TfrmJobs;

class TJobScrollBox : public Win32Window, public JobListView {
 public:
  TJobScrollBox(HWND parent, const RECT& place, const FormStyle& style);
  ~TJobScrollBox() override;

  void SetList(JobList* list) { list_ = list; }
  // The views of the panels on screen, in list order.
  std::vector<TfrmJobs*> Views();
  // The view of panel, or none while it is off screen.
  TfrmJobs* ViewOf(const JobPanel* panel) const;
  // Scrolls so that the panel in row is wholly on screen; it then has a view.
  void EnsureRowVisible(std::size_t row);
  // Tab (next) or Shift+Tab on focus: past a panel's last or first control, the focus goes on to
  // the panel after or before it, brought on screen. False when the key is not the list's.
  bool TabFrom(HWND focus, bool next);

  void JobAdded(JobPanel& panel) override;
  void JobChanged(JobPanel& panel, JobPanelChange change) override;
  void JobRemoved(JobPanel& panel) override;

 private:
  LRESULT Message(UINT message, WPARAM wParam, LPARAM lParam) override;
  void RemoveRow(const JobPanel& panel);
  void ScheduleLayout();
  // Binds a view to each panel on screen, and frees the others.
  void Layout();
  void ScrollTo(int top);
  void Scrolled(int request);
  int ClientHeight() const;
  int ClientWidth() const;
  int RowHeight(const JobPanel& panel) const;
  TfrmJobs* ViewHolding(HWND control) const;
  TfrmJobs* TakeView();
  void Release(TfrmJobs* view);
  void Free(TfrmJobs* view);

  const FormStyle& style_;
  JobList* list_ = nullptr;
  JobRows rows_{[this](const JobPanel& panel) { return RowHeight(panel); }};
  int top_ = 0;  // the scrolled-to position
  bool layoutPending_ = false;
  bool inLayout_ = false;
  std::vector<std::unique_ptr<TfrmJobs>> views_;
  std::unordered_map<const JobPanel*, TfrmJobs*> bound_;
  std::vector<TfrmJobs*> free_;
  std::unique_ptr<TfrmJobs> measure_;  // never shown: measures the rows
};

}  // namespace quillaven
