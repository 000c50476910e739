/*
 * Runs each submission once and decides whether the run shows a program that cannot start,
 * building a refusal with a hint when it does. checkStart cuts the time limit to kStartCheckMaxMs,
 * runs the contestant through runOnHerd, and passes the artifacts to refusalOf. It then removes
 * the run folder and its ".scratch" sibling unless a refusal is to be kept. refusalOf refuses
 * first on the sandbox's exec failure; otherwise it refuses only an abnormal end that comes before
 * any contestant line, with no judge error and no limit. Hints reads the program's "#!" line and
 * the paths in its standard error, and asks sandboxShows whether each path is hidden or simply
 * missing.
 */
#include "start_check.h"

#include <algorithm>
#include <fstream>
#include <initializer_list>

#include "shown_text.h"

namespace fs = std::filesystem;

namespace judgeall {
namespace {

const char* const kExposeHint = "name an interpreter of the system folders, or show its folder with --expose DIR";

// The interpreter that a script's "#!" line names, as written (a carriage
// return included); empty for a file that is no such script.
std::string scriptInterpreter(const fs::path& program) {
  std::ifstream in(program, std::ios::binary);
  std::string start(256, '\0');
  in.read(start.data(), static_cast<std::streamsize>(start.size()));
  // gcount gives the bytes actually read, so a file shorter than 256 bytes (or one that could not
  // be opened, giving 0) is cut to what was read, and the filler zeros never reach the checks
  // below.
  start.resize(static_cast<std::size_t>(in.gcount()));
  if (start.rfind("#!", 0) != 0) return "";
  const std::size_t from = start.find_first_not_of(" \t", 2);
  if (from == std::string::npos) return "";
  // A carriage return is not a stop character, so "#!/bin/sh\r\n" gives "/bin/sh\r". Without a
  // stop character, npos minus from makes substr take the rest of what was read.
  return start.substr(from, start.find_first_of(" \t\n", from) - from);
}

// The error_code overload answers false instead of throwing when the path cannot be checked.
bool existsHere(const fs::path& path) {
  std::error_code error;
  return fs::exists(path, error);
}

// The absolute paths that a message names ("/root/.pyenv/bin/pyenv: No
// such file or directory").
std::vector<std::string> pathsIn(const std::string& text) {
  std::vector<std::string> paths;
  for (std::size_t at = text.find('/'); at != std::string::npos; at = text.find('/', at + 1)) {
    const bool starts = at == 0 || std::string(" \t'\"`(=[").find(text[at - 1]) != std::string::npos;
    if (!starts) continue;
    const std::size_t end = text.find_first_of(" \t\r\n'\"`:,;)]", at);
    paths.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) break;
    // The loop resumes past the path's end, so the slashes inside a path already taken are never
    // read as new starts.
    at = end;
  }
  return paths;
}

class Hints {
 public:
  // The contestant, exposed folders and sandbox flag are copied into a SandboxedRun, so
  // sandboxShows can be asked what this contestant's sandbox would show.
  Hints(const JudgeSetup& setup, const std::string& stderrStart) : stderr_(stderrStart) {
    run_.contestant = setup.contestant;
    run_.exposedFolders = setup.exposedFolders;
    run_.isolated = setup.sandboxed;
  }

  std::string forExecFailure(sandboxreport::ExecFailure kind) const {
    // The program is the first word of the contestant's command, which must not be empty.
    const std::string program = run_.contestant.front();
    const std::string interpreter = scriptInterpreter(program);
    switch (kind) {
      case sandboxreport::ExecFailure::kMissing:
        // The carriage return is tested first, because "/bin/sh\r" does not exist either and would
        // otherwise get the "does not exist" hint.
        if (!interpreter.empty() && interpreter.back() == '\r')
          return "its #! line ends in a carriage return (a file saved with Windows line ends): convert it with dos2unix";
        if (!interpreter.empty() && !existsHere(interpreter))
          return "its #! line names " + interpreter + ", which does not exist";
        if (!interpreter.empty() && hidden(interpreter)) return hiddenHint(interpreter);
        return "a program of another system or architecture, whose loader is missing, or a file it needs is missing";
      case sandboxreport::ExecFailure::kFormat:
        return "an exec format error: a program of another system or architecture, or a script without a #! line "
               "(give it one, or name its interpreter on the command line)";
      case sandboxreport::ExecFailure::kPermission:
        return permissionHint();
      case sandboxreport::ExecFailure::kOther:
      case sandboxreport::ExecFailure::kNone:
        break;
    }
    return "";
  }

  std::string forEarlyEnd() const {
    const std::string program = run_.contestant.front();
    std::vector<std::string> candidates;
    // The interpreter goes first among the candidates, so a hidden interpreter is named before any
    // hidden path in standard error.
    if (const std::string interpreter = scriptInterpreter(program); !interpreter.empty())
      candidates.push_back(interpreter);
    for (const std::string& path : pathsIn(stderr_)) candidates.push_back(path);
    for (const std::string& path : candidates) {
      if (hidden(path)) return hiddenHint(path);
    }
    const bool missedAFile = saysAny({"No such file", "cannot open", "not found", "Could not find", "could not find",
                                      "error while loading shared libraries"});
    // A missed file is blamed on the program being shown alone only in a sandboxed run, and only
    // for a program outside the system folders.
    if (missedAFile && run_.isolated && !inSystemFolders(program)) {
      return program + " lies outside the system folders and is shown alone, without the folder around it: " +
             kExposeHint + " if it needs more of its files";
    }
    // A permission complaint is checked before the generic missing-file hint but after the
    // hidden-path and outside-program hints.
    if (stderr_.find("Permission denied") != std::string::npos) return permissionHint();
    if (missedAFile) {
      return "a file that it needs is missing: check the names on its command line (relative paths are taken from "
             "the folder where judge-all runs; the program runs in a folder of its own)";
    }
    return "run it by hand in a folder that holds a herd as guess.in to see why";
  }

