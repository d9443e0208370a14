// The Settings page's controls for web pages, driven through the window: "Let web pages print"
// opens and closes the port, the allowed origins are listed and follow the prompt's Allow, and
// "Remove" takes the selected one out of the settings; every control whole on the page and named.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <optional>

#include "app/settings.h"
#include "system_services.h"
#include "ui/qt/frmjobframe.h"
#include "window_fixture.h"

namespace quillaven {
namespace {

inline constexpr char kShop[] = "https://shop.example";
inline constexpr char kTill[] = "http://localhost:8080";

class SameUser : public ConnectionOwners {
 public:
  Owner OwnerOf(const Ends&, std::string&) const override { return Owner::kThisUser; }
};

class WebSettingsTest : public testing::WindowLogTest {
 protected:
  std::unique_ptr<TfrmQuillaven> Open(const std::string& settings) {
    SettingsList().SetText(settings);
    std::filesystem::create_directories(folder_ / "jobs");
    WindowServices services = platform_.Services();
    services.recordReplacer = &testing::SystemFileReplacer();
    services.webOwners = &owners_;
    services.webOptions.port = 0;  // a free one
    return std::make_unique<TfrmQuillaven>(folder_ / "quillaven", services);
  }
  static QStringList Listed(const TfrmQuillaven& window) {
    QStringList texts;
    for (int row = 0; row < window.lbWebOrigins->count(); ++row)
      texts << window.lbWebOrigins->item(row)->text();
    return texts;
  }

  SameUser owners_;
};

TEST_F(WebSettingsTest, TheControlsAreWholeOnThePageAndNamed) {
  auto window = Open("");
  window->show();
  window->PageControl1->setCurrentWidget(window->TabSheet2);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  EXPECT_EQ(window->cbWebPrint->text(), "Let web pages print");
  EXPECT_FALSE(window->cbWebPrint->isChecked()) << "off by default";
  EXPECT_EQ(window->lblWebOrigins->text(), "Web pages allowed to print:");
  EXPECT_EQ(window->lblWebOrigins->buddy(), window->lbWebOrigins);
  EXPECT_EQ(window->lbWebOrigins->accessibleName(), "Web pages allowed to print");
  EXPECT_EQ(window->btnRemoveOrigin->text(), "Remove");
  EXPECT_EQ(window->btnRemoveOrigin->accessibleName(), "Remove");
  const QRect page(QPoint(0, 0), window->TabSheet2->size());
  for (QWidget* control :
       {static_cast<QWidget*>(window->cbWebPrint), static_cast<QWidget*>(window->lblWebOrigins),
        static_cast<QWidget*>(window->lbWebOrigins),
        static_cast<QWidget*>(window->btnRemoveOrigin)}) {
    EXPECT_TRUE(control->isVisible()) << control->objectName().toStdString();
    EXPECT_TRUE(page.contains(control->geometry()))
        << control->objectName().toStdString() << " outside the page";
  }
  EXPECT_GT(window->cbWebPrint->y(), window->seKeepPrinted->geometry().bottom())
      << "below Keep printed jobs";
  EXPECT_FALSE(window->cbWebPrint->geometry().intersects(window->lblKeepPrinted->geometry()));
}

TEST_F(WebSettingsTest, TheBoxOpensAndClosesThePort) {
  auto window = Open("WebPrint=true");
  EXPECT_TRUE(window->cbWebPrint->isChecked());
  ASSERT_NE(window->Model().Web(), nullptr);
  QTest::mouseClick(window->cbWebPrint, Qt::LeftButton);
  EXPECT_EQ(window->Model().Web(), nullptr) << "unticked, the port closes at once";
  EXPECT_EQ(SettingsList().Value(kWebPrint), "false");
  QTest::mouseClick(window->cbWebPrint, Qt::LeftButton);
  EXPECT_NE(window->Model().Web(), nullptr) << "ticked, it opens at once";
  EXPECT_EQ(SettingsList().Value(kWebPrint), "true");
}

TEST_F(WebSettingsTest, AllowThroughThePromptListsTheOriginAndRemoveTakesItOut) {
  auto window = Open(std::string("WebPrint=true\nWebOrigins=") + kTill);
  EXPECT_EQ(Listed(*window), QStringList{kTill});
  EXPECT_FALSE(window->btnRemoveOrigin->isEnabled()) << "nothing selected";
  std::optional<bool> granted;
  window->Model().Web()->Access().Ask(kShop, [&granted](bool given) { granted = given; });
  auto* prompt = window->findChild<QMessageBox*>("WebAccessPrompt");
  ASSERT_NE(prompt, nullptr);
  QPushButton* allow = nullptr;
  for (auto* button : prompt->buttons())
    if (button->text() == "Allow") allow = qobject_cast<QPushButton*>(button);
  ASSERT_NE(allow, nullptr);
  allow->click();
  EXPECT_EQ(granted, true);
  EXPECT_EQ(Listed(*window), (QStringList{kTill, kShop})) << "listed at once";

  window->lbWebOrigins->setCurrentRow(1);
  ASSERT_TRUE(window->btnRemoveOrigin->isEnabled());
  QTest::mouseClick(window->btnRemoveOrigin, Qt::LeftButton);
  EXPECT_EQ(Listed(*window), QStringList{kTill});
  EXPECT_EQ(SettingsList().Value(kWebOrigins), kTill);
  EXPECT_EQ(window->Model().Web()->Access().Allowed(), std::set<std::string>{kTill});
  EXPECT_FALSE(window->btnRemoveOrigin->isEnabled()) << "the selected origin went";
}

// The panel of a job a web page sent names the origin on its status line, as it shows any status.
TEST_F(WebSettingsTest, AWebJobsPanelSaysWhichOriginSentIt) {
  auto window = Open("");
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  const std::string data = folder_ / "jobs/web-1.dat";
  testing::WriteBytes(data, "label");
  testing::WriteBytes(folder_ / "jobs/web-1.job", "file=" + data + "\nprinter=cap\n");
  window->Model().Jobs().AddJob(folder_ / "jobs/web-1.job", JobOrigin::kWeb, kShop);
  TfrmJobs* panel = window->FindJobPanel(folder_ / "jobs/web-1.job");
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->lbStatus->text(), "From https://shop.example");
  EXPECT_TRUE(panel->lbStatus->isVisible());
  EXPECT_EQ(panel->lbStatus->accessibleName(), "From https://shop.example");
}

}  // namespace
}  // namespace quillaven
