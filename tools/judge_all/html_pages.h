// judge-all's contest as the static HTML report of tools/contest_report:
// the standings, a page per submission and a page per run with the picture
// of its dialogue, drawn from the run's transcript while it is still there.
#pragma once

#include <filesystem>
#include <string>

#include "contest.h"

namespace judgeall {

// Why no report can be written into `dir`, or empty when it can: the
// folder is made if it is missing and a file is tried in it, before the
// first herd is judged.
std::string whyHtmlCannotBeWritten(const std::filesystem::path& dir);

// Writes the report of what was judged; empty, or why it could not be
// written.
std::string writeHtml(const ContestResults& results, const std::filesystem::path& dir);

}  // namespace judgeall
