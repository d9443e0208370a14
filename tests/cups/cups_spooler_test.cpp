// The CUPS spooler without a scheduler: job names CUPS keeps, and printers that cannot be opened.
#include "platform/cups/cups_spooler.h"

#include <gtest/gtest.h>

#include <string>

#include "fake_spooler.h"
#include "jobs/print_raw.h"
#include "log_registry.h"
#include "platform/cups/cups_job_title.h"
#include "platform/cups/cups_spooler_status.h"
#include "recording_print_listener.h"
#include "test_folder.h"

namespace quillaven {
namespace {

using testing::TestFolder;
using testing::Transcript;
using testing::TranscriptLog;

// Runs a table of names through the title conversion, then calls the spooler and the status
// queries on socket paths where no scheduler listens. Calls that need the scheduler must report
// failure or an unknown state, while a name that is unusable in itself is settled without a
// connection. The fixture sends the log into a transcript, so a test can compare exactly what was
// reported.
TEST(CupsJobTitleTest, BlanksControlCharactersAndCutsAtACharacterBoundary) {
  const std::string e = "\xC3\xA9";  // é, two bytes
  const struct {
    const char* what;
    std::string name;
    std::string title;
  } cases[] = {
      {"plain, blanks kept", "Report   ", "Report   "},
      {"empty", "", ""},
      {"tab, DEL and escape",
       "a\tb\x7F"
       "c\x1B",
       "a b c "},
      {"C1 control", "a\xC2\x85z", "a z"},
      {"accented letters kept", "R" + e + "sum" + e, "R" + e + "sum" + e},
      {"four-byte character kept", "\xF0\x9F\x96\xA8", "\xF0\x9F\x96\xA8"},
      {"255 bytes kept", std::string(255, 'x'), std::string(255, 'x')},
      {"256 bytes cut", std::string(256, 'x'), std::string(255, 'x')},
      {"character across the limit left out", std::string(254, 'x') + e + "   ",
       std::string(254, 'x')},
      {"character up to the limit kept", std::string(253, 'x') + e + "   ",
       std::string(253, 'x') + e},
      {"malformed: no name", "a\xE9", ""},
  };
  // The limit counts bytes: after 254 x's the two bytes of é would be bytes 255 and 256, so the
  // whole character goes and the title has 254 bytes. After 253 it ends exactly at byte 255 and
  // stays, and just the blanks behind it are cut.
  for (const auto& c : cases) {
    const std::string title = CupsJobTitle(c.name);
    EXPECT_EQ(title, c.title) << c.what;
    EXPECT_LE(title.size(), kMaxCupsJobTitle) << c.what;
  }
}

class CupsSpoolerTest : public testing::LogRegistryTest {
 protected:
  void SetUp() override { SetLog(&log_); }
  Transcript transcript_;
  // Built from transcript_, so it has to be declared after it.
  TranscriptLog log_{transcript_};
};

TEST_F(CupsSpoolerTest, NoSchedulerFailsAtTheOpenStep) {
  TestFolder folder;
  CupsSpooler spooler(folder / "no-cupsd.sock", "UTF-8");
  EXPECT_FALSE(spooler.OpenPrinter("cap"));
  EXPECT_FALSE(spooler.LastError().empty());
  EXPECT_EQ(spooler.LastFailure(), SpoolerFailure::kUnreachable);
  testing::RecordingPrintListener listener(transcript_);
  EXPECT_EQ(SendRawDocument(spooler, "cap", "Report   ", nullptr, listener),
            RawPrintResult::kUnanswered)
      << "no scheduler to connect to: the print may be sent again once there is one";
  EXPECT_EQ(transcript_, Transcript{"LOG Error: OpenPrinter()"}) << "one line, and none logged";
}

TEST_F(CupsSpoolerTest, AnEmptyNameNeverMeansTheDefaultPrinter) {
  TestFolder folder;
  CupsSpooler spooler(folder / "no-cupsd.sock", "UTF-8");
  EXPECT_FALSE(spooler.OpenPrinter(""));
  EXPECT_EQ(spooler.LastError(), "No printer name");
  EXPECT_EQ(spooler.LastFailure(), SpoolerFailure::kRefused);
}

TEST_F(CupsSpoolerTest, NothingHappensOutOfOrder) {
  // No printer is opened here, so the calls with a result must return false and the others must
  // simply return.
  CupsSpooler spooler("/nonexistent/cups.sock", "UTF-8");
  EXPECT_FALSE(spooler.StartDocument("x"));
  EXPECT_FALSE(spooler.StartPage());
  EXPECT_FALSE(spooler.Write("x", 1));
  EXPECT_FALSE(spooler.EndDocument());
  spooler.EndPage();
  spooler.CancelDocument();
  spooler.ClosePrinter();
}

TEST(CupsSpoolerStatusTest, WithoutASchedulerNothingIsKnownAndNothingCancelled) {
  TestFolder folder;
  CupsSpoolerStatus status(folder / "no-cupsd.sock");
  EXPECT_EQ(status.QueryPrinter("cap").presence, PrinterStatus::Presence::kUnreachable);
  EXPECT_EQ(status.QueryJob(7), SpoolJobState::kUnknown) << "not final: asked again later";
  EXPECT_FALSE(IsFinal(status.QueryJob(7)));
  EXPECT_FALSE(status.CancelJob(7));
}

// With no scheduler at this path, asking would give kUnreachable, as in the test above. kMissing
// therefore shows that the name was judged before any connection.
TEST(CupsSpoolerStatusTest, AnEmptyNameOrOneWithAnInstancePartIsAMissingPrinterWithoutAsking) {
  CupsSpoolerStatus status("/nonexistent/cups.sock");
  EXPECT_EQ(status.QueryPrinter("").presence, PrinterStatus::Presence::kMissing);
  EXPECT_EQ(status.QueryPrinter("/instance").presence, PrinterStatus::Presence::kMissing);
  EXPECT_EQ(status.QueryPrinter("cap/nosuchinstance").presence, PrinterStatus::Presence::kMissing)
      << "no queue has an instance part, and Print cannot open one";
}

}  // namespace
}  // namespace quillaven
