#include "judging.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string_view>

#include "command_line.h"
#include "herd.h"
#include "relay_output.h"
#include "result_text.h"
#include "runner_report.h"
#include "shown_text.h"
#include "stdio_streams.h"

namespace judgeall {
namespace {

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    result.push_back(line);
  }
  return result;
}

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// A verdict is a few hundred bytes at most: the grader quotes no line
// longer than 255 characters and lists at most 50 cows.
constexpr std::size_t kMaxResultBytes = 4096;
// What is kept of one transcript line, and of runtimer's report.
constexpr std::size_t kKeptLineBytes = 300;
constexpr std::size_t kMaxReportBytes = 4096;
// judge-sandbox writes a few hundred short records at most.
constexpr std::size_t kMaxSandboxReportBytes = 64 * 1024;

// The file's first `limit` bytes; `whole` tells whether that was all.
std::optional<std::string> readBounded(const std::filesystem::path& file, std::size_t limit, bool& whole) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string content(limit + 1, '\0');
  in.read(content.data(), static_cast<std::streamsize>(content.size()));
  content.resize(static_cast<std::size_t>(in.gcount()));
  whole = content.size() <= limit;
  if (!whole) content.resize(limit);
  return content;
}

// Reads one line of any length, keeping at most `keep` bytes of it; false
// at the end of the stream.
bool readBoundedLine(std::istream& in, std::string& line, std::size_t keep) {
  line.clear();
  bool any = false;
  for (int c; (c = in.get()) != std::char_traits<char>::eof();) {
    any = true;
    if (c == '\n') break;
    if (line.size() < keep) line += static_cast<char>(c);
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return any;
}

void judgeError(HerdOutcome& outcome, const std::string& why) {
  outcome.verdict = Verdict::JudgeError;
  outcome.score = 0;
  outcome.detail = why;
}

// Reads runtimer's report; false when the run failed on the judge's side.
bool readRunnerReport(const RunArtifacts& artifacts, HerdOutcome& outcome, bool& timeLimit) {
  if (!artifacts.runner.started) {
    judgeError(outcome, "runtimer cannot start: " + artifacts.runner.startError);
    return false;
  }
  if (artifacts.runner.killedAtCap) {
    judgeError(outcome, "runtimer did not end long after the time limit");
    return false;
  }
  // The relay's standard output comes first, in the same file.
  const auto report = lines(artifacts.runnerOutput);
  for (const std::string& line : report) {
    if (line == relay::kCannotRunChild) {
      judgeError(outcome, "relay cannot start the contestant or herdjudge");
      return false;
    }
  }
  const std::string last = report.empty() ? "" : report.back();
  if (last == runtimer::kTimeLimitReport) {
    timeLimit = true;
    return true;
  }
  if (auto ms = runtimer::reportedTime(last)) {
    outcome.timeMs = *ms;
    return true;
  }
  judgeError(outcome, "runtimer: " + (last.empty() ? std::string("no report") : last));
  return false;
}

// A reply that ends the dialogue: the one that goes with a score or with WRONG.
bool endsDialogue(std::string_view reply) {
  return reply == herdkit::finalReply(herdkit::ResultKind::kScore) ||
         reply == herdkit::finalReply(herdkit::ResultKind::kWrong);
}

// An answer to a question, or the last reply.
bool isDialogueReply(std::string_view line) { return line == "0" || line == "1" || endsDialogue(line); }

// An empty or missing result.txt: the grader was stopped before its
// verdict. The transcript tells who ended the run, the sandbox's report how
// the contestant ended.
void judgeWithoutVerdict(const TranscriptSummary& transcript, const sandboxreport::Report& sandbox,
                         HerdOutcome& outcome) {
  if (!transcript.strangeReply.empty()) {
    judgeError(outcome, "herdjudge stopped: " + transcript.strangeReply);
  } else if (endsDialogue(transcript.lastGraderReply)) {
    judgeError(outcome, "herdjudge replied " + transcript.lastGraderReply + " but left no verdict");
  } else if (transcript.endedChild == 1) {
    // The contestant's output ends only once the sandbox's report is
    // complete; before that, the relay stops reading only at a line longer
    // than it takes, and what the contestant does after that (ending by
    // SIGPIPE, say) is no longer its run's end.
    outcome.score = 0;
    if (!sandbox.complete || sandbox.outputClosed) {
      outcome.verdict = Verdict::FormatFault;
      outcome.detail = "no claim: a line longer than 1 MiB";
    } else if (const std::string end = abnormalEnd(sandbox); !end.empty()) {
      outcome.verdict = Verdict::RunError;
      outcome.detail = end;
    } else {
      outcome.verdict = Verdict::FormatFault;
      outcome.detail = "no claim: the program ended";
    }
  } else if (transcript.endedChild == 2) {
    judgeError(outcome, "herdjudge ended without a verdict");
  } else {
    judgeError(outcome, "no verdict and no complete transcript");
  }
}

Verdict verdictOf(herdkit::ResultKind kind) {
  switch (kind) {
    case herdkit::ResultKind::kScore: return Verdict::Ok;
    case herdkit::ResultKind::kWrong: return Verdict::Wrong;
    case herdkit::ResultKind::kFormatFault: break;
  }
  return Verdict::FormatFault;
}

// The verdict counts only in the form that the grader writes and only when
// the transcript's last grader reply agrees: DONE for a score, ABORT for
// WRONG, neither for a format fault.
void readVerdict(const RunArtifacts& artifacts, HerdOutcome& outcome) {
  const TranscriptSummary transcript = artifacts.transcript.value_or(TranscriptSummary{});
  if (artifacts.resultTooLarge) {
    judgeError(outcome, "result.txt is larger than any verdict");
    return;
  }
  const std::string text = artifacts.result.value_or("");
  if (text.empty()) {
    judgeWithoutVerdict(transcript, artifacts.sandbox.value_or(sandboxreport::Report{}), outcome);
    return;
  }
  const auto reading = herdkit::readResultText(text);
  if (!reading) {
    judgeError(outcome, "result.txt holds no verdict of the grader: " + lines(text).front());
    return;
  }
  const Verdict verdict = verdictOf(reading->kind);
  const std::string& reply = transcript.lastGraderReply;
  // A format fault ends the dialogue without a reply of its own, so the
  // last one must be no final reply.
  const std::string_view finalReply = herdkit::finalReply(reading->kind);
  const bool agrees = finalReply.empty() ? !endsDialogue(reply) : reply == finalReply;
  if (!artifacts.transcript || !agrees) {
    judgeError(outcome, std::string("result.txt (") + verdictName(verdict) +
                            ") does not agree with the transcript's last grader reply (" +
                            (transcript.graderReplied ? reply : "none") + ")");
    return;
  }
  outcome.verdict = verdict;
  outcome.score = reading->score;
  outcome.detail = reading->detail;
}

}  // namespace

