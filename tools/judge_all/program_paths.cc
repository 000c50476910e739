#include "program_paths.h"

#include "command_line.h"
#include "program_lookup.h"
#include "system_facts.h"
#include "usage_error.h"

namespace fs = std::filesystem;

namespace judgeall {

std::string whyNotRunnable(const fs::path& program) {
  std::error_code error;
  if (!fs::exists(program, error)) return "there is no such file";
  if (fs::is_directory(program, error)) return "it is a folder";
  if (!isRunnable(program)) return "it is not executable (chmod +x " + program.string() + ")";
  return "";
}

std::optional<fs::path> findAlongPath(const std::string& name) {
  std::string file;
  int error = 0;
  if (!platform::findProgram(name, file, error)) return std::nullopt;
  return fs::absolute(file);
}

// The contestant runs in another folder (in its sandbox, where only the
// system and the files of its command line are visible), so its program
// is made an absolute path here, and so is every argument that names a file
// or folder relative to the current one.
std::vector<std::string> anchorContestant(const std::string& commandLine) {
  std::vector<std::string> words = platform::splitCommandLine(commandLine);
  if (words.empty()) throw UsageError("the contestant's command line is empty");
  const std::string program = words[0];
  if (fs::path(program).has_parent_path()) {
    const std::string why = whyNotRunnable(fs::absolute(program));
    if (!why.empty()) throw UsageError("cannot run the contestant's program " + program + ": " + why);
    words[0] = fs::absolute(program).lexically_normal().string();
  } else if (auto found = findAlongPath(program)) {
    words[0] = found->string();
  } else {
    std::error_code error;
    const bool here = fs::exists(program, error);
    throw UsageError("cannot run the contestant's program " + program + ": no program of that name along PATH" +
                     (here ? "; for the one in the current folder write ./" + program : ""));
  }
  for (std::size_t i = 1; i < words.size(); ++i) {
    std::error_code error;
    if (!words[i].empty() && words[i][0] != '/' && words[i][0] != '-' && fs::exists(words[i], error)) {
      words[i] = fs::absolute(words[i]).lexically_normal().string();
    }
  }
  return words;
}

fs::path toolPath(const fs::path& folder, const std::string& name) {
  const fs::path path = fs::absolute(folder / programFileName(name));
  if (!isRunnable(path)) {
    throw UsageError("no runnable " + name + " in " + folder.string() + " (see --tools)");
  }
  return path;
}

}  // namespace judgeall
