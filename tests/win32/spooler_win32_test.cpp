// Raw printing through Wine's real print spooler into a private cupsd's capturing queue "cap",
// compared byte for byte; the spooler's answers about printers and documents; the printer list and
// the start-up report; and the bounds that hold when the scheduler behind the spooler stops
// answering (frozen with SIGSTOP).
#include <windows.h>
#include <winspool.h>
// The spooler interface's own names are no macros here.
#undef OpenPrinter
#undef EnumPrinters

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <random>

#include "envsetup/startup_diagnostics.h"
#include "jobs/job.h"
#include "jobs/print_raw.h"
#include "log_registry.h"
#include "logs/strings_log.h"
#include "platform/win32/ansi_text_converter.h"
#include "platform/win32/directories_win32.h"
#include "platform/win32/file_locks_win32.h"
#include "platform/win32/print_service_win32.h"
#include "platform/win32/printer_catalog_win32.h"
#include "platform/win32/process_environment_win32.h"
#include "platform/win32/spooler_status_win32.h"
#include "platform/win32/spooler_win32.h"
#include "recording_print_listener.h"
#include "test_folder.h"
#include "win32_test_support.h"

namespace quillaven {
namespace {

using namespace std::chrono_literals;
using testing::ReadBytes;
using testing::RecordingPrintListener;
using testing::TestFolder;
using testing::WaitUntil;
using testing::WriteBytes;

inline constexpr char kQueue[] = "cap";
inline constexpr unsigned kWesternEuropean = 1252;

std::string RandomBytes(std::size_t size) {
  static std::mt19937 random{15};
  std::string bytes(size, '\0');
  for (auto& byte : bytes) byte = static_cast<char>(random() & 0xFF);
  return bytes;
}

// The private scheduler of tests/win32/run_under_wine.sh, seen through Wine's drive Z:.
std::string CupsdFolder() {
  const char* unixPath = std::getenv("QUILLAVEN_CUPSD_DIR");
  if (unixPath == nullptr) return std::string();
  std::string path = std::string("Z:") + unixPath;
  std::replace(path.begin(), path.end(), '/', '\\');
  return path + "\\";
}

// The documents the queue has captured: <job-id>.data with the bytes, <job-id>.title beside it.
// The capturing backend puts the title in place last, so a document counts once its title is.
class Captures {
 public:
  explicit Captures(std::string folder) : folder_(std::move(folder)) {}
  std::vector<int> Ids() const {
    std::vector<int> ids;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder_ + "*.title").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return ids;
    do ids.push_back(std::atoi(found.cFileName));
    while (FindNextFileA(search, &found));
    FindClose(search);
    std::sort(ids.begin(), ids.end());
    return ids;
  }
  // Waits until count documents are captured in all.
  bool Reach(std::size_t count) const {
    return WaitUntil([&] { return Ids().size() >= count; });
  }
  std::string Data(int id) const { return ReadBytes(folder_ + std::to_string(id) + ".data"); }
  std::string Title(int id) const { return ReadBytes(folder_ + std::to_string(id) + ".title"); }

 private:
  std::string folder_;
};

class SpoolerTest : public testing::LogRegistryTest {
 protected:
  void SetUp() override {
    ASSERT_FALSE(CupsdFolder().empty())
        << "no private cupsd: run the Windows tests with tools/windows-tests.sh";
    SetLog(&log_);
  }
  std::string DataFile(const std::string& name, const std::string& bytes) {
    const std::string path = folder_ / name;
    WriteBytes(path, bytes);
    return path;
  }