const char* verdictName(Verdict verdict) {
  switch (verdict) {
    case Verdict::Ok: return "OK";
    case Verdict::Wrong: return "WRONG";
    case Verdict::FormatFault: return "format fault";
    case Verdict::RunError: return "Run error";
    case Verdict::MemoryLimit: return "Memory limit";
    case Verdict::TimeLimit: return "Time limit";
    case Verdict::JudgeError: return "judge error";
    case Verdict::Refused: return "refused";
  }
  return "judge error";
}

std::string abnormalEnd(const sandboxreport::Report& sandbox) {
  if (!sandbox.killedBy.empty()) return "killed by " + sandbox.killedBy;
  if (sandbox.exitStatus && *sandbox.exitStatus != 0) return "exit status " + std::to_string(*sandbox.exitStatus);
  return "";
}

std::string megabytesText(long long kib) { return std::to_string((kib + 1023) / 1024) + " MB"; }

TranscriptSummary summarizeTranscript(std::istream& in) {
  TranscriptSummary summary;
  bool contestantSpoke = false;
  for (std::string line; readBoundedLine(in, line, kKeptLineBytes);) {
    const relay::TranscriptEntry entry = relay::readTranscriptEntry(line);
    if (entry.kind == relay::TranscriptEntry::kEnd) {
      summary.endedChild = entry.child;
    } else if (entry.kind == relay::TranscriptEntry::kLine && entry.child == 1) {
      if (!contestantSpoke) summary.firstContestantLine = entry.text;
      contestantSpoke = true;
      ++summary.contestantLines;
      summary.questions += startsWith(entry.text, "Q");
    } else if (entry.kind == relay::TranscriptEntry::kLine) {
      summary.lastGraderReply = entry.text;
      summary.graderReplied = true;
      if (!isDialogueReply(entry.text) && summary.strangeReply.empty()) {
        summary.strangeReply = entry.text;
      }
    }
  }
  return summary;
}

