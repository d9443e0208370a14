// Folding the record's lines, job by job, and which jobs outlive their days.
#include "record/record_fold.h"

namespace quillaven {

void RecordFold::Apply(const RecordLine& line) {
  const auto [at, added] = byId_.try_emplace(line.Id(), entries_.size());
  if (added) entries_.emplace_back();
  RecordEntry& entry = entries_[at->second];
  line.ApplyTo(entry);
  if (line.LineKind() == RecordLine::Kind::Listed) byFile_[entry.data] = at->second;
}

const RecordEntry* RecordFold::Find(const std::string& id) const {
  const auto at = byId_.find(id);
  return at == byId_.end() ? nullptr : &entries_[at->second];
}

const RecordEntry* RecordFold::SameFile(const RecordedFile& file) const {
  const auto at = byFile_.find(file);
  return at == byFile_.end() ? nullptr : &entries_[at->second];
}

bool RecordFold::Kept(const RecordEntry& entry, RecordTime cutoff) {
  return entry.lastAt >= cutoff || entry.copiesOutstanding ||
         entry.outcome == JobOutcome::LeftWithSpooler;
}

}  // namespace quillaven
