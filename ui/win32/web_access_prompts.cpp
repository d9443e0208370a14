// WebAccessPrompts: a prompt window per origin, destroyed when the model closes it, also from
// within the click that chose: the prompt uses nothing of its own after telling the choice.
#include "ui/win32/web_access_prompts.h"

namespace quillaven {

WebAccessPrompts::WebAccessPrompts(HWND owner, const FormStyle& style,
                                   std::function<void(const std::string&, bool)> choose)
    : owner_(owner), style_(style), choose_(std::move(choose)) {}

void WebAccessPrompts::ShowAccessPrompt(const std::string& origin, const std::string& text) {
  prompts_[origin] = std::make_unique<TWebAccessPrompt>(owner_, style_, origin, text, choose_);
}

void WebAccessPrompts::CloseAccessPrompt(const std::string& origin) { prompts_.erase(origin); }

bool WebAccessPrompts::PreTranslate(MSG& msg) {
  for (const auto& [origin, prompt] : prompts_)
    if (msg.hwnd == prompt->Handle() || IsChild(prompt->Handle(), msg.hwnd))
      return prompt->PreTranslate(msg);
  return false;
}

TWebAccessPrompt* WebAccessPrompts::Find(const std::string& origin) const {
  const auto found = prompts_.find(origin);
  return found == prompts_.end() ? nullptr : found->second.get();
}

}  // namespace quillaven
