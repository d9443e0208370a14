// The printers told to web pages: each one's state and the default as the spooler gives them,
// "unknown" for one it does not tell of and for every one after a question it leaves unanswered;
// requests during a round share the next; a list that cannot be had is none.
#include "endpoint/web_printer_states.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "scripted_print_service.h"

namespace quillaven {
namespace {

using namespace std::chrono_literals;
using Presence = PrinterStatus::Presence;
using State = PrinterStatus::State;

class ListedPrinters : public PrinterCatalog {
 public:
  bool EnumPrinters(std::vector<std::string>& names, int& errorCode) override {
    if (!lists) {
      errorCode = 1;
      return false;
    }
    names = this->names;
    return true;
  }
  std::optional<std::string> QueryPrinter(const std::string& name) override { return name; }
  std::optional<std::string> DefaultPrinter() override { return byDefault; }

  std::vector<std::string> names;
  std::optional<std::string> byDefault;
  bool lists = true;
};

class WebPrinterStatesTest : public ::testing::Test {
 protected:
  // The answer of one round, waited for at most 10 s.
  std::optional<std::vector<WebPrinter>> Ask(WebPrinterStates& states) {
    std::mutex mutex;
    std::condition_variable told;
    std::optional<std::optional<std::vector<WebPrinter>>> answer;
    states.Ask([&](const std::optional<std::vector<WebPrinter>>& printers) {
      std::lock_guard lock(mutex);
      answer = printers;
      told.notify_all();
    });
    std::unique_lock lock(mutex);
    EXPECT_TRUE(told.wait_for(lock, 10s, [&] { return answer.has_value(); }))
        << "no answer about the printers within 10 s";
    return answer.value_or(std::nullopt);
  }
  static std::vector<std::string> States(const std::vector<WebPrinter>& printers) {
    std::vector<std::string> states;
    for (const auto& printer : printers)
      states.push_back(printer.name + ":" + printer.state + (printer.isDefault ? ":default" : ""));
    return states;
  }

  ListedPrinters catalog_;
  testing::ScriptedPrintService service_;
};

TEST_F(WebPrinterStatesTest, EachPrintersStateAndTheDefaultAreTheSpoolers) {
  catalog_.names = {"cap", "busy", "off", "gone"};
  catalog_.byDefault = "busy";
  service_.SetPrinter("busy", {Presence::kPresent, true, State::kPrinting});
  service_.SetPrinter("off", {Presence::kPresent, false, State::kStopped});
  service_.SetPrinter("gone", {Presence::kMissing, false, State::kIdle});
  WebPrinterStates states(catalog_, &service_);
  const auto printers = Ask(states);
  ASSERT_TRUE(printers);
  EXPECT_EQ(States(*printers), (std::vector<std::string>{"cap:idle", "busy:printing:default",
                                                         "off:stopped", "gone:unknown"}));
  // Asked again, the spooler is asked again.
  service_.SetPrinter("off", {Presence::kPresent, true, State::kIdle});
  catalog_.byDefault = "off";
  EXPECT_EQ(
      States(Ask(states).value_or(std::vector<WebPrinter>{})),
      (std::vector<std::string>{"cap:idle", "busy:printing", "off:idle:default", "gone:unknown"}));
}

TEST_F(WebPrinterStatesTest, AfterAQuestionLeftUnansweredTheRestAreUnknownAndNotAsked) {
  const struct {
    const char* what;
    Presence silence;
  } cases[] = {{"no answer in time", Presence::kNoAnswer},
               {"the spooler not reachable", Presence::kUnreachable}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::ScriptedPrintService service;
    catalog_.names = {"cap", "silent", "after"};
    catalog_.byDefault.reset();
    service.SetPrinter("silent", {c.silence, false, State::kIdle});
    WebPrinterStates states(catalog_, &service);
    const auto printers = Ask(states);
    ASSERT_TRUE(printers);
    EXPECT_EQ(States(*printers),
              (std::vector<std::string>{"cap:idle", "silent:unknown", "after:unknown"}));
    EXPECT_EQ(service.Asked("after"), 0);
  }
}

TEST_F(WebPrinterStatesTest, NoServiceKnowsNoStateAndAListNotHadIsNone) {
  catalog_.names = {"cap"};
  WebPrinterStates unasked(catalog_, nullptr);
  EXPECT_EQ(States(Ask(unasked).value_or(std::vector<WebPrinter>{})),
            std::vector<std::string>{"cap:unknown"});
  catalog_.lists = false;
  WebPrinterStates states(catalog_, &service_);
  EXPECT_FALSE(Ask(states).has_value());
}

}  // namespace
}  // namespace quillaven
