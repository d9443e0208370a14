// The environment.d and profile.d store against temporary folders: the files' bytes, the lines
// it leaves alone, the scopes it cannot change, and values read back through the shell.
#include "platform/posix/environment_store_posix.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <optional>

#include "envsetup/env_installer.h"
#include "fake_environment.h"
#include "interfaces/exception.h"
#include "platform/posix/environment_file.h"
#include "scoped_variable.h"
#include "test_folder.h"

namespace quillaven {
namespace {

using testing::FakeEnvironmentNotifier;
using testing::ReadBytes;
using testing::ScopedVariable;
using testing::TestFolder;
using testing::WriteBytes;

const ProgramPaths kPaths = DerivePaths("/srv/spool/quillaven");
// The order is the order of writing, since files are compared as a whole. The jobs, xml, ambrel
// and temp folders lie beside the program folder, and jobs, xml and temp carry a final slash.
const std::string kUserLines =
    "QUILLAVEN=\"/srv/spool/quillaven\"\nQUILLAVENJOBS=\"/srv/spool/jobs/\"\n"
    "KVL_DATA_PATH=\"/srv/spool/xml/\"\nAMBREL=\"/srv/spool/ambrel\"\n"
    "AMBREL_TEMP=\"/srv/spool/temp/\"\n";
// The same values in the same order, as a shell script with export and single quotes.
const std::string kShellLines =
    "export QUILLAVEN='/srv/spool/quillaven'\nexport QUILLAVENJOBS='/srv/spool/jobs/'\n"
    "export KVL_DATA_PATH='/srv/spool/xml/'\nexport AMBREL='/srv/spool/ambrel'\n"
    "export AMBREL_TEMP='/srv/spool/temp/'\n";

mode_t Mode(const std::string& path) {
  // The mask drops the file type bits. A path that cannot be examined gives 0, which matches none
  // of the modes expected below.
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  // A directory iterator promises no order, so the names are sorted before they are compared with
  // a list.
  std::sort(names.begin(), names.end());
  return names;
}

class EnvironmentStoreTest : public ::testing::Test {
 protected:
  std::string UserFile() const { return folder_ / "config/environment.d/61-quillaven.conf"; }
  std::string AllUsersFile() const { return folder_ / "root/etc/environment.d/60-quillaven.conf"; }
  std::string ProfileFile() const { return folder_ / "root/etc/profile.d/quillaven.sh"; }

