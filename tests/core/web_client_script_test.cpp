// The client pages import: the program carries web/quillaven.js byte for byte, and the endpoint
// answers GET /v1/quillaven.js with those bytes as text/javascript, without the window's thread.
#include "endpoint/web_client_script.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "endpoint/web_endpoint.h"
#include "job_list_fixture.h"
#include "stand_in_services.h"

namespace quillaven {
namespace {

using testing::NoPrinters;
using testing::SameUser;

class NoFiles : public FileReplacer {
 public:
  void Replace(const std::string&, const std::string&) const override {}
};

// The client's source file, as the build read it.
std::string SourceFile() {
  std::ifstream file(QUILLAVEN_CLIENT_SOURCE, std::ios::binary);
  EXPECT_TRUE(file) << "cannot read " << QUILLAVEN_CLIENT_SOURCE;
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Where served differs from the source file: the first byte that differs, or none.
std::optional<std::size_t> FirstDifference(std::string_view served, const std::string& source) {
  const auto [at, other] =
      std::mismatch(served.begin(), served.end(), source.begin(), source.end());
  if (at == served.end() && other == source.end()) return std::nullopt;
  return static_cast<std::size_t>(at - served.begin());
}

TEST(WebClientScriptTest, CarriesTheSourceFileByteForByte) {
  const std::string source = SourceFile();
  ASSERT_FALSE(source.empty());
  EXPECT_EQ(FirstDifference(WebClientScript::Text(), source), std::nullopt)
      << "carried " << WebClientScript::Text().size() << " bytes, the file has " << source.size();
}

class WebClientServedTest : public testing::JobListFixture {
 protected:
  static WebServerOptions AnyPort() {
    WebServerOptions options;
    options.port = 0;
    return options;
  }

  JobList jobs_{services_};
  SameUser owners_;
  NoPrinters printers_;
  NoFiles files_;
  WebEndpoint endpoint_{
      {loop_, jobs_, printers_, owners_, files_, folder_ / "jobs/"}, {}, nullptr, AnyPort()};
};

TEST_F(WebClientServedTest, AnswersTheScriptAtOnceAsJavaScript) {
  std::optional<WebAnswer> answer;
  // From any origin, or none: the rules let this path through for every page.
  for (const std::string origin : {"https://shop.example", ""}) {
    answer.reset();
    endpoint_.Handle({"GET", kWebClientPath, "", {}, "", origin},
                     [&answer](WebAnswer given) { answer = std::move(given); });
    // Answered on the calling thread, with no turn of the event loop.
    ASSERT_TRUE(answer.has_value()) << "origin: " << origin;
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(FirstDifference(answer->body, SourceFile()), std::nullopt);
    ASSERT_EQ(answer->headers.size(), 1u);
    EXPECT_EQ(answer->headers[0].first, "Content-Type");
    EXPECT_EQ(answer->headers[0].second, "text/javascript");
    EXPECT_EQ(answer->stream, nullptr);
  }
}

}  // namespace
}  // namespace quillaven
