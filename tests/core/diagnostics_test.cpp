// The start-up report: the eight environment messages, the folder checks on a real file system
// and the printer list over a fake catalog.
#include "envsetup/startup_diagnostics.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "interfaces/directories.h"
#include "log_registry.h"
#include "logs/strings_log.h"
#include "test_folder.h"

namespace quillaven {
namespace {

using testing::TestFolder;
using testing::WriteBytes;
using Lines = std::vector<std::string>;

// Runs StartupDiagnostics against fakes for the variables and printers and, in the folder tests,
// against real folders made inside a TestFolder. What it logs passes through log_ into logged_,
// and Logged() copies that out, so a test can compare a whole report and notice extra lines as
// well as missing ones. The fakes are plain data, which a test fills before it calls a report
// method.
class FakeEnvironment : public ProcessEnvironment {
 public:
  std::vector<std::string> Variables() const override { return variables; }
  std::vector<std::string> variables;
};

// Printers by name with the name each reports, or none when it does not answer; a failure code
// other than 0 refuses the list.
class FakeCatalog : public PrinterCatalog {
 public:
  bool EnumPrinters(std::vector<std::string>& names, int& errorCode) override {
    // Cleared before the failure check, so a refused enumeration hands back no names even when
    // printers is filled.
    names.clear();
    if (failure != 0) {
      errorCode = failure;
      return false;
    }
    for (const auto& [name, reported] : printers) names.push_back(name);
    return true;
  }
  // The first entry with that name decides. A name that is not listed gives the same nullopt as a
  // listed printer that does not answer.
  std::optional<std::string> QueryPrinter(const std::string& name) override {
    for (const auto& [listed, reported] : printers)
      if (listed == name) return reported;
    return std::nullopt;
  }

  // Each pair holds the name to ask for and the name reported back. A vector keeps the order of
  // the entries, which the tests of listing order depend on.
  std::vector<std::pair<std::string, std::optional<std::string>>> printers;
  int failure = 0;
};

// Nothing exists and nothing can be created.
class NoDirectories : public Directories {
 public:
  bool DirectoryExists(const std::string&) override { return false; }
  bool CreateDir(const std::string&) override { return false; }
};

class DiagnosticsTest : public testing::LogRegistryTest {
 protected:
  void SetUp() override { SetLog(&log_); }
  Lines Logged() const {
    Lines lines;
    for (std::size_t i = 0; i < logged_.Count(); ++i) lines.push_back(logged_[i]);
    return lines;
  }
  // Builds a new object on each call from the fixture's current fakes. The default path serves
  // tests that never check folders; the others pass a program path inside their own TestFolder,
  // and jobs/ and temp/ are then expected beside it.
  StartupDiagnostics Diagnostics(const std::string& exePath = "/srv/spool/quillaven") {
    return StartupDiagnostics(DerivePaths(exePath), environment_, directories_, catalog_);
  }

