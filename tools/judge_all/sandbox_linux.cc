// judge-all's side of the contestant's sandbox on Linux: the command line
// of judge-sandbox (tools/judge_sandbox), which makes the sandbox with
// bubblewrap and supervises the run in it, and a probe at start.
//
// As root, each run gets a user of its own (runUserId), so that runs of the
// same time never share a user with each other, with those of another
// judge-all or with the judge, and the kernel's count of processes per user
// counts the run's own only. As another user, bwrap makes a user namespace
// in which the contestant is user 1000 (the judge's own user outside).
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "command_line.h"
#include "program_lookup.h"
#include "run_command.h"
#include "sandbox.h"
#include "sandbox_report.h"
#include "system_facts.h"

namespace judgeall {
namespace {

namespace fs = std::filesystem;

// User ids of the sandboxed runs under root: far above the ranges that
// accounts, system services and containers take.
constexpr long kFirstUserId = 1900000000;
// The user of a sandboxed run under root: a block of 64 (one per slot, as
// --jobs is at most 64) for each judge-all process, chosen by its process
// id, so that runs of two judge-alls at the same time do not share a user
// either and one's processes never count against the other's limit.
long runUserId(int slot) { return kFirstUserId + (getpid() % (1L << 20)) * 64 + slot; }

fs::path judgeSandbox() { return ownProgramFolder("") / "judge-sandbox"; }

std::vector<std::string> commandWords(const SandboxedRun& run) {
  judgesandbox::Options options = sandboxOptions(run);
  if (run.isolated && geteuid() == 0) options.user = runUserId(run.slot);
  return judgeSandboxWords(judgeSandbox(), options);
}

std::string readStart(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string text(4096, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  return text;
}

}  // namespace

std::string sandboxedCommandLine(const SandboxedRun& run) { return platform::joinCommandLine(commandWords(run)); }

std::string sandboxProblem() {
  std::string bwrap;
  int lookupError = 0;
  if (!platform::findProgram("bwrap", bwrap, lookupError)) return "the sandbox needs bwrap: install the package bubblewrap";
  if (!isRunnable(judgeSandbox())) {
    return "the sandbox needs judge-sandbox beside judge-all (" + judgeSandbox().string() + ")";
  }
  // One sandboxed run of a program that does nothing shows whether this
  // system lets bwrap make its namespaces.
  std::error_code error;
  const fs::path probe = fs::temp_directory_path() / ("judge-all-probe-" + std::to_string(getpid()));
  fs::create_directories(probe, error);
  std::ofstream(probe / "guess.in").put('\n');
  SandboxedRun run;
  run.contestant = {"true"};
  run.herdFile = probe / "guess.in";
  run.runDir = probe;
  run.runsRoot = probe;
  const CommandOutcome outcome = runCommand({commandWords(run), probe, probe / "out", probe / "err", 30000});
  const sandboxreport::Report report = sandboxreport::parse(readStart(probe / kSandboxReportFile));
  const std::string errors = readStart(probe / "err");
  fs::remove_all(probe, error);
  if (report.complete && report.exitStatus == 0 && report.failure.empty()) return "";
  std::string why = report.failure;
  if (why.empty()) why = errors.substr(0, errors.find('\n'));
  if (why.empty()) why = outcome.started ? "judge-sandbox ended with status " + std::to_string(outcome.exitCode)
                                          : outcome.startError;
  return "the sandbox does not work here: " + why;
}

}  // namespace judgeall
