// The program's paths derived from the executable's, in each platform's style.
#include "base/program_paths.h"

#include <gtest/gtest.h>

namespace quillaven {
namespace {

// Feeds DerivePaths a table of executable paths in POSIX and Windows style, compares each derived
// field, and checks that ExtractFileDir alone yields the same folder. The style is passed in as an
// object, so rows of both styles run on one platform. In the rows, the folder is the text up to
// and including the last separator, and the other paths are that folder with a name added. A
// second test covers SubfolderPath, which ends its result in the style's separator.
TEST(ProgramPathsTest, EveryPathIsDerivedFromTheExecutablesFolder) {
  const struct {
    const char* style;
    // A reference, so a row uses the style constant itself and makes no copy of it.
    const PathStyle& pathStyle;
    std::string exePath;
    // Filled by position: the executable, its folder, jobs, xml, temp, ambrel. A name without a
    // folder, such as "x.exe", gives an empty folder, and the rest become relative paths like
    // "jobs\".
    ProgramPaths expected;
  } cases[] = {
      {"posix",
       kPosixPathStyle,
       "/srv/spool/quillaven",
       {"/srv/spool/quillaven", "/srv/spool/", "/srv/spool/jobs/", "/srv/spool/xml/",
        "/srv/spool/temp/", "/srv/spool/ambrel"}},
      {"posix", kPosixPathStyle, "/x", {"/x", "/", "/jobs/", "/xml/", "/temp/", "/ambrel"}},
      {"posix",
       kPosixPathStyle,
       "/a b/d\\e/prog.exe",
       {"/a b/d\\e/prog.exe", "/a b/d\\e/", "/a b/d\\e/jobs/", "/a b/d\\e/xml/", "/a b/d\\e/temp/",
        "/a b/d\\e/ambrel"}},
      {"posix",
       kPosixPathStyle,
       "quillaven",
       {"quillaven", "", "jobs/", "xml/", "temp/", "ambrel"}},
      // Whatever the executable's name, the folders are its folder's.
      {"windows",
       kWindowsPathStyle,
       "C:\\Spool\\x.exe",
       {"C:\\Spool\\x.exe", "C:\\Spool\\", "C:\\Spool\\jobs\\", "C:\\Spool\\xml\\",
        "C:\\Spool\\temp\\", "C:\\Spool\\ambrel.exe"}},
      {"windows",
       kWindowsPathStyle,
       "C:\\Program Files\\Quillaven\\quillaven.exe",
       {"C:\\Program Files\\Quillaven\\quillaven.exe", "C:\\Program Files\\Quillaven\\",
        "C:\\Program Files\\Quillaven\\jobs\\", "C:\\Program Files\\Quillaven\\xml\\",
        "C:\\Program Files\\Quillaven\\temp\\", "C:\\Program Files\\Quillaven\\ambrel.exe"}},
      {"windows",
       kWindowsPathStyle,
       "\\\\server\\share\\Caf\xE9\\q.exe",
       {"\\\\server\\share\\Caf\xE9\\q.exe", "\\\\server\\share\\Caf\xE9\\",
        "\\\\server\\share\\Caf\xE9\\jobs\\", "\\\\server\\share\\Caf\xE9\\xml\\",
        "\\\\server\\share\\Caf\xE9\\temp\\", "\\\\server\\share\\Caf\xE9\\ambrel.exe"}},
      // Only "\" ends a folder's name on Windows.
      {"windows",
       kWindowsPathStyle,
       "C:\\Spool\\sub/x.exe",
       {"C:\\Spool\\sub/x.exe", "C:\\Spool\\", "C:\\Spool\\jobs\\", "C:\\Spool\\xml\\",
        "C:\\Spool\\temp\\", "C:\\Spool\\ambrel.exe"}},
      {"windows",
       kWindowsPathStyle,
       "x.exe",
       {"x.exe", "", "jobs\\", "xml\\", "temp\\", "ambrel.exe"}},
  };
  for (const auto& c : cases) {
    const ProgramPaths paths = DerivePaths(c.exePath, c.pathStyle);
    // Names the row in a failure report, since the assertions below are the same for each row.
    SCOPED_TRACE(std::string(c.style) + " " + c.exePath);
    EXPECT_EQ(paths.ExePath, c.expected.ExePath);
    EXPECT_EQ(paths.ExeDir, c.expected.ExeDir);
    EXPECT_EQ(paths.JobsDir, c.expected.JobsDir);
    EXPECT_EQ(paths.XmlDir, c.expected.XmlDir);
    EXPECT_EQ(paths.TempDir, c.expected.TempDir);
    EXPECT_EQ(paths.AmbrelPath, c.expected.AmbrelPath);
    // The folder is compared a second time because this function can be called without
    // DerivePaths, and the two must agree.
    EXPECT_EQ(ExtractFileDir(c.exePath, c.pathStyle), c.expected.ExeDir);
  }
}

TEST(ProgramPathsTest, ASubfolderEndsInTheStylesSeparator) {
  EXPECT_EQ(SubfolderPath("/srv/spool/", "log", kPosixPathStyle), "/srv/spool/log/");
  EXPECT_EQ(SubfolderPath("C:\\Spool\\", "log", kWindowsPathStyle), "C:\\Spool\\log\\");
  // With an empty folder nothing is put in front of the name, so the result stays relative and
  // does not turn into a path from the root.
  EXPECT_EQ(SubfolderPath("", "log", kWindowsPathStyle), "log\\");
}

}  // namespace
}  // namespace quillaven