void classify(const RunArtifacts& artifacts, int timeLimitMs, HerdOutcome& outcome) {
  outcome.stderrLines = stderrStartLines(artifacts.stderrStart);
  if (artifacts.transcript) outcome.questions = artifacts.transcript->questions;
  const sandboxreport::Report sandbox = artifacts.sandbox.value_or(sandboxreport::Report{});
  outcome.peakKib = sandbox.peakKib;
  bool timeLimit = false;
  if (!readRunnerReport(artifacts, outcome, timeLimit)) return;
  // Nothing of the contestant ran before the sandbox said that it starts
  // it: whatever happened then is the judge's side, a time limit included.
  if (!sandbox.started) {
    judgeError(outcome, "the sandbox could not start the program: " +
                            (sandbox.failure.empty() ? std::string("it left no report") : sandbox.failure));
    return;
  }
  if (sandbox.execFailure != sandboxreport::ExecFailure::kNone) {
    outcome.verdict = Verdict::RunError;
    outcome.score = 0;
    outcome.detail = "cannot run the program: " + sandbox.execFailureMessage;
    return;
  }
  if (timeLimit) {
    // The limit wins over whatever the run left: a contestant that printed
    // without flushing is told that it ran out of time.
    outcome.verdict = Verdict::TimeLimit;
    outcome.score = 0;
    outcome.detail = "no end within " + std::to_string(timeLimitMs) + " ms";
    if (artifacts.transcript && artifacts.transcript->contestantLines == 0)
      outcome.detail += "; no line received: does the program flush its output?";
    return;
  }
  // Only the sandbox writes its report, and the contestant can neither
  // reach it nor end the sandbox: a failure in it is the judge's.
  if (!sandbox.failure.empty()) {
    judgeError(outcome, "the sandbox failed: " + sandbox.failure);
    return;
  }
  if (sandbox.wentOverMemory()) {
    outcome.verdict = Verdict::MemoryLimit;
    outcome.score = 0;
    outcome.detail = "held more than its limit of " + megabytesText(sandbox.memoryLimitKib);
    return;
  }
  readVerdict(artifacts, outcome);
}

namespace {

// The command line of relay's first child: the contestant in its sandbox,
// or under the sandbox's supervisor alone when the judge turned the
// sandbox off.
// Writes the herd as the contest systems' packages send it to the
// contestant, from the run's guess.in; false, with the judge error, when
// it cannot.
bool writeHerdOnStdin(const std::filesystem::path& workDir, std::string& failure) {
  // Read as the grader reads it, in text mode.
  std::FILE* herd = std::fopen((workDir / "guess.in").string().c_str(), "r");
  herdjudge::HerdReading reading;
  if (herd == nullptr) {
    reading.error = "the file cannot be opened";
  } else {
    herdjudge::FileSource source(herd);
    reading = herdjudge::readHerd(source);
    std::fclose(herd);
  }
  if (!reading.ok) {
    failure = "cannot read the herd for the contestant's standard input: " + reading.error;
    return false;
  }
  std::ofstream out(workDir / kHerdOnStdinFile, std::ios::binary);
  out << herdjudge::herdAnnouncement(reading.herd);
  out.close();
  if (!out) {
    failure = std::string("cannot write ") + kHerdOnStdinFile + " into " + workDir.string();
    return false;
  }
  return true;
}

std::string contestantCommandLine(const JudgeSetup& setup, const std::filesystem::path& workDir, int slot) {
  SandboxedRun run;
  run.contestant = setup.contestant;
  if (setup.herdOnStdin) run.stdinPrefixFile = workDir / kHerdOnStdinFile;
  else run.herdFile = workDir / "guess.in";
  run.runDir = workDir;
  run.scratchDir = workDir.string() + ".scratch";
  run.runsRoot = setup.runsRoot;
  run.exposedFolders = setup.exposedFolders;
  run.slot = slot;
  run.limits = setup.limits;
  run.isolated = setup.sandboxed;
  return sandboxedCommandLine(run);
}

void gatherRun(const std::filesystem::path& workDir, RunArtifacts& artifacts) {
  artifacts.runnerOutput = readStart(workDir / "runtimer.out", kMaxReportBytes).value_or("");
  bool whole = true;
  artifacts.result = readBounded(workDir / "result.txt", kMaxResultBytes, whole);
  artifacts.resultTooLarge = !whole;
  std::ifstream transcript(workDir / "logfile.log", std::ios::binary);
  if (transcript) artifacts.transcript = summarizeTranscript(transcript);
  if (const auto report = readStart(workDir / kSandboxReportFile, kMaxSandboxReportBytes)) {
    artifacts.sandbox = sandboxreport::parse(*report);
  }
  artifacts.stderrStart = readStderrStart(workDir);
}

}  // namespace

