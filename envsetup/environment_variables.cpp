// The variables' values and the installer memo, both taken from the program's paths.
#include "envsetup/environment_variables.h"

namespace quillaven {
namespace {

inline constexpr char kMemoTitle[] = "Set Environment Variables:";
inline constexpr char kMemoFooter[] =
    "After installation, restart the applications using corvinth.";
inline constexpr std::size_t kMemoRuleWidth = 62;

}  // namespace

std::vector<std::pair<std::string, std::string>> VariableValues(const ProgramPaths& paths) {
  return {{"QUILLAVEN", paths.ExePath},
          {"QUILLAVENJOBS", paths.JobsDir},
          {"KVL_DATA_PATH", paths.XmlDir},
          {"AMBREL", paths.AmbrelPath},
          {"AMBREL_TEMP", paths.TempDir}};
}

// The memo lists AMBREL_TEMP before AMBREL, and lines the values up with tabs.
std::vector<std::string> InstallerMemoLines(const ProgramPaths& paths) {
  const std::string rule(kMemoRuleWidth, '-');
  return {kMemoTitle,
          rule,
          "QUILLAVEN\t= " + paths.ExePath,
          "QUILLAVENJOBS\t= " + paths.JobsDir,
          "KVL_DATA_PATH\t= " + paths.XmlDir,
          "AMBREL_TEMP\t= " + paths.TempDir,
          "AMBREL\t\t= " + paths.AmbrelPath,
          rule,
          kMemoFooter};
}

}  // namespace quillaven