  TestFolder folder_;
  Captures captures_{CupsdFolder() + "out\\" + kQueue + "\\"};
  Win32FileLocks locks_;
  StringList lines_;
  TStringsLog log_{{kLogChannel}, lines_};
};

TEST_F(SpoolerTest, RawBytesReachTheQueueUnchanged) {
  const std::size_t sizes[] = {1, 65536, 65537, 3 * 1024 * 1024 + 7};
  for (const std::size_t size : sizes) {
    const std::string bytes = RandomBytes(size);
    auto held = locks_.LockFile(DataFile("data.prn", bytes));
    ASSERT_TRUE(held);
    const std::size_t before = captures_.Ids().size();
    Win32Spooler spooler;
    RecordingPrintListener listener;
    ASSERT_EQ(SendRawDocument(spooler, kQueue, "Report   ", held.get(), listener),
              RawPrintResult::kPrinted)
        << size;
    ASSERT_TRUE(captures_.Reach(before + 1)) << "nothing captured of " << size << " bytes";
    const int id = captures_.Ids().back();
    EXPECT_TRUE(captures_.Data(id) == bytes) << size << " bytes arrived changed";
    EXPECT_EQ(captures_.Title(id), "Report   ");
  }
}

// A document cut short (Cancel, or the program ending while it is sent) prints nothing of what it
// received: Wine's spooler ignores the job's deletion and the abort, and would print it when its
// printer closed. A whole document sent afterwards to the same queue is captured first and alone.
TEST_F(SpoolerTest, ADocumentCutShortPrintsNothing) {
  const std::string marker = RandomBytes(1000);
  const struct {
    const char* what;
    bool cancelled;  // Cancel; otherwise the spooler object goes mid-document, as at the end
  } cases[] = {{"cancelled", true}, {"ended mid-document", false}};
  for (const auto& c : cases) {
    const std::size_t before = captures_.Ids().size();
    {
      Win32Spooler spooler;
      ASSERT_TRUE(spooler.OpenPrinter(kQueue));
      ASSERT_TRUE(spooler.StartDocument("Cut short   "));
      ASSERT_TRUE(spooler.StartPage());
      const std::string block = RandomBytes(64 * 1024);
      for (int i = 0; i < 16; ++i) ASSERT_TRUE(spooler.Write(block.data(), block.size()));
      if (c.cancelled) {
        spooler.CancelDocument();
        spooler.ClosePrinter();
      }
    }
    auto held = locks_.LockFile(DataFile("marker.prn", marker));
    Win32Spooler next;
    RecordingPrintListener listener;
    ASSERT_EQ(SendRawDocument(next, kQueue, "Marker   ", held.get(), listener),
              RawPrintResult::kPrinted)
        << c.what;
    ASSERT_TRUE(captures_.Reach(before + 1)) << c.what << ": the whole document not captured";
    const std::vector<int> ids = captures_.Ids();
    EXPECT_EQ(ids.size(), before + 1) << c.what << ": the cut-short document was printed too";
    EXPECT_EQ(captures_.Title(ids.back()), "Marker   ") << c.what;
  }
}

// A job from its ticket, through the core's Job over the Windows services: each copy a document
// of its own, named by the ticket's UTF-8 name converted to the ANSI code page.
TEST_F(SpoolerTest, AJobsCopiesArriveWholeUnderTheConvertedName) {
  const std::string bytes = RandomBytes(70000);
  const std::string data = DataFile("label.prn", bytes);
  WriteBytes(data + ".job", "file=" + data + "\r\nname=R\xC3\xA9sum\xC3\xA9\r\nprinter=cap\r\n");
  AnsiTextConverter text(kWesternEuropean);
  Win32Spooler spooler;
  Job job(data + ".job", JobServices{locks_, text});
  job.LockFiles();
  ASSERT_TRUE(job.DataFileHeld());
  const std::size_t before = captures_.Ids().size();
  RecordingPrintListener listener;
  ASSERT_EQ(job.PrintRaw(spooler, listener), RawPrintResult::kPrinted);
  ASSERT_EQ(job.PrintRaw(spooler, listener), RawPrintResult::kPrinted);
  ASSERT_TRUE(captures_.Reach(before + 2)) << "not both copies captured";
  for (const int id : {captures_.Ids().rbegin()[1], captures_.Ids().back()}) {
    EXPECT_TRUE(captures_.Data(id) == bytes) << "copy " << id << " arrived changed";
    EXPECT_EQ(captures_.Title(id), "R\xC3\xA9sum\xC3\xA9   ");  // CUPS keeps titles in UTF-8
  }
}

TEST_F(SpoolerTest, EachFailurePointLogsItsLineAndPrintsNothing) {
  auto held = locks_.LockFile(DataFile("f.prn", "bytes"));
  const struct {
    std::string printer;
    HeldFile* file;
    std::string line;
  } cases[] = {
      {"nosuch", held.get(), "Error: OpenPrinter()"},
      {"", held.get(), "Error: OpenPrinter()"},
      {kQueue, nullptr, "ERROR: RAW file not open."},
  };
  for (const auto& c : cases) {
    Win32Spooler spooler;
    RecordingPrintListener listener;
    EXPECT_EQ(SendRawDocument(spooler, c.printer, "Report   ", c.file, listener),
              RawPrintResult::kFailed)
        << c.line;
    EXPECT_EQ(listener.lines, std::vector<std::string>{c.line});
    EXPECT_EQ(spooler.LastFailure(), SpoolerFailure::kRefused) << "the spooler said no: " << c.line;
  }
}

TEST_F(SpoolerTest, TheSpoolerAnswersForPrintersAndForTheDocumentsItWasHanded) {
  Win32PrintService service;
  const auto status = service.NewStatus();
  const PrinterStatus cap = status->QueryPrinter(kQueue);
  EXPECT_EQ(cap.presence, PrinterStatus::Presence::kPresent);
  EXPECT_TRUE(cap.acceptingJobs);
  EXPECT_EQ(status->QueryPrinter("nosuch").presence, PrinterStatus::Presence::kMissing);
  EXPECT_EQ(status->QueryPrinter("").presence, PrinterStatus::Presence::kMissing);

  auto held = locks_.LockFile(DataFile("s.prn", "status"));
  const auto spooler = service.NewSpooler();
  RecordingPrintListener listener;
  ASSERT_EQ(SendRawDocument(*spooler, kQueue, "Status   ", held.get(), listener),
            RawPrintResult::kPrinted);
  const int id = spooler->DocumentId();
  EXPECT_NE(id, 0);
  // Wine hands each document on to CUPS as it ends, so its own queue no longer holds it: like
  // Windows, which keeps no printed documents, a document that has left the queue was printed.
  const SpoolJobState state = status->QueryJob(id);
  EXPECT_TRUE(state == SpoolJobState::kCompleted || state == SpoolJobState::kPrinting ||
              state == SpoolJobState::kWaiting)
      << static_cast<int>(state);
  EXPECT_EQ(status->QueryJob(id + 1000), SpoolJobState::kGone) << "a document never handed over";
}

// A start after the program ended asks about the documents of the run before, which its spoolers
// never handed over: one ended whole that has left the queue printed; one cut short as it was sent
// left it unprinted, so one that was not ended whole is of unknown fate, as is one whose printer
// has gone. Wine numbers documents per process: a number this run has used is another document.
TEST_F(SpoolerTest, TheDocumentsOfAnEarlierRunAreAskedForOnTheirPrinter) {
  int earlier = 0;
  {
    Win32PrintService service;
    auto held = locks_.LockFile(DataFile("e.prn", "earlier"));
    const auto spooler = service.NewSpooler();
    RecordingPrintListener listener;
    ASSERT_EQ(SendRawDocument(*spooler, kQueue, "Earlier   ", held.get(), listener),
              RawPrintResult::kPrinted);
    earlier = spooler->DocumentId();
  }
  Win32PrintService service;
  const auto status = service.NewStatus();
  const SpoolJobState whole = status->QueryEarlierJob({earlier, kQueue, true});
  EXPECT_TRUE(whole == SpoolJobState::kCompleted || whole == SpoolJobState::kPrinting ||
              whole == SpoolJobState::kWaiting)
      << static_cast<int>(whole);
  EXPECT_EQ(status->QueryEarlierJob({earlier + 1000, kQueue, false}), SpoolJobState::kGone);
  EXPECT_EQ(status->QueryEarlierJob({earlier, "nosuch", true}), SpoolJobState::kGone);
  EXPECT_EQ(status->QueryEarlierJob({earlier, "", true}), SpoolJobState::kGone);

  const auto spooler = service.NewSpooler();
  ASSERT_TRUE(spooler->OpenPrinter(kQueue));
  ASSERT_TRUE(spooler->StartDocument("Now   "));
  const int now = spooler->StartedId();
  EXPECT_EQ(status->QueryEarlierJob({now, kQueue, true}), SpoolJobState::kGone)
      << "this run's own document";
  spooler->CancelDocument();
  spooler->ClosePrinter();
}

// StartDocPrinterA gives the document its job number before any byte is written, so it can be
// kept before the document is sent; it is the number the document is handed over under, and the
// spooler answers for it.
TEST_F(SpoolerTest, ADocumentsNumberIsKnownOnceStartedAndItIsTheNumberAskedAbout) {
  Win32PrintService service;
  const auto spooler = service.NewSpooler();
  EXPECT_EQ(spooler->StartedId(), 0) << "no document started";
  ASSERT_TRUE(spooler->OpenPrinter(kQueue));
  ASSERT_TRUE(spooler->StartDocument("Numbered   "));
  const int started = spooler->StartedId();
  EXPECT_NE(started, 0);
  ASSERT_TRUE(spooler->StartPage());
  ASSERT_TRUE(spooler->Write("numbered", 8));
  spooler->EndPage();
  ASSERT_TRUE(spooler->EndDocument());
  EXPECT_EQ(spooler->DocumentId(), started);
  EXPECT_EQ(spooler->StartedId(), 0) << "handed over, no document is started";
  spooler->ClosePrinter();
  const SpoolJobState state = service.NewStatus()->QueryJob(started);
  EXPECT_TRUE(state == SpoolJobState::kCompleted || state == SpoolJobState::kPrinting ||
              state == SpoolJobState::kWaiting)
      << static_cast<int>(state);
}

TEST(SpoolerStatusBitsTest, DocumentAndPrinterStatusBitsMapToTheirStates) {
  const struct {
    unsigned long bits;
    SpoolJobState state;
  } jobs[] = {
      {0, SpoolJobState::kWaiting},
      {JOB_STATUS_SPOOLING, SpoolJobState::kWaiting},
      {JOB_STATUS_PRINTING, SpoolJobState::kPrinting},
      {JOB_STATUS_PRINTING | JOB_STATUS_PAPEROUT, SpoolJobState::kWaiting},
      {JOB_STATUS_ERROR | JOB_STATUS_PRINTING, SpoolJobState::kWaiting},
      {JOB_STATUS_PRINTED, SpoolJobState::kCompleted},
      {JOB_STATUS_COMPLETE | JOB_STATUS_DELETING, SpoolJobState::kCompleted},
      {JOB_STATUS_DELETING | JOB_STATUS_PRINTING, SpoolJobState::kCancelled},
      {JOB_STATUS_DELETED, SpoolJobState::kCancelled},
  };
  for (const auto& c : jobs) EXPECT_EQ(JobStateOf(c.bits), c.state) << std::hex << c.bits;

  const struct {
    unsigned long bits;
    PrinterStatus::State state;
    bool accepting;
  } printers[] = {
      {0, PrinterStatus::State::kIdle, true},
      {PRINTER_STATUS_PRINTING, PrinterStatus::State::kPrinting, true},
      {PRINTER_STATUS_PAUSED, PrinterStatus::State::kStopped, true},
      {PRINTER_STATUS_OFFLINE | PRINTER_STATUS_PRINTING, PrinterStatus::State::kStopped, true},
      {PRINTER_STATUS_PENDING_DELETION, PrinterStatus::State::kIdle, false},
  };
  for (const auto& c : printers) {
    const PrinterStatus status = PrinterStatusOf(c.bits);
    EXPECT_EQ(status.presence, PrinterStatus::Presence::kPresent);
    EXPECT_EQ(status.state, c.state) << std::hex << c.bits;
    EXPECT_EQ(status.acceptingJobs, c.accepting) << std::hex << c.bits;
  }
}

// The start-up report over the real process, folders and spooler: the queue is listed.
TEST_F(SpoolerTest, TheStartUpReportListsTheSpoolersPrinters) {
  ProgramPaths paths = DerivePaths(folder_.Path() + "quillaven.exe");
  paths.JobsDir = folder_ / "jobs\\";
  paths.TempDir = folder_ / "temp\\";
  CreateDirectoryA(paths.JobsDir.c_str(), nullptr);
  ASSERT_TRUE(SetEnvironmentVariableA("QUILLAVENJOBS", "C:\\Spool\\jobs\\"));
  Win32ProcessEnvironment environment;
  Win32Directories directories;
  Win32PrinterCatalog printers;
  StartupDiagnostics diagnostics(paths, environment, directories, printers);
  StringList found;
  diagnostics.LogEnvironment();
  diagnostics.CheckDirectories();
  diagnostics.FindPrinters(found);
  SetEnvironmentVariableA("QUILLAVENJOBS", nullptr);

  ASSERT_EQ(lines_.Count(), 12u);
  EXPECT_EQ(lines_[3], "QUILLAVENJOBS = C:\\Spool\\jobs\\");
  EXPECT_EQ(lines_[8], "DirectoryExists: " + paths.JobsDir);
  EXPECT_EQ(lines_[9], "CreateDir(" + paths.TempDir + ")");
  EXPECT_EQ(lines_[10], "Found Printers:");
  EXPECT_EQ(lines_[11], "\t* cap");
  ASSERT_EQ(found.Count(), 1u);
  EXPECT_EQ(found[0], "cap");
  EXPECT_TRUE(directories.DirectoryExists(paths.TempDir));
}

// The scheduler behind Wine's spooler stopped with SIGSTOP while an object lives, and let go
// again after. Wine runs the Unix kill itself but cannot wait for it: the scheduler's state in
// /proc, read through drive Z:, tells when the signal has arrived.
class FrozenScheduler {
 public:
  FrozenScheduler() { trouble_ = Signal("STOP", true); }
  ~FrozenScheduler() { Signal("CONT", false); }
  // Empty once the scheduler is stopped; otherwise what went wrong.
  const std::string& Trouble() const { return trouble_; }