bool runOnHerd(const JudgeSetup& setup, const std::filesystem::path& herdFile, const std::filesystem::path& workDir,
               int slot, RunArtifacts& artifacts, std::string& failure) {
  std::error_code error;
  if (!std::filesystem::create_directories(workDir, error)) {
    failure = "cannot make the fresh folder " + workDir.string() + (error ? ": " + error.message() : ": it exists");
    return false;
  }
  std::filesystem::copy_file(herdFile, workDir / "guess.in", error);
  // The contestant runs as a user of its own and must read the copy,
  // whatever the original's permissions.
  if (!error) {
    using std::filesystem::perms;
    std::filesystem::permissions(workDir / "guess.in",
                                 perms::owner_read | perms::owner_write | perms::group_read | perms::others_read, error);
  }
  if (error) {
    failure = "cannot copy the herd: " + error.message();
    return false;
  }
  if (setup.herdOnStdin && !writeHerdOnStdin(workDir, failure)) return false;
  const std::string relayLine = platform::joinCommandLine(
      {setup.relay.string(), contestantCommandLine(setup, workDir, slot), setup.herdjudge.string()});
  artifacts.runner = runCommand({{setup.runtimer.string(), relayLine, std::to_string(setup.timeLimitMs)},
                                 workDir, workDir / "runtimer.out", workDir / "runtimer.err",
                                 2 * setup.timeLimitMs + 10000, setup.stop});
  gatherRun(workDir, artifacts);
  return true;
}

HerdOutcome judgeHerd(const JudgeSetup& setup, const std::filesystem::path& herdFile,
                      const std::filesystem::path& workDir, int slot) {
  HerdOutcome outcome;
  outcome.herd = herdFile.string();
  outcome.workDir = workDir;
  RunArtifacts artifacts;
  std::string failure;
  if (!runOnHerd(setup, herdFile, workDir, slot, artifacts, failure)) {
    judgeError(outcome, failure);
    return outcome;
  }
  classify(artifacts, setup.timeLimitMs, outcome);
  return outcome;
}

std::optional<std::string> readStart(const std::filesystem::path& file, std::size_t limit) {
  bool whole = true;
  return readBounded(file, limit, whole);
}

std::vector<std::string> stderrStartLines(const std::string& stderrStart) {
  constexpr std::size_t kLines = 3, kLineBytes = 160;
  std::vector<std::string> lines;
  std::size_t from = 0;
  while (from < stderrStart.size() && lines.size() < kLines) {
    std::size_t end = stderrStart.find('\n', from);
    if (end == std::string::npos) end = stderrStart.size();
    std::string line = stderrStart.substr(from, end - from);
    from = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    const bool cut = line.size() > kLineBytes;
    if (cut) line.resize(kLineBytes);
    lines.push_back(shownText(line) + (cut ? "..." : ""));
  }
  return lines;
}

std::string readStderrStart(const std::filesystem::path& runDir) {
  // Enough for the lines that are shown, however many empty ones come first.
  constexpr std::size_t kStartBytes = 4096;
  return readStart(runDir / kContestantStderrFile, kStartBytes).value_or("");
}

}  // namespace judgeall
