// PressEndOf: a press's end as the job list tells it, with only the fields the record keeps of it
// set; the job's own fields are left empty.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "jobs/job_observers.h"
#include "record/record_entry.h"

namespace quillaven::testing {

inline PressEnd PressEndOf(PressOutcome outcome, std::string reason, int asked, int printed,
                           std::vector<int> spoolerJobs, RecordTime started, RecordTime ended) {
  PressEnd end;
  end.outcome = outcome;
  end.reason = std::move(reason);
  end.copiesAsked = asked;
  end.copiesPrinted = printed;
  end.spoolerJobs = std::move(spoolerJobs);
  end.started = started;
  end.ended = ended;
  return end;
}

}  // namespace quillaven::testing
