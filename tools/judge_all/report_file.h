// The --report file.
#pragma once

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

namespace judgeall {

// Writes a report text: JSON when `json`, CSV otherwise.
using ReportWriter = std::function<void(std::ostream& out, bool json)>;

// Why no report can be written at `file`, or empty when one can: tried
// before the first herd is judged, by making and removing the file that
// the report is written into first.
std::string whyReportCannotBeWritten(const std::filesystem::path& file);

// Writes the report, JSON when `file` ends in .json and CSV otherwise. It is
// written beside and renamed into place, so that no half-written report
// stays: false, with `file` as it was, when it cannot be written.
bool writeReportFile(const std::filesystem::path& file, const ReportWriter& write);

}  // namespace judgeall
