// TJobScrollBox: the Jobs page's scroll box (pnlJobs). It lists every job the JobList holds, in
// its order, but gives only the panels on screen a view: a few views, bound and rebound as the
// list scrolls, however many jobs are listed.
#pragma once

#include <QAbstractScrollArea>
#include <QList>
#include <unordered_map>
#include <vector>

#include "intake/job_list.h"
#include "intake/job_rows.h"

namespace quillaven {

class TfrmJobs;

class TJobScrollBox : public QAbstractScrollArea, public JobListView {
  Q_OBJECT

 public:
  explicit TJobScrollBox(QWidget* parent = nullptr);

  void SetList(JobList* list) { list_ = list; }
  // The views of the panels on screen, in list order.
  QList<TfrmJobs*> Views();
  // The view of panel, or none while it is off screen.
  TfrmJobs* ViewOf(const JobPanel* panel) const;
  // Scrolls so that the panel in row is wholly on screen; it then has a view.
  void EnsureRowVisible(std::size_t row);
  // Moves the focus from view to the first (next) or last (previous) control of the panel after
  // or before it; false when there is none.
  bool FocusNeighbour(TfrmJobs* view, bool next);

  void JobAdded(JobPanel& panel) override;
  void JobChanged(JobPanel& panel, JobPanelChange change) override;
  void JobRemoved(JobPanel& panel) override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void showEvent(QShowEvent* event) override;

 private:
  void RemoveRow(const JobPanel& panel);
  void ScheduleLayout();
  // Binds a view to each panel on screen, and frees the others.
  void Layout();
  int ViewportHeight() const;
  int RowHeight(const JobPanel& panel) const;
  TfrmJobs* TakeView();
  void Release(TfrmJobs* view);
  void Free(TfrmJobs* view);

  JobList* list_ = nullptr;
  JobRows rows_{[this](const JobPanel& panel) { return RowHeight(panel); }};
  bool layoutPending_ = false;
  bool inLayout_ = false;
  std::unordered_map<const JobPanel*, TfrmJobs*> bound_;
  std::vector<TfrmJobs*> free_;
  TfrmJobs* measure_ = nullptr;  // never shown: measures the rows
};

}  // namespace quillaven