  // Declared first because the members below build their paths from it. The folders config, home
  // and root do not exist yet; tests rely on that to see what gets created.
  TestFolder folder_;
  ScopedVariable home_{"HOME", folder_ / "home"};
  ScopedVariable config_{"XDG_CONFIG_HOME", folder_ / "config"};
  // Takes the place of the root folder, so the files for all users land under root/etc and need no
  // special rights.
  PosixEnvironmentStore store_{folder_ / "root/"};
  std::vector<std::string> journal_;
  FakeEnvironmentNotifier notifier_{journal_};
  EnvironmentInstaller installer_{store_, notifier_};
};

// In environment.d syntax the value stands in double quotes, with a backslash before each
// backslash and double quote and every dollar sign doubled, so $$ becomes $$$$. In shell syntax
// single quotes keep everything literal except a single quote itself: it's is written as
// 'it'\''s', which closes the quotes, adds an escaped quote and opens them again.
TEST(EnvironmentFileTest, AssignmentLinesQuoteSoNothingIsExpanded) {
  struct Case {
    std::string value, environmentD, shell;
  } cases[] = {
      {"/opt/q", "N=\"/opt/q\"\n", "export N='/opt/q'\n"},
      {"", "N=\"\"\n", "export N=''\n"},
      {"/a b/$HOME/${X}/$$", "N=\"/a b/$$HOME/$${X}/$$$$\"\n", "export N='/a b/$HOME/${X}/$$'\n"},
      {"C:\\dir\\", "N=\"C:\\\\dir\\\\\"\n", "export N='C:\\dir\\'\n"},
      {"say \"hi\"", "N=\"say \\\"hi\\\"\"\n", "export N='say \"hi\"'\n"},
      {"it's", "N=\"it's\"\n", "export N='it'\\''s'\n"},
      {"#%PATH%`x`; ü", "N=\"#%PATH%`x`; ü\"\n", "export N='#%PATH%`x`; ü'\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EnvironmentFile::AssignmentLine(AssignmentSyntax::kEnvironmentD, "N", c.value),
              c.environmentD);
    EXPECT_EQ(EnvironmentFile::AssignmentLine(AssignmentSyntax::kShell, "N", c.value), c.shell);
  }
}

// An empty result means that the line is no assignment. Blanks may stand before the name and
// around the equals sign, and export counts as a keyword just when a blank follows it, so
// exportAMBREL is a name of its own. Names come back with their letter case and full length, which
// lets a caller tell QUILLAVENX and quillaven from QUILLAVEN.
TEST(EnvironmentFileTest, AssignedNameRecognisesBothSyntaxesAndNothingElse) {
  struct Case {
    std::string line, name;
  } cases[] = {
      {"QUILLAVEN=x\n", "QUILLAVEN"},
      {"  AMBREL = \"x\"\r\n", "AMBREL"},
      {"export AMBREL_TEMP='x'", "AMBREL_TEMP"},
      {"\texport\t KVL_DATA_PATH=", "KVL_DATA_PATH"},
      {"quillaven=lower\n", "quillaven"},
      {"QUILLAVENX=1\n", "QUILLAVENX"},
      {"exportAMBREL=1", "exportAMBREL"},
      {"# QUILLAVEN=x\n", ""},
      {"QUILLAVEN\n", ""},
      {"A B=1\n", ""},
      {"=x\n", ""},
      {"1AMBREL=x\n", ""},
      {"\n", ""},
      {"export\n", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(EnvironmentFile::AssignedName(c.line), c.name) << c.line;
}

// The explicit length in the NUL case matters, because a plain literal would end before that byte.
// C2 85 is the control character U+0085, but it is well-formed and may be stored; the refused
// control characters here are single bytes below 0x20 and DEL.
TEST(EnvironmentFileTest, OnlyWellFormedUtf8WithoutControlCharactersCanBeStored) {
  struct Case {
    std::string value;
    bool storable;
  } cases[] = {
      {"/a b/$x/\"q\"/#/%/\\", true},
      {"", true},
      {"ü€😀", true},
      {"\xc2\x85 next line", true},
      {"a\nb", false},
      {"a\rb", false},
      {"tab\there", false},
      {std::string("nul\0", 4), false},
      {"del\x7f", false},
      {"esc\x1b", false},
      {"\xff", false},
      {"\xc0\xaf overlong", false},
      {"\xed\xa0\x80 surrogate", false},
      {"\xf4\x90\x80\x80 above U+10FFFF", false},
      {"cut \xe2\x82", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsStorableValue(c.value), c.storable) << c.value;
}

TEST_F(EnvironmentStoreTest, InstallForTheCurrentUserWritesItsFileInPrivateNewFolders) {
  installer_.SetEnvironment(kPaths, EnvironmentScope::CurrentUser);
  EXPECT_EQ(ReadBytes(UserFile()), kUserLines);
  EXPECT_EQ(Mode(UserFile()), 0644u);
  // New folders are private to the user although the file in them is readable by others.
  EXPECT_EQ(Mode(folder_ / "config"), 0700u);
  EXPECT_EQ(Mode(folder_ / "config/environment.d"), 0700u);
  EXPECT_EQ(Entries(folder_ / "config/environment.d"),
            (std::vector<std::string>{"61-quillaven.conf"}));
  // Installing for one user also clears the other scope, and that must not create the other
  // scope's folders.
  EXPECT_FALSE(std::filesystem::exists(folder_ / "root"));
}

TEST_F(EnvironmentStoreTest, TheUserFileFollowsXdgConfigHomeOrElseHomeConfig) {
  EXPECT_EQ(PosixEnvironmentStore::CurrentUserFile(), UserFile());
  // The XDG base directory rules call for absolute paths, so a relative value counts as not set
  // and the path falls back to .config under HOME.
  ScopedVariable relative("XDG_CONFIG_HOME", "relative/config");
  EXPECT_EQ(PosixEnvironmentStore::CurrentUserFile(),
            folder_ / "home/.config/environment.d/61-quillaven.conf");
  ScopedVariable unset("XDG_CONFIG_HOME", std::nullopt);
  EXPECT_EQ(PosixEnvironmentStore::CurrentUserFile(),
            folder_ / "home/.config/environment.d/61-quillaven.conf");
}

TEST_F(EnvironmentStoreTest, InstallForAllUsersWritesBothFilesAndUninstallRemovesThem) {
  installer_.SetEnvironment(kPaths, EnvironmentScope::AllUsers);
  EXPECT_EQ(ReadBytes(AllUsersFile()), kUserLines);
  EXPECT_EQ(ReadBytes(ProfileFile()), kShellLines);
  EXPECT_EQ(Mode(folder_ / "root/etc/environment.d"), 0755u);
  EXPECT_EQ(Mode(folder_ / "root/etc/profile.d"), 0755u);
  EXPECT_FALSE(std::filesystem::exists(UserFile()));

  installer_.UninstallEnvironment();
  // With none but its own lines in them, the files are deleted and not left empty. The folders
  // stay, otherwise listing them would throw.
  EXPECT_TRUE(Entries(folder_ / "root/etc/environment.d").empty());
  EXPECT_TRUE(Entries(folder_ / "root/etc/profile.d").empty());
}

TEST_F(EnvironmentStoreTest, InstallingTwiceOrForTheOtherScopeLeavesOneSet) {
  installer_.SetEnvironment(kPaths, EnvironmentScope::AllUsers);
  installer_.SetEnvironment(kPaths, EnvironmentScope::AllUsers);
  EXPECT_EQ(ReadBytes(AllUsersFile()), kUserLines);
  EXPECT_EQ(ReadBytes(ProfileFile()), kShellLines);
  installer_.SetEnvironment(kPaths, EnvironmentScope::CurrentUser);
  // Changing the scope removes the old set, so the variables are never defined in both places.
  EXPECT_FALSE(std::filesystem::exists(AllUsersFile()));
  EXPECT_FALSE(std::filesystem::exists(ProfileFile()));
  EXPECT_EQ(ReadBytes(UserFile()), kUserLines);
  // Three installs with two notices each.
  EXPECT_EQ(journal_.size(), 6u);
}

// Comments, other variables, other spellings of the names, CR LF ends and a last line without
// a line end all stay as they were; every assignment of one of the five names is replaced.
TEST_F(EnvironmentStoreTest, ForeignLinesSurviveByteForByte) {
  // Near misses on purpose: a lower-case name, a longer name and a commented assignment, none of
  // which may be taken for QUILLAVEN. The CR LF end and the empty line must survive too.
  const std::string foreign =
      "# set by the administrator\r\nLANG=\"C.UTF-8\"\nquillaven=lower case\n"
      "QUILLAVENX=longer\n#QUILLAVEN=commented\n\n";
  std::filesystem::create_directories(folder_ / "config/environment.d");
  // Old assignments stand before and after the foreign lines, the second with blanks around its
  // name. The last line has no line end.
  WriteBytes(UserFile(), "QUILLAVEN=\"/old\"\n" + foreign + " AMBREL = /old\nLAST=no end");
  chmod(UserFile().c_str(), 0640);
  installer_.SetEnvironment(kPaths, EnvironmentScope::CurrentUser);
  // LAST gets a line end because new lines follow it; without one the first new assignment would
  // run into its value.
  EXPECT_EQ(ReadBytes(UserFile()), foreign + "LAST=no end\n" + kUserLines);
  // An existing file keeps its mode and is not reset to the 0644 of a new one.
  EXPECT_EQ(Mode(UserFile()), 0640u);

  installer_.UninstallEnvironment();
  // Foreign lines remain, so this time uninstalling keeps the file.
  EXPECT_EQ(ReadBytes(UserFile()), foreign + "LAST=no end\n");
  WriteBytes(UserFile(), foreign + "QUILLAVENJOBS=x\nLAST=no end");
  installer_.UninstallEnvironment();
  // Nothing is appended here, so the missing line end stays missing.
  EXPECT_EQ(ReadBytes(UserFile()), foreign + "LAST=no end");
  // No temporary file is left beside it.
  EXPECT_EQ(Entries(folder_ / "config/environment.d"),
            (std::vector<std::string>{"61-quillaven.conf"}));
}

TEST_F(EnvironmentStoreTest, ASetValueReplacesTheFirstAssignmentInPlaceAndDropsLaterOnes) {
  std::filesystem::create_directories(folder_ / "root/etc/profile.d");
  WriteBytes(ProfileFile(), "A=1\nexport AMBREL='old'\nB=2\nAMBREL=again\n");
  // Opening without creating succeeds although just one of the two files for all users exists.
  auto key = store_.Open(EnvironmentScope::AllUsers, false);
  ASSERT_TRUE(key);
  EXPECT_TRUE(key->SetValue("AMBREL", "/new"));
  // The new line takes the place of the first assignment, between A and B, and the second one is
  // gone. Two assignments left in the script would let the later, old value win.
  EXPECT_EQ(ReadBytes(ProfileFile()), "A=1\nexport AMBREL='/new'\nB=2\n");
  // False means there was nothing to delete.
  EXPECT_FALSE(key->DeleteValue("QUILLAVEN"));
  EXPECT_TRUE(key->DeleteValue("AMBREL"));
  EXPECT_EQ(ReadBytes(ProfileFile()), "A=1\nB=2\n");
}

TEST_F(EnvironmentStoreTest, OpeningWithoutCreatingFindsNothingWhereNothingIsAndMakesNothing) {
  EXPECT_FALSE(store_.Open(EnvironmentScope::CurrentUser, false));
  EXPECT_FALSE(store_.Open(EnvironmentScope::AllUsers, false));
  installer_.UninstallEnvironment();
  EXPECT_TRUE(Entries(folder_.Path()).empty());
  // Uninstalling sends its notice even when it found nothing to remove.
  EXPECT_EQ(journal_.size(), 1u);
}

// Without the right to change /etc (here: a file where its folder should be) the scope is
// passed over without a word; Install still clears the other scope and sends both notices.
TEST_F(EnvironmentStoreTest, AScopeThatCannotBeChangedIsPassedOverSilently) {
  installer_.SetEnvironment(kPaths, EnvironmentScope::CurrentUser);
  std::filesystem::create_directories(folder_ / "root");
  // A plain file named etc makes it impossible to create folders below it, whatever rights the
  // test runs with.
  WriteBytes(folder_ / "root/etc", "not a folder");
  EXPECT_FALSE(store_.Open(EnvironmentScope::AllUsers, true));
  EXPECT_NO_THROW(installer_.SetEnvironment(kPaths, EnvironmentScope::AllUsers));
  EXPECT_FALSE(std::filesystem::exists(UserFile()));
  EXPECT_EQ(ReadBytes(folder_ / "root/etc"), "not a folder");
  // Two notices from each install, the one that wrote nothing included.
  EXPECT_EQ(journal_.size(), 4u);
}

TEST_F(EnvironmentStoreTest, AValueWithALineBreakStopsThePassWithTheEarlierValuesWritten) {
  try {
    // The break is in the program folder, and QUILLAVEN is the first value written, so the pass
    // ends before anything is stored.
    installer_.SetEnvironment(DerivePaths("/srv/spool/quill\naven"), EnvironmentScope::AllUsers);
    ADD_FAILURE() << "no error raised";
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message(), "Failed to set data for 'QUILLAVEN'");
  }
  EXPECT_FALSE(std::filesystem::exists(AllUsersFile()));
  // One of the usual two notices: the error leaves the pass before the second.
  EXPECT_EQ(journal_.size(), 1u);

  auto key = store_.Open(EnvironmentScope::CurrentUser, true);
  ASSERT_TRUE(key);
  EXPECT_TRUE(key->SetValue("QUILLAVEN", "/first"));
  // A refused value returns false and leaves the file as it was, so the first value is still there
  // at the end.
  EXPECT_FALSE(key->SetValue("QUILLAVENJOBS", "/line\nbreak/"));
  EXPECT_FALSE(key->SetValue("KVL_DATA_PATH", "\xff"));
  EXPECT_EQ(ReadBytes(UserFile()), "QUILLAVEN=\"/first\"\n");
}

// What the login shell reads back from the profile script is the value, byte for byte.
TEST_F(EnvironmentStoreTest, TrickyValuesReadBackUnchangedThroughTheShell) {
  // Each value holds something a shell would expand, split, unescape or trim if the quoting let it
  // through.
  const std::string values[] = {"/a b/$HOME/${X}/$(id)/`id`", "C:\\dir\\\\",      "it's \"quoted\"",
                                "#%PATH%;&|<>*?[a]~",         " lead and trail ", "ü€😀"};
  auto key = store_.Open(EnvironmentScope::AllUsers, true);
  ASSERT_TRUE(key);
  for (const auto& value : values) {
    SCOPED_TRACE(value);
    ASSERT_TRUE(key->SetValue("AMBREL", value));
    // The empty environment makes sure that the value can come from the script alone. The path
    // after the command text becomes $0, which the shell sources, and printf with %s adds no line
    // end, so the output can be compared byte for byte.
    const std::string command = "env -i sh -c '. \"$0\" && printf %s \"$AMBREL\"' " + ProfileFile();
    std::FILE* shell = popen(command.c_str(), "r");
    ASSERT_TRUE(shell);
    std::string read;
    char block[256];
    for (std::size_t got; (got = std::fread(block, 1, sizeof block, shell)) > 0;)
      read.append(block, got);
    // Status 0 shows that sourcing the script and printing both succeeded.
    EXPECT_EQ(pclose(shell), 0);
    EXPECT_EQ(read, value);
  }
}

}  // namespace
}  // namespace quillaven
