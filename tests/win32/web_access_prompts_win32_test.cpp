// The Windows program's prompts for web pages, real windows under Wine: one per origin, titled and
// reading "<origin> wants to print on this computer.", with Allow and Deny; each button, and
// closing the window, tells the choice once; the model's bound passing takes the prompt away.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "endpoint/web_access.h"
#include "fake_front_end.h"
#include "ui/win32/form_style.h"
#include "ui/win32/web_access_prompts.h"
#include "ui/win32/win32_window.h"

namespace quillaven {
namespace {

using namespace std::chrono_literals;

inline constexpr char kShop[] = "https://shop.example";
inline constexpr char kTill[] = "http://localhost:8080";

// The prompt window titled text, or none.
HWND PromptWindow(const std::string& text) { return FindWindowA("TWebAccessPrompt", text.c_str()); }

class WebAccessPromptsWin32Test : public ::testing::Test {
 protected:
  void Make(std::chrono::milliseconds bound = kWebAccessBound) {
    access_.emplace(loop_, std::set<std::string>{}, nullptr, bound);
    prompts_.emplace(nullptr, style_, [this](const std::string& origin, bool allow) {
      access_->Choose(origin, allow);
    });
    access_->SetView(&*prompts_);
  }
  std::shared_ptr<std::optional<bool>> Ask(const std::string& origin) {
    auto slot = std::make_shared<std::optional<bool>>();
    access_->Ask(origin, [slot](bool granted) { *slot = granted; });
    return slot;
  }

  testing::ManualEventLoop loop_;
  FormStyle style_;
  std::optional<WebAccess> access_;
  std::optional<WebAccessPrompts> prompts_;
};

TEST_F(WebAccessPromptsWin32Test, APromptAsksWithTheOriginAndItsButtonsAnswer) {
  Make();
  const struct {
    const char* what;
    std::function<void(HWND)> choose;
    bool granted;
  } cases[] = {
      {"Allow pressed",
       [](HWND prompt) { SendMessageA(GetDlgItem(prompt, kAllowId), BM_CLICK, 0, 0); }, true},
      {"Deny pressed",
       [](HWND prompt) { SendMessageA(GetDlgItem(prompt, kDenyId), BM_CLICK, 0, 0); }, false},
      {"closed", [](HWND prompt) { SendMessageA(prompt, WM_CLOSE, 0, 0); }, false},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string origin = "https://shop" + std::to_string(++n) + ".example";
    const std::string text = origin + " wants to print on this computer.";
    const auto answer = Ask(origin);
    const HWND prompt = PromptWindow(text);
    ASSERT_NE(prompt, nullptr) << c.what << ": the prompt is titled with its question";
    EXPECT_TRUE(IsWindowVisible(prompt)) << c.what;
    EXPECT_EQ(WindowText(GetDlgItem(prompt, kPromptTextId)), text) << c.what;
    EXPECT_EQ(WindowText(GetDlgItem(prompt, kAllowId)), "Allow") << c.what;
    EXPECT_EQ(WindowText(GetDlgItem(prompt, kDenyId)), "Deny") << c.what;
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(prompt, kAllowId))) << c.what;
    // The question is whole: its line is as wide as its text.
    RECT line{};
    GetClientRect(GetDlgItem(prompt, kPromptTextId), &line);
    EXPECT_GE(line.right, TextExtent(GetDlgItem(prompt, kPromptTextId), text).cx) << c.what;
    EXPECT_FALSE(answer->has_value()) << c.what << ": the page waits";
    c.choose(prompt);
    EXPECT_EQ(*answer, c.granted) << c.what;
    EXPECT_FALSE(IsWindow(prompt)) << c.what << ": the prompt is gone";
    EXPECT_EQ(prompts_->Find(origin), nullptr) << c.what;
  }
  EXPECT_EQ(access_->Allowed(), std::set<std::string>{"https://shop1.example"});
}

TEST_F(WebAccessPromptsWin32Test, EachOriginHasItsOwnPromptAndTheBoundTakesThemAway) {
  Make(200ms);
  const auto shop = Ask(kShop);
  const auto till = Ask(kTill);
  const HWND shopPrompt = PromptWindow(std::string(kShop) + " wants to print on this computer.");
  const HWND tillPrompt = PromptWindow(std::string(kTill) + " wants to print on this computer.");
  ASSERT_NE(shopPrompt, nullptr);
  ASSERT_NE(tillPrompt, nullptr);
  EXPECT_NE(shopPrompt, tillPrompt);
  SendMessageA(GetDlgItem(tillPrompt, kAllowId), BM_CLICK, 0, 0);
  EXPECT_EQ(*till, true);
  EXPECT_TRUE(IsWindow(shopPrompt)) << "the other prompt stays";
  ASSERT_TRUE(loop_.RunUntil([&] { return shop->has_value(); }, 10s))
      << "waited for the bound to pass";
  EXPECT_EQ(*shop, false);
  EXPECT_FALSE(IsWindow(shopPrompt)) << "out of time, the prompt is gone";
}

TEST_F(WebAccessPromptsWin32Test, PromptsStillOpenGoWithTheModel) {
  Make();
  const auto shop = Ask(kShop);
  const HWND prompt = PromptWindow(std::string(kShop) + " wants to print on this computer.");
  ASSERT_NE(prompt, nullptr);
  access_.reset();  // the port closes: "Let web pages print" unticked
  EXPECT_FALSE(IsWindow(prompt));
}

}  // namespace
}  // namespace quillaven
