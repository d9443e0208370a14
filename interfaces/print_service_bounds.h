// How long anything of this program waits for the print service. Every call to it has one of
// these bounds, so a service that stops answering (a hung scheduler, a print server behind a dead
// link) costs a bounded wait, never a hung window or a program that will not end.
#pragma once

#include <chrono>

namespace quillaven {

// A question: connecting, a printer's or a job's state, the printer list, opening a printer,
// cancelling a job.
inline constexpr std::chrono::milliseconds kQuestionBound{2000};
// A document being sent (creating it, each block of its bytes, ending it): this long without
// progress and the copy fails as a failed write does.
inline constexpr std::chrono::milliseconds kSendStallBound{10000};
// After Cancel, or when the program ends, a press's calls in progress and still to come end
// within this; the press then ends.
inline constexpr std::chrono::milliseconds kStopBound{1500};
// How long the program waits for its presses when it ends; it then ends regardless.
inline constexpr std::chrono::milliseconds kEndWaitBound{2500};
// How often a waiting call looks whether its bound has passed.
inline constexpr std::chrono::milliseconds kBoundCheckInterval{100};

}  // namespace quillaven
