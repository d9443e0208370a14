// The raw print sequence against a recording spooler and a recording listener: blocks, results,
// and every failure row.
#include "jobs/print_raw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "fake_spooler.h"
#include "log_registry.h"
#include "recording_print_listener.h"

namespace quillaven {
namespace {

using testing::FakeHeldFile;
using testing::FakeSpooler;
using testing::RecordingPrintListener;
using testing::Transcript;
using testing::TranscriptLog;

// The low byte of i * 7 repeats every 256 bytes, so that term alone would make all 64 KiB blocks
// equal. The i / 251 term shifts them: byte 0 is 0, byte 65536 is 261 & 0xFF = 5, byte 131072 is
// 10. A block sent twice or out of order therefore shows up in the comparison.
std::string Bytes(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return bytes;
}

class PrintRawTest : public testing::LogRegistryTest {
 protected:
  // The run log is registered too: the sequence tells its lines to its listener alone.
  void SetUp() override { SetLog(&log_); }

  // One print whose failure line goes into the transcript after the spooler's calls.
  RawPrintResult Print(FakeHeldFile* file, const std::string& printer = "cap",
                       const std::string& name = "Report   ") {
    RecordingPrintListener listener(transcript_);
    return SendRawDocument(spooler_, printer, name, file, listener);
  }

