// How long the program waits for the Windows print spooler, in one place. The spooler's calls take
// no time-out of their own; each is made on a thread of its own (bounded_calls.h) and given up on
// after its bound, so a spooler that stops answering never holds up the one who asked.
#pragma once

#include <chrono>

namespace quillaven {

struct SpoolerBounds {
  // A question: the printer list, a printer's or a document's state, a cancellation.
  std::chrono::milliseconds question{2000};
  // Each step of sending a document: opening the printer, starting the document or its page, one
  // block of data, ending the page or the document.
  std::chrono::milliseconds document{10000};
};

}  // namespace quillaven
