// Small helpers over file descriptors for judge-sandbox on Linux, and the
// numbers at which its outer step hands the run's open files to the
// supervisor inside the sandbox.
#pragma once

#include <string>
#include <string_view>

namespace judgesandbox {

inline constexpr int kReportFd = 3;       // the run's report, appended to
inline constexpr int kStderrFileFd = 4;   // the file of the contestant's standard error
inline constexpr int kHerdFd = 5;         // the herd, when there is one
inline constexpr int kOwnProgramFd = 6;   // judge-sandbox itself, which bwrap runs
inline constexpr int kBwrapStatusFd = 7;  // the report again, for bwrap's own status records

// Writes all of `text`, across interruptions and short writes.
bool writeAll(int fd, std::string_view text);

// Reads `path` into `into`, at most `limit` bytes; false when it cannot be
// opened. `whole` tells whether the file ended within the limit.
bool readFile(const char* path, std::string& into, std::size_t limit, bool* whole = nullptr);
bool readFileAt(int folder, const char* name, std::string& into, std::size_t limit, bool* whole = nullptr);

// The text of errno `error`.
std::string errorText(int error);

}  // namespace judgesandbox
