// What the process entry needs of the windowing layer, which is loaded only by the running
// instance.
#pragma once

#include <exception>
#include <memory>

namespace quillaven {

class FrontEnd {
 public:
  virtual ~FrontEnd() = default;
  // Starts the windowing layer, builds the main window and runs the event loop until the
  // window has closed for good. Throws what building the window raises.
  virtual void Run() = 0;
  // The standard exception box for error: the program's title, a stop icon, OK.
  virtual void ShowException(std::exception_ptr error) = 0;
};

// Name of the function the windowing module exports to make its FrontEnd.
inline constexpr char kCreateFrontEndSymbol[] = "QuillavenCreateFrontEnd";
using CreateFrontEndFunction = FrontEnd* (*)();

}  // namespace quillaven
