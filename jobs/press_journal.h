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
  // The copy numbered spoolerJob, told by CopyHanded, was ended whole: the spooler has all of
  // it. Kept when it can be; without it a later start only knows that the copy was handed over.
  // Called on the press's thread.
  virtual void CopySent(int spoolerJob) { (void)spoolerJob; }
};

}  // namespace quillaven
