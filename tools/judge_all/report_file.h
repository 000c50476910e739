// The --report file.
#pragma once

#include <filesystem>

#include "report.h"

namespace judgeall {

// Writes the report, JSON when `file` ends in .json and CSV otherwise. It is
// written beside and renamed into place, so that no half-written report
// stays: false, with `file` as it was, when it cannot be written.
bool writeReportFile(const Summary& summary, const std::filesystem::path& file);

}  // namespace judgeall
