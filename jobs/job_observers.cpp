// JobObservers: each observer told in turn.
#include "jobs/job_observers.h"

#include <algorithm>

namespace quillaven {

void JobObservers::Remove(JobListObserver& observer) { std::erase(observers_, &observer); }

void JobObservers::Listed(JobPanel& panel) const {
  for (JobListObserver* observer : observers_) observer->JobListed(panel);
}

void JobObservers::Changed(JobPanel& panel, JobChange what) const {
  for (JobListObserver* observer : observers_) observer->JobChanged(panel, what);
}

void JobObservers::PressEnded(JobPanel& panel, const PressEnd& end) const {
  for (JobListObserver* observer : observers_) observer->PressEnded(panel, end);
}

void JobObservers::Removed(JobPanel& panel) const {
  for (JobListObserver* observer : observers_) observer->JobRemoved(panel);
}

}  // namespace quillaven
