// The installer's passes over fakes: order of opens, deletions, writes and notices; the scopes;
// the stop at a value that cannot be stored; and the memo lines.
#include "envsetup/env_installer.h"

#include <gtest/gtest.h>

#include "fake_environment.h"
#include "interfaces/exception.h"

namespace quillaven {
namespace {

using testing::FakeEnvironmentNotifier;
using testing::FakeEnvironmentStore;
using Journal = std::vector<std::string>;
using Values = std::map<std::string, std::string>;

// The program folder is itself the value of QUILLAVEN; the other four values are its siblings
// under /srv/spool. Jobs, xml and temp end in a slash, while the program folder and ambrel do not.
const ProgramPaths kPaths = DerivePaths("/srv/spool/quillaven", kPosixPathStyle);

// One full clearing pass, which an install also runs first. Every name is tried in each scope that
// opens, whether or not it is there, and the notice comes after both scopes are closed. It must
// stay the last entry, because a test takes it with back().
const Journal kUninstallPass = {
    "open all",
    "delete QUILLAVEN",
    "delete QUILLAVENJOBS",
    "delete KVL_DATA_PATH",
    "delete AMBREL",
    "delete AMBREL_TEMP",
    "close all",
    "open user",
    "delete QUILLAVEN",
    "delete QUILLAVENJOBS",
    "delete KVL_DATA_PATH",
    "delete AMBREL",
    "delete AMBREL_TEMP",
    "close user",
    "notify unset QUILLAVEN QUILLAVENJOBS KVL_DATA_PATH AMBREL AMBREL_TEMP; set"};

// A map compares what a scope ends up holding, not the order of the writes; that order is checked
// through the journal.
const Values kInstalled = {{"QUILLAVEN", "/srv/spool/quillaven"},
                           {"QUILLAVENJOBS", "/srv/spool/jobs/"},
                           {"KVL_DATA_PATH", "/srv/spool/xml/"},
                           {"AMBREL", "/srv/spool/ambrel"},
                           {"AMBREL_TEMP", "/srv/spool/temp/"}};

Journal Concat(Journal first, const Journal& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

class EnvInstallerTest : public ::testing::Test {
 protected:
  FakeEnvironmentStore store_;
  // The notifier writes into the store's own journal, so one list shows where notices fall among
  // opens and writes. The store must be declared first, since members are built in order of
  // declaration.
  FakeEnvironmentNotifier notifier_{store_.journal};
  EnvironmentInstaller installer_{store_, notifier_};
};

TEST_F(EnvInstallerTest, UninstallDeletesTheFiveNamesFromBothScopesThenNotifiesOnce) {
  store_.values[EnvironmentScope::AllUsers] = {{"QUILLAVEN", "x"}, {"PATH", "/bin"}};
  installer_.UninstallEnvironment();
  EXPECT_EQ(store_.journal, kUninstallPass);
  EXPECT_EQ(store_.values[EnvironmentScope::AllUsers], (Values{{"PATH", "/bin"}}));
}

TEST_F(EnvInstallerTest, UninstallWithNothingInstalledOrNoScopeOpenStillNotifiesOnce) {
  store_.closed = {EnvironmentScope::AllUsers, EnvironmentScope::CurrentUser};
  installer_.UninstallEnvironment();
  // A scope that fails to open gets no deletes and no close, yet the notice still lists all five
  // names as unset.
  EXPECT_EQ(store_.journal, (Journal{"open all", "open user", kUninstallPass.back()}));
}

TEST_F(EnvInstallerTest, InstallClearsBothScopesThenWritesTheFiveValuesInOrderIntoTheChosenOne) {
  installer_.SetEnvironment(kPaths, EnvironmentScope::CurrentUser);
  // The clearing covers both scopes even though only one is written. The chosen scope is then
  // opened again, now in creating mode, and a second notice carries the values with an empty unset
  // part.
  EXPECT_EQ(
      store_.journal,
      Concat(kUninstallPass,
             {"open user creating", "set QUILLAVEN=/srv/spool/quillaven",
              "set QUILLAVENJOBS=/srv/spool/jobs/", "set KVL_DATA_PATH=/srv/spool/xml/",
              "set AMBREL=/srv/spool/ambrel", "set AMBREL_TEMP=/srv/spool/temp/", "close user",
              "notify unset; set QUILLAVEN=/srv/spool/quillaven "
              "QUILLAVENJOBS=/srv/spool/jobs/ KVL_DATA_PATH=/srv/spool/xml/ "
              "AMBREL=/srv/spool/ambrel AMBREL_TEMP=/srv/spool/temp/"}));
}

TEST_F(EnvInstallerTest, InstallingTwiceLeavesOneSetInTheChosenScopeAfterFourNotices) {
  installer_.SetEnvironment(kPaths, EnvironmentScope::AllUsers);
  installer_.SetEnvironment(kPaths, EnvironmentScope::AllUsers);
  EXPECT_EQ(store_.values[EnvironmentScope::AllUsers], kInstalled);
  EXPECT_TRUE(store_.values[EnvironmentScope::CurrentUser].empty());
  // Each install sends one notice for its clearing and one for its writes, so two installs make 2
  // x 2 = 4.
  EXPECT_EQ(notifier_.changes.size(), 4u);
}

TEST_F(EnvInstallerTest, InstallForTheCurrentUserMovesTheSetAwayFromAllUsers) {
  installer_.SetEnvironment(kPaths, EnvironmentScope::AllUsers);
  store_.values[EnvironmentScope::AllUsers]["LANG"] = "C.UTF-8";
  installer_.SetEnvironment(kPaths, EnvironmentScope::CurrentUser);
  EXPECT_EQ(store_.values[EnvironmentScope::AllUsers], (Values{{"LANG", "C.UTF-8"}}));
  EXPECT_EQ(store_.values[EnvironmentScope::CurrentUser], kInstalled);
}

TEST_F(EnvInstallerTest, AScopeThatCannotBeOpenedIsPassedOverSilentlyAndTheNoticeStillGoesOut) {
  store_.values[EnvironmentScope::CurrentUser] = kInstalled;
  // This affects both halves of the install: the clearing skips the scope, and the writes have
  // nowhere to go. The user's earlier set is removed all the same, so neither scope holds the
  // values afterwards.
  store_.closed = {EnvironmentScope::AllUsers};
  installer_.SetEnvironment(kPaths, EnvironmentScope::AllUsers);
  EXPECT_TRUE(store_.values[EnvironmentScope::CurrentUser].empty());
  EXPECT_TRUE(store_.values[EnvironmentScope::AllUsers].empty());
  ASSERT_EQ(notifier_.changes.size(), 2u);
  // The second notice belongs to the write pass; with nothing stored it names nothing.
  EXPECT_TRUE(notifier_.changes[1].set.empty());
  EXPECT_TRUE(notifier_.changes[1].unset.empty());
}

// A value that cannot be stored stops the pass there: earlier values stay, later ones are not
// tried, the key is closed before the error leaves, and that pass sends no notice.
TEST_F(EnvInstallerTest, AValueThatCannotBeStoredStopsThePassWithTheErrorBoxText) {
  const auto values = VariableValues(kPaths);
  for (std::size_t failing = 0; failing < values.size(); ++failing) {
    SCOPED_TRACE(values[failing].first);
    FakeEnvironmentStore store;
    store.failingName = values[failing].first;
    FakeEnvironmentNotifier notifier(store.journal);
    EnvironmentInstaller installer(store, notifier);
    try {
      installer.SetEnvironment(kPaths, EnvironmentScope::CurrentUser);
      ADD_FAILURE() << "no error raised";
    } catch (const Exception& error) {
      EXPECT_EQ(error.Message(), "Failed to set data for '" + values[failing].first + "'");
    }
    // The values come in writing order, so the index of the failing one is also the count stored
    // before it: at index 2 only QUILLAVEN and QUILLAVENJOBS remain.
    Values expected(values.begin(), values.begin() + failing);
    EXPECT_EQ(store.values[EnvironmentScope::CurrentUser], expected);
    EXPECT_EQ(store.journal.back(), "close user");
    EXPECT_EQ(store.journal[store.journal.size() - 2],
              "set " + values[failing].first + "=" + values[failing].second);
    // This one is from the clearing pass, which had finished before the first write.
    EXPECT_EQ(notifier.changes.size(), 1u);
  }
}

TEST(InstallerMemoTest, NineLinesWithTabsRulesAndAmbrelTempBeforeAmbrel) {
  const std::string rule = "--------------------------------------------------------------";
  ASSERT_EQ(rule.size(), 62u);
  // Heading, rule, five variables, rule and closing line make nine. AMBREL has six letters and
  // needs two tabs to reach column 16 with eight-column tab stops; the longer names, 9 to 13
  // characters, get there with one.
  EXPECT_EQ(InstallerMemoLines(kPaths),
            (std::vector<std::string>{
                "Set Environment Variables:", rule, "QUILLAVEN\t= /srv/spool/quillaven",
                "QUILLAVENJOBS\t= /srv/spool/jobs/", "KVL_DATA_PATH\t= /srv/spool/xml/",
                "AMBREL_TEMP\t= /srv/spool/temp/", "AMBREL\t\t= /srv/spool/ambrel", rule,
                "After installation, restart the applications using "
                "corvinth."}));
}

TEST(InstallerMemoTest, ValuesAreTheProgramPathsInWritingOrder) {
  const auto values = VariableValues(DerivePaths("/a b/$x/prog", kPosixPathStyle));
  ASSERT_EQ(values.size(), kVariableNames.size());
  for (std::size_t i = 0; i < values.size(); ++i) EXPECT_EQ(values[i].first, kVariableNames[i]);
  // Blanks and dollar signs pass through with no quoting or expansion. The siblings replace only
  // the last component, so /a b/$x/prog gives /a b/$x/ambrel.
  EXPECT_EQ(values[0].second, "/a b/$x/prog");
  EXPECT_EQ(values[3].second, "/a b/$x/ambrel");
  EXPECT_EQ(values[4].second, "/a b/$x/temp/");
}

}  // namespace
}  // namespace quillaven