 private:
  static std::string Pid() {
    const char* pid = std::getenv("QUILLAVEN_CUPSD_PID");
    return pid != nullptr ? pid : std::string();
  }
  // The state letter of /proc/<pid>/stat: "T" while stopped.
  static std::string State() {
    const std::string stat = ReadBytes("Z:\\proc\\" + Pid() + "\\stat");
    const auto end = stat.rfind(") ");
    return end == std::string::npos ? std::string() : stat.substr(end + 2, 1);
  }
  static std::string Signal(const std::string& signal, bool stopped) {
    if (Pid().empty()) return "no QUILLAVEN_CUPSD_PID";
    testing::ChildProcess kill = testing::ChildProcess::Unix("/bin/kill -" + signal + " " + Pid());
    if (!kill.Started()) return "/bin/kill did not start: error " + std::to_string(GetLastError());
    if (!WaitUntil([&] { return (State() == "T") == stopped; }))
      return "cupsd " + Pid() + " still in state \"" + State() + "\" after SIG" + signal;
    return std::string();
  }
  std::string trouble_;
};

// Short bounds, so the tests wait little; the calls they bound hang for a minute or more.
inline constexpr SpoolerBounds kShortBounds{500ms, 1000ms};

class FrozenSpoolerTest : public SpoolerTest {
 protected:
  // Runs what and says how long it took.
  template <typename What>
  static std::chrono::milliseconds Timed(What what) {
    const auto start = std::chrono::steady_clock::now();
    what();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start);
  }
};

