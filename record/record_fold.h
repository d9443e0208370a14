// The job record as read: each job's lines folded into its latest state.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "record/record_entry.h"
#include "record/record_line.h"

namespace quillaven {

class RecordFold {
 public:
  // Folds line into the state of its job; a job first named by a line other than its listing (its
  // listing lost to a crash) gets an entry all the same, with what that line says.
  void Apply(RecordLine line);
  // Makes room for about that many jobs at once.
  void Reserve(std::size_t jobs);

  // Every job, in the order the record first named them.
  const std::vector<RecordEntry>& Entries() const { return entries_; }
  // The job of that id; null when the record holds none.
  const RecordEntry* Find(const std::string& id) const;
  // The job last listed with that data file (the same identity, size and modification time);
  // null when none was.
  const RecordEntry* SameFile(const RecordedFile& file) const;
  // The web page's job last sent from site with key; null when none was.
  const RecordEntry* Keyed(const std::string& site, const std::string& key) const;
  // The web page's job whose ticket is ticketPath; null when none was sent there.
  const RecordEntry* WebTicket(const std::string& ticketPath) const;

  // Whether a job stays when the record keeps what is newer than cutoff: its newest line is not
  // older, or copies of it may still be with the spooler (handed with no end, or left with it),
  // which a later start must ask about whatever their age.
  static bool Kept(const RecordEntry& entry, RecordTime cutoff);

 private:
  struct FileHash {
    std::size_t operator()(const RecordedFile& file) const {
      return FileIdentity::Hash()(file.identity) ^ (file.size * 131u) ^
             static_cast<std::size_t>(file.modified);
    }
  };

  std::vector<RecordEntry> entries_;
  std::unordered_map<std::string, std::size_t> byId_;
  std::unordered_map<RecordedFile, std::size_t, FileHash> byFile_;
  // Web pages' jobs only: by their origin and key, and by their ticket.
  std::map<std::pair<std::string, std::string>, std::size_t> byKey_;
  std::unordered_map<std::string, std::size_t> byWebTicket_;
};

}  // namespace quillaven
