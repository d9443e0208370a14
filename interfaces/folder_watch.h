// The platform's change notification for one folder: names closed after writing or moved in, and
// the moments when it may have lost some.
#pragma once

#include <string>
#include <vector>

namespace quillaven {

// Told from the watch's own thread, one call after another, until Stop has returned.
class FolderWatchListener {
 public:
  virtual ~FolderWatchListener() = default;
  // Files named names (bare names, in the order the system told them) were closed after writing
  // or moved into the folder, or made in it whole at once (a link, a second name of a file); a
  // file that WriterDone found still being written may be told by its name once it is closed.
  virtual void FilesArrived(const std::vector<std::string>& names) = 0;
  // The notification may have lost events (its queue overflowed): the folder must be listed again.
  virtual void EventsLost() = 0;
  // The folder was removed or moved away; nothing arrives until it is made again.
  virtual void FolderRemoved() = 0;
  // The folder is there again and watched; what it holds must be listed.
  virtual void FolderMadeAgain() = 0;
};

class FolderWatch {
 public:
  virtual ~FolderWatch() = default;
  // Watches folder and tells listener of it until Stop. A folder that is missing is reported
  // removed at once and watched as soon as it is made. Throws EInOutError when the system
  // cannot watch even the folder's parent.
  virtual void Start(const std::string& folder, FolderWatchListener& listener) = 0;
  // Stops watching; once it returns the listener is told nothing more. Nothing when not watching.
  virtual void Stop() = 0;
  // Whether no program holds path open for writing any more, asked without waiting; true where
  // the system cannot tell.
  virtual bool WriterDone(const std::string& path) = 0;
};

}  // namespace quillaven
