// Which origins may print from web pages: allowed ones at once, a new one through one prompt per
// origin whatever the number of asks, Allow kept and saved, Deny not asked again in the run, no
// answer within the bound a no that may ask again, and no window to ask in a no.
#include "endpoint/web_access.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "fake_front_end.h"

namespace quillaven {
namespace {

using namespace std::chrono_literals;
using testing::ManualEventLoop;

inline constexpr char kShop[] = "https://shop.example";

class RecordingView : public WebAccessView {
 public:
  void ShowAccessPrompt(const std::string& origin, const std::string& text) override {
    shown.push_back(origin + " | " + text);
  }
  void CloseAccessPrompt(const std::string& origin) override { closed.push_back(origin); }
  std::vector<std::string> shown;
  std::vector<std::string> closed;
};

class WebAccessTest : public ::testing::Test {
 protected:
  WebAccess& Make(std::chrono::milliseconds bound = kWebAccessBound) {
    access_.emplace(
        loop_, std::set<std::string>{"http://localhost:8080"},
        [this](const std::set<std::string>& allowed) { saved_.push_back(allowed); }, bound);
    access_->SetView(&view_);
    return *access_;
  }
  // Asks for origin; the answer lands in the returned slot.
  std::shared_ptr<std::optional<bool>> Ask(const std::string& origin) {
    auto slot = std::make_shared<std::optional<bool>>();
    access_->Ask(origin, [slot](bool granted) { *slot = granted; });
    return slot;
  }

  ManualEventLoop loop_;
  RecordingView view_;
  std::vector<std::set<std::string>> saved_;
  std::optional<WebAccess> access_;
};

TEST_F(WebAccessTest, AnAllowedOriginIsAnsweredAtOnceWithoutAPrompt) {
  Make();
  EXPECT_EQ(*Ask("http://localhost:8080"), true);
  EXPECT_TRUE(view_.shown.empty());
}

TEST_F(WebAccessTest, ANewOriginIsAskedOnceAndAllowKeepsAndSavesIt) {
  WebAccess& access = Make();
  const auto first = Ask(kShop);
  const auto second = Ask(kShop);
  ASSERT_EQ(view_.shown,
            std::vector<std::string>{
                "https://shop.example | https://shop.example wants to print on this computer."});
  EXPECT_FALSE(first->has_value());
  access.Choose(kShop, true);
  EXPECT_EQ(*first, true);
  EXPECT_EQ(*second, true);
  EXPECT_EQ(view_.closed, std::vector<std::string>{kShop});
  EXPECT_TRUE(access.Allowed().count(kShop));
  ASSERT_EQ(saved_.size(), 1u);
  EXPECT_EQ(saved_[0], (std::set<std::string>{"http://localhost:8080", kShop}));
  EXPECT_EQ(*Ask(kShop), true);
  EXPECT_EQ(view_.shown.size(), 1u);
}

TEST_F(WebAccessTest, ADeniedOriginIsNotAskedAgainInTheRun) {
  WebAccess& access = Make();
  const auto first = Ask(kShop);
  access.Choose(kShop, false);
  EXPECT_EQ(*first, false);
  EXPECT_EQ(*Ask(kShop), false);
  EXPECT_EQ(view_.shown.size(), 1u);
  EXPECT_FALSE(access.Allowed().count(kShop));
  EXPECT_TRUE(saved_.empty());
}

TEST_F(WebAccessTest, NoChoiceWithinTheBoundIsANoThatMayAskAgain) {
  Make(50ms);
  const auto first = Ask(kShop);
  ASSERT_TRUE(loop_.RunUntil([&] { return first->has_value(); }, 10s))
      << "waited for the prompt's bound to pass";
  EXPECT_EQ(*first, false);
  EXPECT_EQ(view_.closed, std::vector<std::string>{kShop});
  const auto again = Ask(kShop);
  EXPECT_EQ(view_.shown.size(), 2u);
  EXPECT_FALSE(again->has_value());
}

TEST_F(WebAccessTest, WithoutAWindowToAskInANewOriginIsTurnedDown) {
  Make().SetView(nullptr);
  EXPECT_EQ(*Ask(kShop), false);
  EXPECT_EQ(*Ask("http://localhost:8080"), true);
}

TEST_F(WebAccessTest, AChoiceForAnOriginNotAskingChangesNothing) {
  WebAccess& access = Make();
  access.Choose(kShop, true);
  EXPECT_FALSE(access.Allowed().count(kShop));
  EXPECT_TRUE(saved_.empty());
}

}  // namespace
}  // namespace quillaven
