// The report that judge-sandbox keeps for one run, out of the contestant's
// reach, and that judge-all reads after the run: one record per line,
//
//   started              the sandbox is made; the contestant starts now
//   peak-kib N           the most memory the run held so far (repeated as
//                        it grows; the last one counts)
//   memory-limit-kib N   the run went over its limit of N KiB and was ended
//   output-closed        the contestant's output was closed by its reader
//                        (the relay stopped reading) while it ran
//   cannot-run KIND TEXT the contestant's program could not be run; KIND
//                        says why (missing: no such file, nor its script's
//                        interpreter; format: no program of this system;
//                        permission; other), TEXT is the system's message
//   exit N               the contestant's process ended with status N
//   killed TEXT          it was ended by a signal or an exception (TEXT
//                        names it: "SIGSEGV (signal 11)")
//   stderr-bytes N       bytes it wrote on standard error
//   supervisor-cpu-us N  the CPU time of judge-sandbox itself
//   watchdog-scans N     how often the run's memory was counted
//   watchdog-cpu-us N    the CPU time of those counts
//   error TEXT           the sandbox itself failed (never the contestant)
//   end                  the report is complete
//
// bwrap adds its status records, JSON objects on a line each, the last
// { "exit-code": N } with the supervisor's status: any status but the
// supervisor's own two (kSupervisorDone, kSandboxFailure) means that the
// supervisor was ended before its report was complete. Any other line is a
// message of bwrap's, which writes one only when it fails. The file is
// written as the run goes, so a run ended from outside (by the relay or
// the time limit) leaves the records up to that moment. Both the writer and
// the reader are here; this header includes no OS header.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sandboxreport {

// judge-sandbox's status: its report is complete, or the sandbox failed
// (after an error record).
inline constexpr int kSupervisorDone = 0;
inline constexpr int kSandboxFailure = 125;

inline constexpr std::string_view kStarted = "started";
inline constexpr std::string_view kPeakKib = "peak-kib";
inline constexpr std::string_view kMemoryLimitKib = "memory-limit-kib";
inline constexpr std::string_view kOutputClosed = "output-closed";
inline constexpr std::string_view kCannotRun = "cannot-run";
inline constexpr std::string_view kExit = "exit";
inline constexpr std::string_view kKilled = "killed";
inline constexpr std::string_view kStderrBytes = "stderr-bytes";
inline constexpr std::string_view kSupervisorCpuUs = "supervisor-cpu-us";
inline constexpr std::string_view kWatchdogScans = "watchdog-scans";
inline constexpr std::string_view kWatchdogCpuUs = "watchdog-cpu-us";
inline constexpr std::string_view kError = "error";
inline constexpr std::string_view kEnd = "end";

// One record as a line: "key value\n", or "key\n" without a value. Line
// ends inside the value become blanks, so that a record stays one line.
std::string record(std::string_view key, std::string_view value = {});
std::string record(std::string_view key, long long value);

// Why the contestant's program could not be run, as far as the start check
// of judge-all tells its causes apart.
enum class ExecFailure { kNone, kMissing, kFormat, kPermission, kOther };

// The cannot-run record: its kind and the system's message.
std::string cannotRunRecord(ExecFailure kind, std::string_view message);

struct Report {
  bool started = false;
  bool complete = false;              // "end" came
  long long peakKib = -1;             // -1 without a figure
  long long memoryLimitKib = -1;      // set when the run went over it
  bool outputClosed = false;
  ExecFailure execFailure = ExecFailure::kNone;
  std::string execFailureMessage;
  std::optional<long long> exitStatus;
  std::string killedBy;               // empty unless it was killed
  long long stderrBytes = -1;
  long long supervisorCpuUs = -1;
  long long watchdogScans = -1;
  long long watchdogCpuUs = -1;
  std::string failure;                // the first error record or foreign line

  bool wentOverMemory() const { return memoryLimitKib >= 0; }
};

// Reads a report; lines may end in CR LF. Malformed numbers count as
// foreign lines.
Report parse(std::string_view text);

}  // namespace sandboxreport
