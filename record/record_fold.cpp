// Folding the record's lines, job by job, and which jobs outlive their days.
#include "record/record_fold.h"

#include <utility>

namespace quillaven {

void RecordFold::Apply(RecordLine line) {
  const auto [at, added] = byId_.try_emplace(line.Id(), entries_.size());
  if (added) entries_.emplace_back();
  RecordEntry& entry = entries_[at->second];
  const RecordLine::Kind kind = line.LineKind();
  std::move(line).ApplyTo(entry);
  if (kind == RecordLine::Kind::Listed) byFile_[entry.data] = at->second;
  if (kind == RecordLine::Kind::WebSent) {
    if (!entry.key.empty()) byKey_[{entry.site, entry.key}] = at->second;
    byWebTicket_[entry.ticketPath] = at->second;
  }
}

void RecordFold::Reserve(std::size_t jobs) {
  entries_.reserve(jobs);
  byId_.reserve(jobs);
  byFile_.reserve(jobs);
}

const RecordEntry* RecordFold::Find(const std::string& id) const {
  const auto at = byId_.find(id);
  return at == byId_.end() ? nullptr : &entries_[at->second];
}

const RecordEntry* RecordFold::SameFile(const RecordedFile& file) const {
  const auto at = byFile_.find(file);
  return at == byFile_.end() ? nullptr : &entries_[at->second];
}

const RecordEntry* RecordFold::Keyed(const std::string& site, const std::string& key) const {
  const auto at = byKey_.find({site, key});
  return at == byKey_.end() ? nullptr : &entries_[at->second];
}

const RecordEntry* RecordFold::WebTicket(const std::string& ticketPath) const {
  const auto at = byWebTicket_.find(ticketPath);
  return at == byWebTicket_.end() ? nullptr : &entries_[at->second];
}

bool RecordFold::Kept(const RecordEntry& entry, RecordTime cutoff) {
  return entry.lastAt >= cutoff || entry.copiesOutstanding ||
         entry.outcome == JobOutcome::LeftWithSpooler;
}

}  // namespace quillaven
