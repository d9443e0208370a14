// The main window's model of "Let web pages print": the box opens and closes the endpoint's port at
// once, the allowed origins are listed and follow the prompt's Allow, and Remove takes an origin
// out of the settings file at once, so it must ask again.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/settings.h"
#include "fake_environment.h"
#include "interfaces/directories.h"
#include "job_list_fixture.h"
#include "stand_in_services.h"
#include "system_services.h"
#include "test_folder.h"

namespace quillaven {
namespace {

using testing::NoEnvironment;
using testing::NoPrinters;
using testing::SameUser;

inline constexpr char kShop[] = "https://shop.example";
inline constexpr char kTill[] = "http://localhost:8080";

// What the window is told of the web's switch and origins, besides the rest.
class WebWindowView : public testing::RecordingWindowView {
 public:
  void ShowWebPrint(bool ticked) override { calls.push_back(ticked ? "web" : "unweb"); }
  void ShowWebOrigins(const std::vector<std::string>& shown) override { origins = shown; }
  std::optional<std::vector<std::string>> origins;
};

class PromptView : public WebAccessView {
 public:
  void ShowAccessPrompt(const std::string& origin, const std::string&) override {
    open.insert(origin);
  }
  void CloseAccessPrompt(const std::string& origin) override { open.erase(origin); }
  std::set<std::string> open;
};

class MainWindowWebTest : public testing::JobListFixture {
 protected:
  std::unique_ptr<MainWindow> Open(const std::string& settings) {
    SettingsList().SetText(settings);
    WindowServices services{services_.jobs, store_,       notifier_,
                            environment_,   directories_, printers_};
    services.recordReplacer = &testing::SystemFileReplacer();
    services.webOwners = &owners_;
    services.webOptions.port = 0;  // a free one
    auto window =
        std::make_unique<MainWindow>(folder_ / "quillaven", services, loop_, view_, jobsView_);
    window->SetWebAccessView(&prompts_);
    window->Start();
    return window;
  }
  // Asks for origin's access; the answer lands in the returned slot once given.
  std::shared_ptr<std::optional<bool>> Ask(MainWindow& window, const std::string& origin) {
    auto slot = std::make_shared<std::optional<bool>>();
    window.Web()->Access().Ask(origin, [slot](bool granted) { *slot = granted; });
    return slot;
  }
  std::string SettingsFile() const {
    return testing::ReadBytes(SettingsFilePath(folder_.Path() + "/"));
  }
  bool Has(const std::string& line) const {
    const auto lines = Logged();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }

  testing::FakeEnvironmentStore store_;
  testing::FakeEnvironmentNotifier notifier_{store_.journal};
  NoEnvironment environment_;
  FileSystemDirectories directories_;
  NoPrinters printers_;
  SameUser owners_;
  WebWindowView view_;
  PromptView prompts_;
};

TEST_F(MainWindowWebTest, TheBoxOpensAndClosesThePortAtOnce) {
  const struct {
    const char* settings;
    bool open;
  } cases[] = {{"WebPrint=true", true},   {"WebPrint=TRUE", true},        {"WebPrint=1", true},
               {"WebPrint=false", false}, {"WebPrint=yes please", false}, {"", false}};
  for (const auto& c : cases) {
    view_.calls.clear();
    auto window = Open(c.settings);
    EXPECT_EQ(window->Web() != nullptr, c.open) << c.settings;
    EXPECT_EQ(std::count(view_.calls.begin(), view_.calls.end(), "web"), c.open ? 1 : 0)
        << c.settings;
  }

  transcript_.clear();
  auto window = Open("");
  ASSERT_EQ(window->Web(), nullptr);
  window->SetWebPrint(true);
  ASSERT_NE(window->Web(), nullptr) << "ticking opens the port at once";
  const std::uint16_t port = window->Web()->Port();
  EXPECT_NE(port, 0);
  EXPECT_TRUE(Has(kWebListening + std::to_string(port)));
  EXPECT_EQ(SettingsList().Value(kWebPrint), "true");

  window->SetWebPrint(false);
  EXPECT_EQ(window->Web(), nullptr);
  EXPECT_TRUE(Has(kWebClosed));
  EXPECT_EQ(SettingsList().Value(kWebPrint), "false");
  // The port is free again: another server can listen on it.
  SameUser owners;
  struct Nothing : WebHandler {
    void Handle(const WebRequest&, std::function<void(WebAnswer)>) override {}
  } nothing;
  WebServerOptions options;
  options.port = port;
  WebServer again(
      options, owners, nothing, [] { return std::set<std::string>{}; }, [](const std::string&) {});
  EXPECT_NO_THROW(again.Start()) << "port " << port << " still taken";
  again.Stop();

  transcript_.clear();
  window->SetWebPrint(false);
  EXPECT_FALSE(Has(kWebClosed)) << "closed once";
  window->SetWebPrint(true);
  ASSERT_NE(window->Web(), nullptr) << "ticked again, it opens again";
}

TEST_F(MainWindowWebTest, UntickingClosesThePromptsItHadOpen) {
  auto window = Open("WebPrint=true");
  const auto answer = Ask(*window, kShop);
  ASSERT_EQ(prompts_.open, std::set<std::string>{kShop});
  window->SetWebPrint(false);
  EXPECT_TRUE(prompts_.open.empty());
  window->ChooseWebAccess(kShop, true);  // a late click on a prompt gone changes nothing
  EXPECT_EQ(window->WebOrigins(), std::vector<std::string>{});
}

TEST_F(MainWindowWebTest, AnOriginAllowedThroughThePromptIsListedAndWrittenAtOnce) {
  auto window = Open(std::string("WebPrint=true\nWebOrigins=") + kTill);
  ASSERT_TRUE(view_.origins);
  EXPECT_EQ(*view_.origins, std::vector<std::string>{kTill});
  const auto answer = Ask(*window, kShop);
  window->ChooseWebAccess(kShop, true);
  EXPECT_EQ(*answer, true);
  const std::vector<std::string> both{kTill, kShop};
  EXPECT_EQ(*view_.origins, both);
  EXPECT_EQ(window->WebOrigins(), both);
  EXPECT_NE(SettingsFile().find("WebOrigins=http://localhost:8080 https://shop.example\r\n"),
            std::string::npos)
      << SettingsFile();
}

TEST_F(MainWindowWebTest, ARemovedOriginLeavesTheSettingsAtOnceAndMustAskAgain) {
  auto window = Open(std::string("WebPrint=true\nWebOrigins=") + kShop + " " + kTill);
  ASSERT_EQ(window->Web()->Access().Allowed(), (std::set<std::string>{kShop, kTill}));
  transcript_.clear();
  window->RemoveWebOrigin(kShop);
  EXPECT_EQ(*view_.origins, std::vector<std::string>{kTill});
  EXPECT_EQ(SettingsList().Value(kWebOrigins), kTill);
  EXPECT_NE(SettingsFile().find("WebOrigins=http://localhost:8080\r\n"), std::string::npos)
      << SettingsFile();
  EXPECT_EQ(Logged(), std::vector<std::string>{kWebOriginRemoved + std::string(kShop)});
  EXPECT_EQ(window->Web()->Access().Allowed(), std::set<std::string>{kTill});
  const auto answer = Ask(*window, kShop);
  EXPECT_FALSE(answer->has_value()) << "asked again, it waits for the person";
  EXPECT_EQ(prompts_.open, std::set<std::string>{kShop});

  transcript_.clear();
  window->RemoveWebOrigin("https://never.example");
  EXPECT_TRUE(Logged().empty()) << "an origin not allowed: nothing to remove";

  // With the box unticked the list is the settings' own, and Remove still takes one out.
  window->SetWebPrint(false);
  window->RemoveWebOrigin(kTill);
  EXPECT_TRUE(view_.origins->empty());
  EXPECT_EQ(SettingsList().Value(kWebOrigins), "");
  window->SetWebPrint(true);
  EXPECT_TRUE(window->Web()->Access().Allowed().empty()) << "reopened with the settings' origins";
}

}  // namespace
}  // namespace quillaven
