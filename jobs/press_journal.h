// PressJournal: what a press tells, on its own thread, of the copies it hands to the spooler, so
// that what the spooler holds is known across the program's end.
#pragma once

namespace quillaven {

class PressJournal {
 public:
  virtual ~PressJournal() = default;
  // The spooler numbered the copy about to be sent spoolerJob: kept on disk before any byte of
  // it is written. False when it could not be kept: the copy is then cancelled, never sent.
  // Called on the press's thread.
  virtual bool CopyHanded(int spoolerJob) = 0;
};

}  // namespace quillaven
