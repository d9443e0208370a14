// The print spooler as the raw print sequence drives it: one printer, one document at a time.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace quillaven {

// What a call of the spooler that failed met: the spooler's own no, or no answer at all.
enum class SpoolerFailure : std::uint8_t {
  kRefused,      // the spooler answered: no such printer, a queue that takes no jobs, ...
  kUnreachable,  // the spooler could not be reached, or the connection to it broke
  kNoAnswer,     // the spooler did not answer within the call's bound
};

class Spooler {
 public:
  virtual ~Spooler() = default;
  // Opens the printer named exactly name; an empty name never means a default printer. False
  // when there is no such printer or the spooler cannot be reached.
  virtual bool OpenPrinter(const std::string& name) = 0;
  // Starts a raw document named title (in the system's 8-bit character set; empty: no name) on
  // the open printer. False when the printer refuses it.
  virtual bool StartDocument(const std::string& title) = 0;
  // Starts the document's page, after which its bytes can be written. False when refused.
  virtual bool StartPage() = 0;
  // Hands size bytes of the document to the spooler. False unless all of them were taken.
  virtual bool Write(const char* data, std::size_t size) = 0;
  virtual void EndPage() = 0;
  // Ends the document, handing it over for printing. False when the spooler does not accept it;
  // the document then still needs CancelDocument.
  virtual bool EndDocument() = 0;
  // The spooler's number for the document EndDocument last handed over, by which its printing
  // can be followed; 0 when the spooler gives none.
  virtual int DocumentId() const { return 0; }
  // Abandons the started document, so nothing of it stays in the queue or reaches the printer.
  virtual void CancelDocument() = 0;
  virtual void ClosePrinter() = 0;
  // What the last call that returned false met; kRefused for a spooler that cannot tell.
  virtual SpoolerFailure LastFailure() const { return SpoolerFailure::kRefused; }
  // From now on every call, one in progress too, ends by deadline at the latest and fails as
  // unanswered; CancelDocument still drops what it can without waiting. Safe from any thread.
  virtual void CutOffAt(std::chrono::steady_clock::time_point deadline) { (void)deadline; }
};

}  // namespace quillaven