  Transcript transcript_;
  TranscriptLog log_{transcript_};
  FakeSpooler spooler_{transcript_};
};

TEST_F(PrintRawTest, StreamsTheFileInBlocksOf64KiB) {
  const struct {
    std::size_t size;
    std::vector<std::string> writes;
  } cases[] = {
      {0, {}},
      {1, {"Write(1)"}},
      {65536, {"Write(65536)"}},
      {65537, {"Write(65536)", "Write(1)"}},
      {3 * 65536 + 5, {"Write(65536)", "Write(65536)", "Write(65536)", "Write(5)"}},
  };
  for (const auto& c : cases) {
    transcript_.clear();
    spooler_.documents.clear();
    FakeHeldFile file(Bytes(c.size));
    ASSERT_EQ(Print(&file), RawPrintResult::kPrinted) << c.size;
    Transcript expected = {"OpenPrinter(cap)", "StartDocument", "StartPage"};
    expected.insert(expected.end(), c.writes.begin(), c.writes.end());
    expected.insert(expected.end(), {"EndPage", "EndDocument", "ClosePrinter"});
    EXPECT_EQ(transcript_, expected) << c.size;
    ASSERT_EQ(spooler_.documents.size(), 1u);
    EXPECT_EQ(spooler_.documents[0], Bytes(c.size)) << c.size;
    // One buffer of 64 KiB: every read asks for a whole block, and the last one finds the end.
    EXPECT_EQ(file.readSizes, std::vector<std::size_t>(c.writes.size() + 1, kPrintBlockSize));
    EXPECT_EQ(spooler_.titles.back(), "Report   ");
  }
}

TEST_F(PrintRawTest, EachCallReadsTheFileFromItsStart) {
  FakeHeldFile file(Bytes(70000));
  EXPECT_EQ(Print(&file), RawPrintResult::kPrinted);
  EXPECT_EQ(Print(&file), RawPrintResult::kPrinted);
  EXPECT_EQ(file.rewinds, 2u);
  ASSERT_EQ(spooler_.documents.size(), 2u);
  EXPECT_EQ(spooler_.documents[0], Bytes(70000));
  EXPECT_EQ(spooler_.documents[1], Bytes(70000));
}

TEST_F(PrintRawTest, NamesAndPrintersArePassedAsTheyAre) {
  FakeHeldFile file("x");
  EXPECT_EQ(Print(&file, "", ""), RawPrintResult::kPrinted);
  EXPECT_EQ(transcript_.front(), "OpenPrinter()");
  EXPECT_EQ(spooler_.titles.back(), "");
}

struct FailureCase {
  const char* what;
  // Names of the spooler calls to refuse.
  std::set<std::string> refuse;
  // Makes the spooler refuse to end a document that got no data, which forces the fall back to
  // CancelDocument.
  bool refuseEmpty;
  // When false, the test passes a null file, which is how a data file that is not open reaches the
  // print.
  bool fileOpen;
  Transcript expected;
};

TEST_F(PrintRawTest, EachFailureClosesWhatWasOpenedThenLogsOneLine) {
  const FailureCase cases[] = {
      {"printer not opened",
       {"OpenPrinter"},
       false,
       true,
       {"OpenPrinter(cap)", "LOG Error: OpenPrinter()"}},
      {"document refused",
       {"StartDocument"},
       false,
       true,
       {"OpenPrinter(cap)", "StartDocument", "ClosePrinter", "LOG Error: StartDocPrinter()"}},
      {"page refused",
       {"StartPage"},
       false,
       true,
       {"OpenPrinter(cap)", "StartDocument", "StartPage", "EndDocument", "ClosePrinter",
        "LOG Error: StartPagePrinter()"}},
      {"page refused, document cannot be ended",
       {"StartPage"},
       true,
       true,
       {"OpenPrinter(cap)", "StartDocument", "StartPage", "EndDocument", "CancelDocument",
        "ClosePrinter", "LOG Error: StartPagePrinter()"}},
      {"data file not open",
       {},
       false,
       false,
       {"OpenPrinter(cap)", "StartDocument", "StartPage", "EndDocument", "ClosePrinter",
        "LOG ERROR: RAW file not open."}},
      {"data file not open, empty document cancelled",
       {},
       true,
       false,
       {"OpenPrinter(cap)", "StartDocument", "StartPage", "EndDocument", "CancelDocument",
        "ClosePrinter", "LOG ERROR: RAW file not open."}},
  };
  for (const auto& c : cases) {
    transcript_.clear();
    spooler_.refuse = c.refuse;
    spooler_.refuseEmpty = c.refuseEmpty;
    FakeHeldFile file("data");
    EXPECT_EQ(Print(c.fileOpen ? &file : nullptr), RawPrintResult::kFailed) << c.what;
    EXPECT_EQ(transcript_, c.expected) << c.what;
    EXPECT_EQ(file.reads, 0u) << c.what;
  }
}

// Before the spooler has the whole document, a step it did not answer is unanswered, nothing of
// the document prints and the line is the step's own; a refusal is a failure. An end of the
// document left unanswered is a failure too: the document may print.
TEST_F(PrintRawTest, AStepTheSpoolerDidNotAnswerBeforeTheDocumentWasWholeIsUnanswered) {
  const struct {
    const char* refused;
    std::size_t failWrite;
    const char* line;
    bool beforeWhole;
  } steps[] = {
      {"OpenPrinter", 0, "Error: OpenPrinter()", true},
      {"StartDocument", 0, "Error: StartDocPrinter()", true},
      {"StartPage", 0, "Error: StartPagePrinter()", true},
      {"", 1, "Error: WritePrinter()", true},
      {"EndDocument", 0, "Error: EndDocPrinter()", false},
  };
  const SpoolerFailure kinds[] = {SpoolerFailure::kRefused, SpoolerFailure::kUnreachable,
                                  SpoolerFailure::kNoAnswer};
  for (const auto& step : steps) {
    for (const SpoolerFailure kind : kinds) {
      FakeSpooler spooler(transcript_);
      spooler.refuse = {step.refused};
      spooler.failWrite = step.failWrite;
      spooler.meets = kind;
      RecordingPrintListener listener;
      FakeHeldFile file("data");
      const RawPrintResult expected = kind != SpoolerFailure::kRefused && step.beforeWhole
                                          ? RawPrintResult::kUnanswered
                                          : RawPrintResult::kFailed;
      const std::string what =
          std::string(step.line) + ", met " + std::to_string(static_cast<int>(kind));
      EXPECT_EQ(SendRawDocument(spooler, "cap", "Report   ", &file, listener), expected) << what;
      EXPECT_EQ(listener.lines, std::vector<std::string>{step.line}) << what;
      EXPECT_EQ(std::count(spooler.documents.begin(), spooler.documents.end(), "data"), 0) << what;
    }
  }
}

TEST_F(PrintRawTest, AFailedWriteCancelsTheDocument) {
  spooler_.failWrite = 2;
  FakeHeldFile file(Bytes(3 * 65536));
  EXPECT_EQ(Print(&file), RawPrintResult::kFailed);
  EXPECT_EQ(transcript_, (Transcript{"OpenPrinter(cap)", "StartDocument", "StartPage",
                                     "Write(65536)", "Write(65536)", "CancelDocument",
                                     "ClosePrinter", "LOG Error: WritePrinter()"}));
  EXPECT_TRUE(spooler_.documents.empty());
  EXPECT_EQ(file.reads, 2u) << "nothing read after the failed write";
}

TEST_F(PrintRawTest, AFailedReadCancelsTheDocumentInsteadOfSendingPartOfIt) {
  FakeHeldFile file(Bytes(3 * 65536));
  file.failRead = 2;
  EXPECT_EQ(Print(&file), RawPrintResult::kFailed);
  EXPECT_EQ(transcript_,
            (Transcript{"OpenPrinter(cap)", "StartDocument", "StartPage", "Write(65536)",
                        "CancelDocument", "ClosePrinter", "LOG ERROR: RAW file read failed."}));
  EXPECT_TRUE(spooler_.documents.empty());
}

TEST_F(PrintRawTest, AFileThatCannotBeRewoundIsNotSent) {
  FakeHeldFile file(Bytes(10));
  file.failRewind = true;
  EXPECT_EQ(Print(&file), RawPrintResult::kFailed);
  EXPECT_EQ(transcript_,
            (Transcript{"OpenPrinter(cap)", "StartDocument", "StartPage", "CancelDocument",
                        "ClosePrinter", "LOG ERROR: RAW file read failed."}));
}

// A spooler that ends an empty document prints it as any other; one that will not (CUPS) has
// printed nothing, and says so: the document is cancelled and the copy is not taken for printed.
TEST_F(PrintRawTest, AnEmptyFileIsPrintedWhereTheSpoolerEndsItAndSaidNotPrintedWhereNot) {
  FakeHeldFile ended("");
  EXPECT_EQ(Print(&ended), RawPrintResult::kPrinted);
  EXPECT_EQ(transcript_, (Transcript{"OpenPrinter(cap)", "StartDocument", "StartPage", "EndPage",
                                     "EndDocument", "ClosePrinter"}));
  EXPECT_EQ(spooler_.documents, std::vector<std::string>{""});

  transcript_.clear();
  spooler_.refuseEmpty = true;
  FakeHeldFile refused("");
  EXPECT_EQ(Print(&refused), RawPrintResult::kEmpty);
  EXPECT_EQ(transcript_, (Transcript{"OpenPrinter(cap)", "StartDocument", "StartPage", "EndPage",
                                     "EndDocument", "CancelDocument", "ClosePrinter",
                                     "LOG ERROR: RAW file empty; the spooler takes no empty "
                                     "document."}));
  RecordingPrintListener listener;
  FakeHeldFile again("");
  EXPECT_EQ(SendRawDocument(spooler_, "cap", "Report   ", &again, listener),
            RawPrintResult::kEmpty);
  EXPECT_EQ(listener.lines, std::vector<std::string>{kRawFileEmptyRefused});
}

TEST_F(PrintRawTest, ADocumentTheSpoolerDoesNotAcceptIsAFailure) {
  spooler_.refuse = {"EndDocument"};
  FakeHeldFile file("data");
  EXPECT_EQ(Print(&file), RawPrintResult::kFailed);
  EXPECT_EQ(transcript_, (Transcript{"OpenPrinter(cap)", "StartDocument", "StartPage", "Write(4)",
                                     "EndPage", "EndDocument", "CancelDocument", "ClosePrinter",
                                     "LOG Error: EndDocPrinter()"}));
}

TEST_F(PrintRawTest, AWatchedPrintTellsEachBlockHandedOverAndAsksBeforeEachRead) {
  FakeHeldFile file(Bytes(65537));
  RecordingPrintListener watch;
  EXPECT_EQ(SendRawDocument(spooler_, "cap", "Report   ", &file, watch), RawPrintResult::kPrinted);
  EXPECT_EQ(watch.handed, (std::vector<std::size_t>{65536, 1}));
  EXPECT_EQ(watch.asked, file.reads);
  EXPECT_TRUE(watch.lines.empty());
}

TEST_F(PrintRawTest, AStopCancelsTheDocumentBetweenBlocksWithoutALine) {
  const struct {
    std::size_t stopAt;
    std::size_t size;
    std::vector<std::string> writes;
  } cases[] = {
      {1, 3 * 65536, {}},
      {3, 3 * 65536, {"Write(65536)", "Write(65536)"}},
      {2, 65536, {"Write(65536)"}},  // after the last block, before the document is ended
  };
  for (const auto& c : cases) {
    transcript_.clear();
    FakeHeldFile file(Bytes(c.size));
    RecordingPrintListener watch;
    watch.stopAt = c.stopAt;
    EXPECT_EQ(SendRawDocument(spooler_, "cap", "Report   ", &file, watch), RawPrintResult::kStopped)
        << c.stopAt;
    Transcript expected = {"OpenPrinter(cap)", "StartDocument", "StartPage"};
    expected.insert(expected.end(), c.writes.begin(), c.writes.end());
    expected.insert(expected.end(), {"CancelDocument", "ClosePrinter"});
    EXPECT_EQ(transcript_, expected) << c.stopAt;
    EXPECT_TRUE(watch.lines.empty()) << c.stopAt;
  }
  EXPECT_TRUE(spooler_.documents.empty());
}

TEST_F(PrintRawTest, AWatchedPrintGivesItsFailureLineToTheWatchInsteadOfTheLog) {
  spooler_.refuse = {"OpenPrinter"};
  RecordingPrintListener watch;
  EXPECT_EQ(SendRawDocument(spooler_, "cap", "Report   ", nullptr, watch), RawPrintResult::kFailed);
  EXPECT_EQ(watch.lines, std::vector<std::string>{"Error: OpenPrinter()"});
  EXPECT_EQ(transcript_, Transcript{"OpenPrinter(cap)"});
}

}  // namespace
}  // namespace quillaven
