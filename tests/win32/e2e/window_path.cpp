// Finding windows by a path of class, id and text steps.
#include "window_path.h"

#include <stdexcept>

#include "control_reader.h"

namespace quillaven::e2e {
namespace {

// Resolves a path of steps to window handles by a depth-first search that can back out of a dead
// end. ParseStep turns each spelling into a WindowStep, whose defaults accept any window, and
// Matches tests one window against one step. FindFrom tries the matching candidates in turn and
// looks below each for the next step. The candidates are lists gathered by this callback through a
// vector passed as LPARAM, so a window may be gone by the time it is tested.
BOOL CALLBACK Collect(HWND window, LPARAM list) {
  reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
  return TRUE;
}

// On false *handle is untouched and ParseStep reads the same text as a class. The whole rest must
// be hex: "0x1A2B" uses 4 of 4 characters, while "0x12:OK" stops after 2 of 5 and is no handle.
bool ParseHandle(const std::string& spelled, HWND* handle) {
  if (spelled.size() < 3 || spelled.compare(0, 2, "0x") != 0) return false;
  size_t used = 0;
  const unsigned long long value = std::stoull(spelled.substr(2), &used, 16);
  if (used != spelled.size() - 2) return false;
  *handle = reinterpret_cast<HWND>(static_cast<uintptr_t>(value));
  return true;
}

// Splits "CLASS#ID": the id follows a "#" that does not begin the class ("#32770" is a class).
void ParseClassAndId(const std::string& part, WindowStep* step) {
  // The last "#" counts, so "#32770#5" splits at 6 into class "#32770" and id 5.
  const size_t hash = part.rfind('#');
  std::string name = part;
  if (hash != std::string::npos && hash > 0) {
    const std::string digits = part.substr(hash + 1);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos)
      throw std::invalid_argument("the id after '#' is not a number: " + step->spelled);
    step->id = std::stoi(digits);
    name = part.substr(0, hash);
  }
  step->anyClass = name.empty() || name == "*";
  if (!step->anyClass) step->className = name;
}

// Visible windows first, each group in its own order.
std::vector<HWND> VisibleFirst(const std::vector<HWND>& windows) {
  std::vector<HWND> ordered;
  for (HWND window : windows)
    if (IsWindowVisible(window)) ordered.push_back(window);
  for (HWND window : windows)
    if (!IsWindowVisible(window)) ordered.push_back(window);
  return ordered;
}

}  // namespace

WindowStep ParseStep(const std::string& spelled) {
  WindowStep step;
  step.spelled = spelled;
  if (ParseHandle(spelled, &step.handle)) return step;
  // The first colon splits, so the text may hold more of them: "Button:Time: 5" looks for "Time:
  // 5".
  const size_t colon = spelled.find(':');
  ParseClassAndId(spelled.substr(0, colon), &step);
  if (colon != std::string::npos) {
    // "Edit:" therefore asks for an empty text, unlike "Edit", which takes any.
    step.anyText = false;
    step.text = spelled.substr(colon + 1);
    if (!step.text.empty() && step.text.back() == '*') {
      step.textPrefix = true;
      step.text.pop_back();
    }
  }
  return step;
}

bool Matches(HWND window, const WindowStep& step) {
  if (step.handle != nullptr) return window == step.handle && IsWindow(window);
  // Class names compare without regard to case, as Windows treats them; texts below compare
  // exactly.
  if (!step.anyClass && _stricmp(ClassOf(window).c_str(), step.className.c_str()) != 0)
    return false;
  if (step.id >= 0 && IdOf(window) != step.id) return false;
  if (step.anyText) return true;
  const std::string text = TextOf(window);
  if (step.textPrefix) return text.compare(0, step.text.size(), step.text) == 0;
  return text == step.text;
}

std::vector<HWND> Children(HWND parent) {
  std::vector<HWND> direct;
  // EnumChildWindows also yields grandchildren, hence the parent check. Top-level windows skip it
  // because GetParent gives an owned one its owner, which would drop dialogs.
  for (HWND window : Descendants(parent))
    if (parent == nullptr || GetParent(window) == parent) direct.push_back(window);
  return direct;
}

std::vector<HWND> Descendants(HWND parent) {
  std::vector<HWND> windows;
  if (parent == nullptr)
    EnumWindows(Collect, reinterpret_cast<LPARAM>(&windows));
  else
    EnumChildWindows(parent, Collect, reinterpret_cast<LPARAM>(&windows));
  return windows;
}

HWND WindowPath::Find(size_t* deepest) const {
  size_t found = 0;
  HWND window = FindFrom(nullptr, 0, &found);
  if (deepest != nullptr) *deepest = found;
  return window;
}

HWND WindowPath::FindFrom(HWND parent, size_t index, size_t* deepest) const {
  if (index == steps_.size()) return parent;
  const WindowStep& step = steps_[index];
  // A handle step is tried alone, without checking that it lies below parent.
  const std::vector<HWND> candidates =
      step.handle != nullptr ? std::vector<HWND>{step.handle} : VisibleFirst(Descendants(parent));
  for (HWND candidate : candidates) {
    if (!Matches(candidate, step)) continue;
    // Only ever raised, so a failed branch still reports how far it got.
    if (*deepest < index + 1) *deepest = index + 1;
    // When nothing below this candidate completes the path, the loop goes on to the next one.
    if (HWND found = FindFrom(candidate, index + 1, deepest)) return found;
  }
  return nullptr;
}

std::vector<HWND> WindowPath::FindAll() const {
  std::vector<HWND> found;
  HWND parent = nullptr;
  if (steps_.size() > 1) {
    // The parent is settled here: if it holds no match for the last step, no other parent is
    // tried.
    parent = WindowPath({steps_.begin(), steps_.end() - 1}).Find();
    if (parent == nullptr) return found;
  }
  for (HWND window : Descendants(parent))
    if (Matches(window, steps_.back())) found.push_back(window);
  return found;
}

std::string WindowPath::Spelled() const { return Spelled(steps_.size()); }

std::string WindowPath::Spelled(size_t count) const {
  std::string spelled;
  for (size_t i = 0; i < count && i < steps_.size(); ++i)
    spelled += (i > 0 ? " > " : "") + steps_[i].spelled;
  return spelled;
}

}  // namespace quillaven::e2e
