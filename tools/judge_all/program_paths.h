// Where the programs that judge-all starts lie: the contestant's program,
// checked and made absolute before any herd is judged, and the kit's own
// tools.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace judgeall {

// Why `program` cannot be started, or empty when it can.
std::string whyNotRunnable(const std::filesystem::path& program);

// Looks a bare program name up along PATH by the kit's one rule
// (platform::findProgram), and makes the file found absolute.
std::optional<std::filesystem::path> findAlongPath(const std::string& name);

// The contestant's command line split into its words, with the program an
// absolute path and every argument that names an existing file or folder
// relative to the current one made absolute too. A program that cannot
// start throws a UsageError with the reason and what to try.
std::vector<std::string> anchorContestant(const std::string& commandLine);

// The kit's program `name` ("runtimer") in `folder`, as an absolute path;
// a UsageError when there is none that can run.
std::filesystem::path toolPath(const std::filesystem::path& folder, const std::string& name);

}  // namespace judgeall
