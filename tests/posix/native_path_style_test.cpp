// On Linux the program's paths end in "/" and its companion has no suffix.
#include <gtest/gtest.h>

#include "app/run_log.h"
#include "app/settings.h"
#include "base/program_paths.h"

namespace quillaven {
namespace {

TEST(NativePathStyleTest, LinuxPathsEndInASlash) {
  const ProgramPaths paths = DerivePaths("/opt/quillaven/quillaven");
  EXPECT_EQ(paths.ExeDir, "/opt/quillaven/");
  EXPECT_EQ(paths.JobsDir, "/opt/quillaven/jobs/");
  EXPECT_EQ(paths.XmlDir, "/opt/quillaven/xml/");
  EXPECT_EQ(paths.TempDir, "/opt/quillaven/temp/");
  EXPECT_EQ(paths.AmbrelPath, "/opt/quillaven/ambrel");
  EXPECT_EQ(RunLogFolder(paths.ExeDir), "/opt/quillaven/log/");
  EXPECT_EQ(SettingsFilePath(paths.ExeDir), "/opt/quillaven/quillaven.cfg");
}

}  // namespace
}  // namespace quillaven
