// WindowPath: a window named from the top down by class, control id and text, as the end-to-end
// driver finds the program's windows and controls.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace quillaven::e2e {

// One step of a path: CLASS[#ID][:TEXT]. CLASS "*" is any class; TEXT is matched exactly, or as
// a prefix when it ends in "*"; no ":TEXT" matches any text. A step "0x1A2B" names a window by its
// handle. The first step is a top-level window, each further one a descendant of the one before.
struct WindowStep {
  std::string spelled;  // as given, for messages
  HWND handle = nullptr;
  std::string className;
  bool anyClass = true;
  int id = -1;
  bool anyText = true;
  bool textPrefix = false;
  std::string text;
};

// Parses one step; throws std::invalid_argument when it is malformed.
WindowStep ParseStep(const std::string& spelled);

// Whether window matches step (handle, class, id and text).
bool Matches(HWND window, const WindowStep& step);

class WindowPath {
 public:
  explicit WindowPath(std::vector<WindowStep> steps) : steps_(std::move(steps)) {}

  // The first window the whole path names, visible windows tried before hidden ones at each
  // step; nullptr when none. deepest gets the number of steps that were found.
  HWND Find(size_t* deepest = nullptr) const;
  // Every window the last step names under the first match of the steps before it.
  std::vector<HWND> FindAll() const;
  // The path as given: "STEP > STEP".
  std::string Spelled() const;
  // The first count steps as given.
  std::string Spelled(size_t count) const;

 private:
  HWND FindFrom(HWND parent, size_t index, size_t* deepest) const;

  std::vector<WindowStep> steps_;
};

// The windows directly below parent (nullptr: the top-level windows), in their order.
std::vector<HWND> Children(HWND parent);
// The windows anywhere below parent, in their order; the top-level windows for nullptr.
std::vector<HWND> Descendants(HWND parent);

}  // namespace quillaven::e2e
