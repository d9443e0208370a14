// WebAccess: which origins may print from web pages: those allowed (the WebOrigins setting), the
// prompt that asks the person for a new one, one at a time per origin, within its bound, and those
// denied in this run, which are not asked again.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "base/delayed_post.h"
#include "interfaces/event_loop.h"

namespace quillaven {

// How long a prompt waits for the person's choice; then the page is told no.
inline constexpr std::chrono::seconds kWebAccessBound{120};
// Logged when the person allowed or denied an origin, or did not choose in time (with it).
inline constexpr char kWebAccessAllowed[] = "Web pages: allowed to print: ";
inline constexpr char kWebAccessDenied[] = "Web pages: denied: ";
inline constexpr char kWebAccessUnanswered[] = "Web pages: no answer in time: ";

// The prompt's text for origin, as the window shows it and screen readers speak it.
std::string WebAccessPromptText(const std::string& origin);

// What the window shows of the prompts.
class WebAccessView {
 public:
  virtual ~WebAccessView() = default;
  // Shows a prompt for origin with text, and Allow and Deny; the choice comes back through
  // WebAccess::Choose.
  virtual void ShowAccessPrompt(const std::string& origin, const std::string& text) = 0;
  // The prompt for origin is answered or out of time: it goes.
  virtual void CloseAccessPrompt(const std::string& origin) = 0;
};

class WebAccess {
 public:
  // allowed: the origins allowed at the start; saveAllowed keeps them (in the settings) each time
  // one is added; a prompt waits bound at most. On the window's thread, as every call but Allowed.
  WebAccess(EventLoop& loop, std::set<std::string> allowed,
            std::function<void(const std::set<std::string>&)> saveAllowed,
            std::chrono::milliseconds bound = kWebAccessBound);
  // Every prompt still open goes; the pages waiting on them are answered no more.
  ~WebAccess();
  WebAccess(const WebAccess&) = delete;
  WebAccess& operator=(const WebAccess&) = delete;

  // The window that shows prompts; none: no one is asked and every new origin is told no.
  void SetView(WebAccessView* view) { view_ = view; }
  // origin asks to print: answer(true) at once when it is allowed, answer(false) at once when it
  // was denied in this run or there is no window to ask in; otherwise once the person chose, or
  // false after kWebAccessBound. A second ask while its prompt is open waits for the same choice.
  void Ask(const std::string& origin, std::function<void(bool)> answer);
  // The person pressed Allow (allow) or Deny on origin's prompt.
  void Choose(const std::string& origin, bool allow);
  // origin is allowed no more (the person removed it): it must ask again.
  void Forget(const std::string& origin);
  // The origins allowed now; from any thread.
  std::set<std::string> Allowed() const;

 private:
  struct Prompt {
    std::vector<std::function<void(bool)>> waiting;
    unsigned serial = 0;
  };
  void Expire(const std::string& origin, unsigned serial);
  void End(const std::string& origin, bool granted);

  std::function<void(const std::set<std::string>&)> saveAllowed_;
  std::chrono::milliseconds bound_;
  WebAccessView* view_ = nullptr;
  mutable std::mutex allowedLock_;
  std::set<std::string> allowed_;
  std::set<std::string> denied_;
  std::map<std::string, Prompt> prompts_;
  unsigned serials_ = 0;
  Lifetime lifetime_;
  DelayedPost delays_;  // last: its thread ends before the rest goes
};

}  // namespace quillaven