TEST_F(FrozenSpoolerTest, APrintFailsAtItsBoundAndTheSpoolerObjectStillGoes) {
  auto held = locks_.LockFile(DataFile("frozen.prn", "frozen"));
  FrozenScheduler frozen;
  ASSERT_EQ(frozen.Trouble(), "");
  RawPrintResult printed = RawPrintResult::kPrinted;
  SpoolerFailure met = SpoolerFailure::kRefused;
  RecordingPrintListener listener;
  const auto took = Timed([&] {
    Win32Spooler spooler(kShortBounds);
    printed = SendRawDocument(spooler, kQueue, "Frozen   ", held.get(), listener);
    met = spooler.LastFailure();
  });
  // Nothing of the document reached the spooler: the print may be sent again once it answers.
  EXPECT_EQ(printed, RawPrintResult::kUnanswered);
  EXPECT_EQ(met, SpoolerFailure::kNoAnswer);
  EXPECT_EQ(listener.lines, std::vector<std::string>{"Error: OpenPrinter()"});
  EXPECT_LT(took, testing::kTestWait) << "the print waited for the spooler";
}

// A document whose ending hangs in the spooler counts as not printed.
TEST_F(FrozenSpoolerTest, ADocumentWhoseEndHangsFailsAtItsBound) {
  auto held = locks_.LockFile(DataFile("end.prn", "end"));
  Win32Spooler spooler(kShortBounds);
  ASSERT_TRUE(spooler.OpenPrinter(kQueue));
  FrozenScheduler frozen;
  ASSERT_EQ(frozen.Trouble(), "");
  ASSERT_TRUE(spooler.StartDocument("End   "));
  ASSERT_TRUE(spooler.StartPage());
  ASSERT_TRUE(spooler.Write("end", 3));
  spooler.EndPage();
  bool ended = true;
  const auto took = Timed([&] { ended = spooler.EndDocument(); });
  EXPECT_FALSE(ended);
  EXPECT_EQ(spooler.LastFailure(), SpoolerFailure::kNoAnswer);
  EXPECT_LT(took, testing::kTestWait) << "the end of the document waited for the spooler";
  // Behind the hung call, the spooler takes no more calls until it answers.
  EXPECT_FALSE(spooler.StartDocument("Next   "));
  spooler.CancelDocument();
  spooler.ClosePrinter();
}

