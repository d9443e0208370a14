// WebAccess: the prompts by origin, each ended once by the person's choice or by its bound.
#include "endpoint/web_access.h"

#include "logs/ulogs.h"

namespace quillaven {

std::string WebAccessPromptText(const std::string& origin) {
  return origin + " wants to print on this computer.";
}

WebAccess::WebAccess(EventLoop& loop, std::set<std::string> allowed,
                     std::function<void(const std::set<std::string>&)> saveAllowed,
                     std::chrono::milliseconds bound)
    : saveAllowed_(std::move(saveAllowed)),
      bound_(bound),
      allowed_(std::move(allowed)),
      delays_(loop) {}

WebAccess::~WebAccess() {
  if (view_ == nullptr) return;
  for (const auto& [origin, prompt] : prompts_) view_->CloseAccessPrompt(origin);
}

void WebAccess::Forget(const std::string& origin) {
  std::lock_guard lock(allowedLock_);
  allowed_.erase(origin);
}

std::set<std::string> WebAccess::Allowed() const {
  std::lock_guard lock(allowedLock_);
  return allowed_;
}

void WebAccess::Ask(const std::string& origin, std::function<void(bool)> answer) {
  if (Allowed().count(origin)) return answer(true);
  if (denied_.count(origin) || view_ == nullptr) return answer(false);
  auto [entry, added] = prompts_.try_emplace(origin);
  entry->second.waiting.push_back(std::move(answer));
  if (!added) return;
  const unsigned serial = entry->second.serial = ++serials_;
  view_->ShowAccessPrompt(origin, WebAccessPromptText(origin));
  delays_.PostAfter(bound_, lifetime_.Guard([this, origin, serial] { Expire(origin, serial); }));
}

void WebAccess::Choose(const std::string& origin, bool allow) {
  if (!prompts_.count(origin)) return;
  if (allow) {
    std::set<std::string> allowed;
    {
      std::lock_guard lock(allowedLock_);
      allowed_.insert(origin);
      allowed = allowed_;
    }
    if (saveAllowed_) saveAllowed_(allowed);
    ToLog(kLogChannel, kWebAccessAllowed + origin);
  } else {
    denied_.insert(origin);
    ToLog(kLogChannel, kWebAccessDenied + origin);
  }
  End(origin, allow);
}

// Out of time: the page is told no, and the origin may ask again later.
void WebAccess::Expire(const std::string& origin, unsigned serial) {
  const auto found = prompts_.find(origin);
  if (found == prompts_.end() || found->second.serial != serial) return;
  ToLog(kLogChannel, kWebAccessUnanswered + origin);
  End(origin, false);
}

void WebAccess::End(const std::string& origin, bool granted) {
  const auto found = prompts_.find(origin);
  auto waiting = std::move(found->second.waiting);
  prompts_.erase(found);
  if (view_) view_->CloseAccessPrompt(origin);
  for (auto& answer : waiting) answer(granted);
}

}  // namespace quillaven
