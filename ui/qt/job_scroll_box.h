// TJobScrollBox: the Jobs page's scroll box (pnlJobs). It lists every job the JobList holds, in
// its order; its view pool gives only the panels on screen a view. The box scrolls, moves the
// focus between panels and draws.
#pragma once

#include <QAbstractScrollArea>
#include <QList>
#include <memory>

#include "views/job_view_pool.h"

class QLabel;

namespace quillaven {

class TfrmJobs;

class TJobScrollBox : public QAbstractScrollArea, private JobViewBox {
  Q_OBJECT

 public:
  explicit TJobScrollBox(QWidget* parent = nullptr);
  ~TJobScrollBox() override;

  // What the job list tells its view.
  JobListObserver& ListView() { return pool_; }
  void SetList(JobList* list) { pool_.SetList(list); }
  // What the list shows while it is empty.
  void SetEmptyText(const std::string& text) { pool_.SetEmptyText(text); }
  // The views of the panels on screen, in list order.
  QList<TfrmJobs*> Views();
  // The view of panel, or none while it is off screen.
  TfrmJobs* ViewOf(const JobPanel* panel) const;
  // Scrolls so that the panel in row is wholly on screen; it then has a view.
  void EnsureRowVisible(std::size_t row) { pool_.EnsureRowVisible(row); }
  // Moves the focus from view to the first (next) or last (previous) control of the panel after
  // or before it; false when there is none.
  bool FocusNeighbour(TfrmJobs* view, bool next);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void showEvent(QShowEvent* event) override;

 private:
  bool CanLayOut() const override { return true; }
  int ViewportHeight() const override;
  int RowHeight(const JobPanel& panel) const override;
  int SetScrollRange(int total, int height) override;
  int ScrollTop() const override;
  void ScrollTo(int top) override;
  std::unique_ptr<JobView> MakeView() override;
  void PlaceView(JobView& view, int top, int height) override;
  void HideView(JobView& view) override;
  void PostLayout() override;
  void ShowEmptyText(const std::string& text) override;

  TfrmJobs* measure_ = nullptr;
  QLabel* empty_ = nullptr;  // what the empty list says  // never shown: measures the rows
  JobViewPool pool_{*this};
};

}  // namespace quillaven