// Each test runs in a process of its own: Wine's spooler asks the scheduler about a printer the
// first time the process opens it, so that is the call that hangs.
TEST_F(FrozenSpoolerTest, APrintersStateIsUnreachableAtTheQuestionsBound) {
  FrozenScheduler frozen;
  ASSERT_EQ(frozen.Trouble(), "");
  Win32PrintService service(kShortBounds);
  const auto status = service.NewStatus();
  PrinterStatus printer;
  const auto took = Timed([&] { printer = status->QueryPrinter(kQueue); });
  EXPECT_EQ(printer.presence, PrinterStatus::Presence::kUnreachable);
  EXPECT_LT(took, testing::kTestWait) << "the question waited for the spooler";
}

TEST_F(FrozenSpoolerTest, TheStartUpReportListsWhatAnswersInTime) {
  FrozenScheduler frozen;
  ASSERT_EQ(frozen.Trouble(), "");
  Win32PrinterCatalog catalog(kShortBounds);
  const ProgramPaths paths = DerivePaths(folder_.Path() + "quillaven.exe");
  Win32ProcessEnvironment environment;
  Win32Directories directories;
  StartupDiagnostics diagnostics(paths, environment, directories, catalog);
  StringList found;
  const auto took = Timed([&] { diagnostics.FindPrinters(found); });
  EXPECT_EQ(found.Count(), 0u);
  EXPECT_LT(took, testing::kTestWait) << "the report waited for the spooler";
  ASSERT_EQ(lines_.Count(), 1u);
  EXPECT_TRUE(lines_[0] == "Found Printers:" || lines_[0] == "EnumPrinters failed: 1460\n")
      << lines_[0];
}

}  // namespace
}  // namespace quillaven
