// The contestant's sandbox on Windows: judge-sandbox.exe, beside
// judge-all.exe, starts the contestant in its own folder, in a job with
// limits on the job's memory and on processes that ends everything in it
// with the run, and with the lowest rights the system gives (see
// tools/judge_sandbox/main_win32.cc). What a system does not enforce (wine enforces
// neither integrity levels nor job limits) is found by a probe at start and
// named in a warning; judge-all then judges on.
#include <fstream>
#include <iostream>
#include <random>

#include "command_line.h"
#include "process_win32.h"
#include "run_command.h"
#include "sandbox.h"
#include "sandbox_report.h"
#include "system_facts.h"

namespace fs = std::filesystem;

namespace judgeall {
namespace {

fs::path starter() { return ownProgramFolder("") / programFileName("judge-sandbox"); }

std::vector<std::string> readLines(const fs::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

}  // namespace

// The contestant's token keeps the right to read what every user may read.
bool sandboxShows(const SandboxedRun&, const fs::path&) { return true; }

std::string sandboxedCommandLine(const SandboxedRun& run) {
  judgesandbox::Options options = sandboxOptions(run);
  if (run.isolated) options.folder = run.scratchDir.string();
  return platform::joinCommandLine(judgeSandboxWords(starter(), options));
}

std::string sandboxProblem() {
  if (!isRunnable(starter())) {
    return "the sandbox needs judge-sandbox.exe beside judge-all.exe (" + starter().string() + ")";
  }
  std::error_code error;
  const fs::path probe = fs::temp_directory_path() /
                         ("judge-all-probe-" + std::to_string(GetCurrentProcessId()) + "-" +
                          std::to_string(std::random_device{}()));
  fs::create_directories(probe, error);
  const CommandOutcome outcome =
      runCommand({{starter().string(), "--probe"}, probe, probe / "out", probe / "err", 60000});
  const std::vector<std::string> notes = readLines(probe / "out");
  const std::vector<std::string> errors = readLines(probe / "err");
  std::string failure;
  for (const std::string& line : readLines(probe / "probe.report")) failure += line + "\n";
  failure = sandboxreport::parse(failure).failure;
  fs::remove_all(probe, error);
  if (!outcome.started) return "the sandbox does not work here: " + outcome.startError;
  if (outcome.exitCode != 0 || !failure.empty()) {
    if (failure.empty()) failure = errors.empty() ? "" : errors.front();
    return "the sandbox does not work here: " +
           (failure.empty() ? "judge-sandbox ended with status " + std::to_string(outcome.exitCode) : failure);
  }
  if (!notes.empty()) {
    std::string joined;
    for (const std::string& note : notes) joined += (joined.empty() ? "" : "; ") + note;
    std::cerr << "judge-all: warning: this system does not give the contestant's sandbox all its "
                 "protections: "
              << joined << "; a contestant can then forge its score or harm the judging\n";
  }
  return "";
}

}  // namespace judgeall