 private:
  bool hidden(const std::string& path) const {
    // Only an absolute path that exists on the judge's machine but is not shown to the run counts
    // as hidden; a path absent here too is merely missing.
    return !path.empty() && path[0] == '/' && existsHere(path) && !sandboxShows(run_, path);
  }

  bool saysAny(std::initializer_list<const char*> phrases) const {
    for (const char* phrase : phrases) {
      if (stderr_.find(phrase) != std::string::npos) return true;
    }
    return false;
  }

  bool inSystemFolders(const std::string& path) const {
    // This asks sandboxShows about a copy of the run with no contestant and no exposed folders, so
    // only what the sandbox shows without them counts as a system folder.
    SandboxedRun bare = run_;
    bare.contestant.clear();
    bare.exposedFolders.clear();
    return sandboxShows(bare, path);
  }

  static std::string hiddenHint(const std::string& path) {
    return path + " lies under a home folder or another place that the sandbox hides: " + kExposeHint;
  }

  std::string permissionHint() const {
    return run_.isolated ? "the program runs as a user of its own: make it, its files and the folders above them "
                           "readable and executable by all (chmod a+rx)"
                         : "make it readable and executable (chmod a+rx)";
  }

  SandboxedRun run_;
  std::string stderr_;
};

}  // namespace

std::string StartRefusal::oneLine() const {
  std::string line = what;
  if (!stderrLines.empty()) {
    line += "; its standard error began: ";
    // The standard error lines are joined with " | ", with no separator before the first.
    for (std::size_t i = 0; i < stderrLines.size(); ++i) line += (i ? " | " : "") + stderrLines[i];
  }
  if (!hint.empty()) line += "; try: " + hint;
  return line;
}

std::string StartRefusal::lines() const {
  std::string text = what + "\n";
  if (!stderrLines.empty()) text += "  its standard error began:\n";
  for (const std::string& line : stderrLines) text += "    " + line + "\n";
  if (!hint.empty()) text += "  try: " + hint + "\n";
  return text;
}

std::optional<StartRefusal> refusalOf(const JudgeSetup& setup, const RunArtifacts& artifacts,
                                      const std::string& stderrStart) {
  // A run without a sandbox report is judged on a default-constructed Report.
  const sandboxreport::Report sandbox = artifacts.sandbox.value_or(sandboxreport::Report{});
  const Hints hints(setup, stderrStart);
  StartRefusal refusal;
  refusal.stderrLines = stderrStartLines(stderrStart);
  // An exec failure decides the refusal, but only when runtimer actually started; classify and the
  // transcript are not consulted then.
  if (artifacts.runner.started && sandbox.execFailure != sandboxreport::ExecFailure::kNone) {
    refusal.what = "its program cannot be run: " + shownText(sandbox.execFailureMessage);
    refusal.hint = shownText(hints.forExecFailure(sandbox.execFailure));
    return refusal;
  }
  // The judge's failures and the limits say nothing of its start.
  HerdOutcome outcome;
  classify(artifacts, setup.timeLimitMs, outcome);
  const bool limited = outcome.verdict == Verdict::TimeLimit || outcome.verdict == Verdict::MemoryLimit;
  // The run does not show a failed start if there is a judge error, a time or memory limit, no
  // transcript, any contestant line, an incomplete report, or outputClosed set.
  if (outcome.verdict == Verdict::JudgeError || limited || !artifacts.transcript ||
      artifacts.transcript->contestantLines > 0 || !sandbox.complete || sandbox.outputClosed) {
    return std::nullopt;
  }
  const std::string end = abnormalEnd(sandbox);
  if (end.empty()) return std::nullopt;
  refusal.what = "it ended before its first line to the grader: " + end;
  refusal.hint = shownText(hints.forEarlyEnd());
  return refusal;
}

std::optional<StartRefusal> checkStart(const JudgeSetup& setup, const fs::path& herdFile, const fs::path& folder,
                                       int slot, bool keep) {
  JudgeSetup check = setup;
  // The check keeps the setup's time limit when it is shorter than kStartCheckMaxMs; for example,
  // 1000 ms stays 1000 and 10000 ms becomes 3000.
  check.timeLimitMs = std::min(setup.timeLimitMs, kStartCheckMaxMs);
  RunArtifacts artifacts;
  std::string failure;
  std::optional<StartRefusal> refusal;
  // A run that runOnHerd could not carry out, or one met by a stop request, refuses nothing.
  if (runOnHerd(check, herdFile, folder, slot, artifacts, failure) && !(setup.stop && *setup.stop)) {
    refusal = refusalOf(check, artifacts, artifacts.stderrStart);
  }
  // The folder and its ".scratch" sibling are kept only for a refusal with keep set. Removal
  // errors are ignored, so cleanup never fails the check.
  if (!refusal || !keep) {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    fs::remove_all(folder.string() + ".scratch", ignored);
  }
  return refusal;
}

}  // namespace judgeall
