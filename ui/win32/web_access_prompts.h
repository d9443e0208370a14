// WebAccessPrompts: the Windows program's prompts that ask whether a web page's origin may print,
// one window per origin, shown and closed as the model says.
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "endpoint/web_access.h"
#include "ui/win32/form_style.h"
#include "ui/win32/web_access_prompt.h"

namespace quillaven {

class WebAccessPrompts : public WebAccessView {
 public:
  // Prompts are owned by owner and drawn in style; choose takes the person's choice (origin,
  // allowed).
  WebAccessPrompts(HWND owner, const FormStyle& style,
                   std::function<void(const std::string&, bool)> choose);

  void ShowAccessPrompt(const std::string& origin, const std::string& text) override;
  void CloseAccessPrompt(const std::string& origin) override;
  // The keyboard's own moves within the prompt msg is for: true when msg was one.
  bool PreTranslate(MSG& msg);
  // The prompt open for origin, or none.
  TWebAccessPrompt* Find(const std::string& origin) const;

 private:
  HWND owner_;
  const FormStyle& style_;
  std::function<void(const std::string&, bool)> choose_;
  std::map<std::string, std::unique_ptr<TWebAccessPrompt>> prompts_;
};

}  // namespace quillaven
