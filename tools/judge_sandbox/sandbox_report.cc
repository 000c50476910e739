/*
 * Writes report records as single lines and reads a whole report back into a Report. parse splits
 * the text into lines, sets bwrap's JSON status lines apart from records, and hands each record to
 * take by its key. The first error record, foreign line or unexpected bwrap exit status becomes
 * the failure, and later ones are dropped. Repeated numeric records overwrite earlier ones, so the
 * last one counts.
 */
#include "sandbox_report.h"

#include <algorithm>
#include <charconv>
#include <iterator>

namespace sandboxreport {
namespace {

// Indexed by ExecFailure. The kNone entry is never written or matched, since cannotRunRecord
// writes kNone as other and take's loop starts past it.
constexpr std::string_view kExecFailureWords[] = {"", "missing", "format", "permission", "other"};

std::optional<long long> number(std::string_view text) {
  long long value = 0;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, value);
  // Only a non-negative decimal that fills the whole text is a figure.
  if (text.empty() || error != std::errc() || stop != end || value < 0) return std::nullopt;
  return value;
}

// Takes one record into `report`; false for a line of no known form.
bool take(std::string_view key, std::string_view value, Report& report) {
  if (key == kStarted) return report.started = true;
  if (key == kEnd) return report.complete = true;
  if (key == kOutputClosed) return report.outputClosed = true;
  // A killed record without text falls through and counts as a foreign line.
  if (key == kKilled && !value.empty()) {
    report.killedBy = value;
    return true;
  }
  if (key == kCannotRun) {
    const std::string_view word = value.substr(0, value.find(' '));
    report.execFailure = ExecFailure::kOther;
    for (std::size_t kind = 1; kind < std::size(kExecFailureWords); ++kind) {
      if (word == kExecFailureWords[kind]) report.execFailure = static_cast<ExecFailure>(kind);
    }
    // The message is whatever follows the first blank, and the min keeps it empty for a one-word
    // value. For example, "format Exec format error" gives kFormat with the message "Exec format
    // error".
    report.execFailureMessage = value.substr(std::min(value.size(), word.size() + 1));
    return true;
  }
  if (key == kError) {
    // Only the first error is kept; later ones are accepted but ignored.
    if (report.failure.empty()) report.failure = value.empty() ? "no reason given" : value;
    return true;
  }
  const std::optional<long long> figure = number(value);
  if (!figure) return false;
  if (key == kPeakKib) report.peakKib = *figure;
  else if (key == kMemoryLimitKib) report.memoryLimitKib = *figure;
  else if (key == kExit) report.exitStatus = *figure;
  else if (key == kStderrBytes) report.stderrBytes = *figure;
  else if (key == kSupervisorCpuUs) report.supervisorCpuUs = *figure;
  else if (key == kWatchdogScans) report.watchdogScans = *figure;
  else if (key == kWatchdogCpuUs) report.watchdogCpuUs = *figure;
  else return false;
  return true;
}

// bwrap's status record with the supervisor's status, when `line` is one.
std::optional<long long> bwrapExitCode(std::string_view line) {
  constexpr std::string_view key = "\"exit-code\":";
  const std::size_t at = line.find(key);
  if (line.empty() || line.front() != '{' || at == std::string_view::npos) return std::nullopt;
  std::string_view rest = line.substr(at + key.size());
  rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
  // Example: "{ \"exit-code\": 1 }" leaves "1 }", whose digits give 1; a value without digits
  // gives nullopt and the line is then ignored as another status record.
  return number(rest.substr(0, rest.find_first_not_of("0123456789")));
}

}  // namespace

std::string record(std::string_view key, std::string_view value) {
  std::string line(key);
  if (!value.empty()) {
    line += ' ';
    for (char c : value) line += c == '\n' || c == '\r' ? ' ' : c;
  }
  return line + '\n';
}

std::string record(std::string_view key, long long value) { return record(key, std::to_string(value)); }

std::string cannotRunRecord(ExecFailure kind, std::string_view message) {
  // kNone has no word of its own, so it is written as other.
  const ExecFailure named = kind == ExecFailure::kNone ? ExecFailure::kOther : kind;
  return record(kCannotRun, std::string(kExecFailureWords[static_cast<int>(named)]) + " " + std::string(message));
}

Report parse(std::string_view text) {
  Report report;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // Lines ending in CR LF lose the CR, and empty lines are skipped.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    const std::size_t blank = line.find(' ');
    const std::string_view key = line.substr(0, blank);
    const std::string_view value = blank == std::string_view::npos ? std::string_view{} : line.substr(blank + 1);
    if (const auto status = bwrapExitCode(line)) {
      // The supervisor's own two statuses mean it ended its report itself. Any other status sets
      // the failure unless one is already set.
      if (*status != kSupervisorDone && *status != kSandboxFailure && report.failure.empty()) {
        report.failure = "the sandbox ended before its report was complete: status " + std::to_string(*status);
      }
    } else if (line.front() == '{') {
      // bwrap's other status records say nothing of the run's end.
    } else if (!take(key, value, report) && report.failure.empty()) {
      report.failure = line;
    }
  }
  return report;
}

}  // namespace sandboxreport
