// Replacing the settings file: links planted beside it or in its place, its mode, leftovers of
// earlier saves, and what stays when it cannot be replaced.
#include "platform/posix/file_replacer_posix.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "interfaces/exception.h"
#include "test_folder.h"

namespace quillaven {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::TestFolder;
using testing::WriteBytes;

// Saves a text over a file in a temporary folder and looks at what is there afterwards: contents,
// links, modes and names. Save uses a new replacer each time, so nothing carries over between
// saves except what is on disk. Names lists the folder in sorted order, which exposes temporary
// files that a save left behind. path_ is built from folder_ and must stay declared after it.
class FileReplacerTest : public ::testing::Test {
 protected:
  void Save(const std::string& text = "MiniToExit=true\r\n") {
    PosixFileReplacer().Replace(path_, text);
  }
  mode_t Mode(const std::string& path) const {
    struct stat info {};
    stat(path.c_str(), &info);
    return info.st_mode & 07777;
  }
  // The names in the folder, so nothing of a save is left behind.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_.Path()))
      names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  TestFolder folder_;
  std::string path_ = folder_ / "quillaven.cfg";
};

TEST_F(FileReplacerTest, ALinkPlantedBesideTheFileIsNeitherWrittenThroughNorPutInItsPlace) {
  WriteBytes(folder_ / "victim", "victim's own");
  // Writing to this name would follow the link and change victim, and renaming it over the
  // settings file would turn that file into a link. The checks below rule out both.
  fs::create_symlink(folder_ / "victim", folder_ / "quillaven.cfg.new");
  WriteBytes(path_, "old\r\n");
  Save();
  EXPECT_EQ(ReadBytes(folder_ / "victim"), "victim's own");
  EXPECT_FALSE(fs::is_symlink(path_));
  EXPECT_EQ(ReadBytes(path_), "MiniToExit=true\r\n");
  // The planted link is left alone, not cleaned up.
  EXPECT_TRUE(fs::is_symlink(folder_ / "quillaven.cfg.new"));
  EXPECT_EQ(Names(), (std::vector<std::string>{"quillaven.cfg", "quillaven.cfg.new", "victim"}));
}

TEST_F(FileReplacerTest, ALinkedFileKeepsItsLinkAndItsTargetGetsTheText) {
  fs::create_directories(folder_ / "real/deeper");
  const struct {
    const char* what;
    std::string link;
    std::string target;  // what the link (chain) finally names
  } cases[] = {
      {"absolute link", folder_ / "real/a.cfg", folder_ / "real/a.cfg"},
      {"relative link", "real/deeper/b.cfg", folder_ / "real/deeper/b.cfg"},
      {"dangling link: the target is made", "real/new.cfg", folder_ / "real/new.cfg"},
      {"chain of links", "chain", folder_ / "real/deeper/c.cfg"},
  };
  // A relative link is resolved from the folder it lies in, so this one means real/deeper/c.cfg.
  // The chain case thus runs from the settings file over chain and real/step to that file.
  fs::create_symlink("deeper/c.cfg", folder_ / "real/step");
  fs::create_symlink("real/step", folder_ / "chain");
  for (const auto& c : cases) {
    // Removes the link of the round before, not the file it names.
    fs::remove(path_);
    if (c.what != std::string("dangling link: the target is made")) WriteBytes(c.target, "old");
    fs::create_symlink(c.link, path_);
    // The case's own name serves as the text, so a target left from another round cannot pass for
    // this one.
    Save(c.what);
    EXPECT_TRUE(fs::is_symlink(path_)) << c.what;
    // The link must still hold the same text, a relative one included, and not a resolved path.
    EXPECT_EQ(fs::read_symlink(path_), c.link) << c.what;
    EXPECT_EQ(ReadBytes(c.target), c.what) << c.what;
  }
  EXPECT_TRUE(fs::is_symlink(folder_ / "real/step"));
  EXPECT_EQ(Names(), (std::vector<std::string>{"chain", "quillaven.cfg", "real"}));
}

TEST_F(FileReplacerTest, TheFileKeepsItsMode) {
  // 0664 is the telling case: a usual umask of 022 would take away the group's write bit, so the
  // mode has to be carried over and not left to file creation.
  for (const mode_t mode : {0600, 0640, 0664}) {
    WriteBytes(path_, "old");
    chmod(path_.c_str(), mode);
    Save();
    EXPECT_EQ(Mode(path_), mode);
  }
}

TEST_F(FileReplacerTest, ANewFileGetsTheUsualModeOfNewFiles) {
  // The umask belongs to the whole process, so it is fixed for this save and put back before the
  // check. With 022 the usual 0666 for new files becomes 0644.
  const mode_t mask = umask(022);
  Save();
  umask(mask);
  EXPECT_EQ(Mode(path_), 0644u);
}

TEST_F(FileReplacerTest, LeftoversOfAnEarlierSaveDoNotStopIt) {
  // A folder under this name cannot be opened for writing or replaced by a file, so a save that
  // depended on the name would fail.
  fs::create_directory(folder_ / "quillaven.cfg.new");
  WriteBytes(folder_ / ".quillaven.cfg.AAAAAA", "left over");
  Save();
  EXPECT_EQ(ReadBytes(path_), "MiniToExit=true\r\n");
}

TEST_F(FileReplacerTest, WhatCannotBeReplacedRaisesTheCreateErrorAndStaysAsItWas) {
  // In each case make sets up the obstacle and kept tells whether it is still there untouched
  // after the failed save.
  const struct {
    const char* what;
    std::string path;
    void (*make)(const std::string& path);
    bool (*kept)(const std::string& path);
  } cases[] = {
      {"a folder in its place", path_, [](const std::string& path) { fs::create_directory(path); },
       [](const std::string& path) { return fs::is_directory(path) && fs::is_empty(path); }},
      {"a link in a circle", path_, [](const std::string& path) { fs::create_symlink(path, path); },
       [](const std::string& path) { return fs::is_symlink(path); }},
      {"a missing folder", folder_ / "gone/q.cfg", [](const std::string&) {},
       [](const std::string& path) { return !fs::exists(fs::path(path).parent_path()); }},
  };
  for (const auto& c : cases) {
    // Clears the empty folder or the circular link of the round before, so that the next obstacle
    // can be made under the same name.
    fs::remove(path_);
    c.make(c.path);
    try {
      PosixFileReplacer().Replace(c.path, "new");
      ADD_FAILURE() << c.what << ": replaced";
    } catch (const EFCreateError& error) {
      // The message names the path as the caller gave it, not a temporary or resolved one.
      EXPECT_EQ(error.Message(), "Cannot create file " + c.path) << c.what;
    }
    EXPECT_TRUE(c.kept(c.path)) << c.what;
    // The one name allowed is the obstacle itself; in the missing folder case there is none.
    EXPECT_LE(Names().size(), 1u) << c.what << ": nothing left beside it";
  }
}

// Files replaced together: each gets its text, in the order given, and nothing is left beside them;
// one that cannot be replaced raises the create error, those before it replaced, those after
// untouched.
TEST_F(FileReplacerTest, FilesReplacedTogetherEachGetTheirTextAndAFailureStopsTheRest) {
  const std::string data = folder_ / "web-1", ticket = folder_ / "web-1.job";
  const std::string bytes("label\0bytes", 11);
  PosixFileReplacer().ReplaceAll({{data, bytes}, {ticket, "file=" + data + "\n"}});
  EXPECT_EQ(ReadBytes(data), bytes);
  EXPECT_EQ(ReadBytes(ticket), "file=" + data + "\n");
  EXPECT_EQ(Names(), (std::vector<std::string>{"web-1", "web-1.job"}));

  const std::string blocked = folder_ / "blocked", after = folder_ / "after";
  fs::create_directory(blocked);
  try {
    PosixFileReplacer().ReplaceAll({{data, "new"}, {blocked, "x"}, {after, "y"}});
    ADD_FAILURE() << "replaced a folder";
  } catch (const EFCreateError& error) {
    EXPECT_EQ(error.Message(), "Cannot create file " + blocked);
  }
  EXPECT_EQ(ReadBytes(data), "new");
  EXPECT_TRUE(fs::is_directory(blocked));
  EXPECT_FALSE(fs::exists(after));
  EXPECT_EQ(Names(), (std::vector<std::string>{"blocked", "web-1", "web-1.job"}));
}

}  // namespace
}  // namespace quillaven