  // Declared before log_, which writes into it: members are built in this order and destroyed in
  // reverse, so the list outlives the log.
  StringList logged_;
  TStringsLog log_{{10}, logged_};
  FakeEnvironment environment_;
  FileSystemDirectories directories_;
  FakeCatalog catalog_;
};

TEST_F(DiagnosticsTest, UnsetVariablesStillGiveFiveLinesBetweenTheHeadingAndAnEmptyMessage) {
  environment_.variables = {"PATH=/bin", "HOME=/root"};
  Diagnostics().LogEnvironment();
  EXPECT_EQ(Logged(), (Lines{"", "Environment variables:", "QUILLAVEN     = ", "QUILLAVENJOBS = ",
                             "KVL_DATA_PATH = ", "AMBREL        = ", "AMBREL_TEMP   = ", ""}));
  // Entries 2 to 6 are the five variables. Each label is padded to 14 characters and followed by
  // "= ", so a line without a value is 14 + 2 = 16 long and keeps its trailing blank.
  for (std::size_t i = 2; i < 7; ++i) EXPECT_EQ(Logged()[i].size(), 16u);
}

// The variables are given in another order than the report's, so the expected lines also show that
// the report follows its own fixed order. Blanks, quotes, "$" and further "=" signs in a value
// stay untouched.
TEST_F(DiagnosticsTest, InheritedValuesStandBehindTheirLabelsAsTheyAre) {
  environment_.variables = {"AMBREL_TEMP=/t/temp/", "QUILLAVEN=/a b/$x/q=1",
                            "AMBREL=", "QUILLAVENJOBS=C:\\jobs\\", "KVL_DATA_PATH=/x\"ml\"/"};
  Diagnostics().LogEnvironment();
  EXPECT_EQ(Logged(), (Lines{"", "Environment variables:", "QUILLAVEN     = /a b/$x/q=1",
                             "QUILLAVENJOBS = C:\\jobs\\", "KVL_DATA_PATH = /x\"ml\"/",
                             "AMBREL        = ", "AMBREL_TEMP   = /t/temp/", ""}));
}

// Longer and shorter names must not match, and an entry without "=" is passed over. The value
// starts after the first "=", so "QUILLAVEN==a=b" gives "=a=b".
TEST(InheritedValueTest, ExactSpellingWinsThenTheFirstMatchWithoutRegardToCase) {
  struct Case {
    std::vector<std::string> variables;
    std::string expected;
  } cases[] = {
      {{"quillaven=lower", "QUILLAVEN=exact"}, "exact"},
      {{"Quillaven=mixed", "quillaven=lower"}, "mixed"},
      {{"QUILLAVENX=longer", "QUILLAVE=shorter"}, ""},
      {{"QUILLAVEN", "QUILLAVEN=second"}, "second"},
      {{"QUILLAVEN==a=b"}, "=a=b"},
      {{}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(InheritedValue(c.variables, "QUILLAVEN"), c.expected);
}

TEST_F(DiagnosticsTest, PresentFoldersAreReportedAndLeftAlone) {
  TestFolder folder;
  std::filesystem::create_directory(folder / "jobs");
  std::filesystem::create_directory(folder / "temp");
  WriteBytes(folder / "jobs/a.job", "kept");
  Diagnostics(folder / "quillaven").CheckDirectories();
  EXPECT_EQ(Logged(), (Lines{"DirectoryExists: " + folder / "jobs/",
                             "DirectoryExists: " + folder / "temp/"}));
  // The file's content shows that an existing folder was not emptied or made anew.
  EXPECT_EQ(testing::ReadBytes(folder / "jobs/a.job"), "kept");
}

TEST_F(DiagnosticsTest, MissingFoldersAreCreatedAndReported) {
  TestFolder folder;
  Diagnostics(folder / "quillaven").CheckDirectories();
  EXPECT_EQ(Logged(),
            (Lines{"CreateDir(" + folder / "jobs/" + ")", "CreateDir(" + folder / "temp/" + ")"}));
  EXPECT_TRUE(std::filesystem::is_directory(folder / "jobs"));
  EXPECT_TRUE(std::filesystem::is_directory(folder / "temp"));
  EXPECT_FALSE(std::filesystem::exists(folder / "xml"));
}

// The same message whether or not creating worked: a file in the way, a missing parent.
TEST_F(DiagnosticsTest, AFolderThatCannotBeCreatedIsReportedAsCreatedAndNothingElse) {
  TestFolder folder;
  std::filesystem::create_directory(folder / "jobs");
  WriteBytes(folder / "temp", "in the way");
  Diagnostics(folder / "quillaven").CheckDirectories();
  EXPECT_EQ(Logged(),
            (Lines{"DirectoryExists: " + folder / "jobs/", "CreateDir(" + folder / "temp/" + ")"}));
  EXPECT_EQ(testing::ReadBytes(folder / "temp"), "in the way");

  // Logged() returns everything since the last Clear, so the first run's lines must go before the
  // second is compared.
  logged_.Clear();
  Diagnostics(folder / "gone/quillaven").CheckDirectories();
  EXPECT_EQ(Logged(), (Lines{"CreateDir(" + folder / "gone/jobs/" + ")",
                             "CreateDir(" + folder / "gone/temp/" + ")"}));
  // Neither attempt may create the missing parent on the way to jobs/ or temp/.
  EXPECT_FALSE(std::filesystem::exists(folder / "gone"));
}

TEST_F(DiagnosticsTest, ALinkToAFolderCountsAsTheFolder) {
  TestFolder folder;
  std::filesystem::create_directory(folder / "elsewhere");
  std::filesystem::create_directory_symlink(folder / "elsewhere", folder / "jobs");
  std::filesystem::create_directory(folder / "temp");
  Diagnostics(folder / "quillaven").CheckDirectories();
  EXPECT_EQ(Logged()[0], "DirectoryExists: " + folder / "jobs/");
}

// The last case tells the two names apart: "asked" is enumerated, but the list and the log must
// show "answered", the name the printer itself reports.
TEST_F(DiagnosticsTest, PrintersThatAnswerAreListedAndLoggedInOrderOthersLeftOutSilently) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::optional<std::string>>> printers;
    Lines listed;
  } cases[] = {
      {"none", {}, {}},
      {"two and one refused",
       {{"cap-a", "cap-a"}, {"refused", std::nullopt}, {"cap b", "cap b"}},
       {"cap-a", "cap b"}},
      {"only refused", {{"refused", std::nullopt}}, {}},
      {"the answered name is listed", {{"asked", "answered"}}, {"answered"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    logged_.Clear();
    catalog_.printers = c.printers;
    StringList list;
    // A leftover entry shows that FindPrinters replaces what the list held and does not append to
    // it.
    list.Add("from before");
    Diagnostics().FindPrinters(list);
    // The heading is expected in every case, even when no printer answers.
    Lines expectedLog = {"Found Printers:"};
    Lines listed;
    for (const auto& name : c.listed) expectedLog.push_back("\t* " + name);
    for (std::size_t i = 0; i < list.Count(); ++i) listed.push_back(list[i]);
    EXPECT_EQ(Logged(), expectedLog);
    EXPECT_EQ(listed, c.listed);
  }
}

// No "Found Printers:" heading may appear here, and the message carries its own line break at the
// end. The old entry must go from the list although nothing replaces it.
TEST_F(DiagnosticsTest, AFailedEnumerationLogsTheCodeAloneAndLeavesTheListEmpty) {
  catalog_.failure = 1282;
  catalog_.printers = {{"cap-a", "cap-a"}};
  StringList list;
  list.Add("from before");
  Diagnostics().FindPrinters(list);
  EXPECT_EQ(Logged(), (Lines{"EnumPrinters failed: 1282\n"}));
  EXPECT_EQ(list.Count(), 0u);
}

// The window runs the three one after the other; their messages keep that order.
TEST_F(DiagnosticsTest, TheThreeReportsStandInTheWindowsOrder) {
  TestFolder folder;
  NoDirectories none;
  catalog_.printers = {{"cap-a", "cap-a"}};
  StartupDiagnostics diagnostics(DerivePaths(folder / "q"), environment_, none, catalog_);
  StringList printers;
  diagnostics.LogEnvironment();
  diagnostics.CheckDirectories();
  diagnostics.FindPrinters(printers);
  const Lines logged = Logged();
  // Eight environment messages, two folder lines, then the heading and one printer: 8 + 2 + 2 =
  // 12. The folder lines therefore start at index 8 and the printers at index 10.
  ASSERT_EQ(logged.size(), 12u);
  EXPECT_EQ(logged[1], "Environment variables:");
  EXPECT_EQ(logged[8], "CreateDir(" + folder / "jobs/" + ")");
  EXPECT_EQ(logged[10], "Found Printers:");
  EXPECT_EQ(logged[11], "\t* cap-a");
}

}  // namespace
}  // namespace quillaven
