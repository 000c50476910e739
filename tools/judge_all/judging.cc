#include "judging.h"

#include <charconv>
#include <fstream>
#include <sstream>

#include "command_line.h"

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

std::optional<int> wholeNumber(const std::string& text) {
  int value = 0;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
  return value;
}

bool startsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

std::optional<std::string> readWholeFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

std::string joined(const std::vector<std::string>& parts, std::size_t from) {
  std::string text;
  for (std::size_t i = from; i < parts.size(); ++i) {
    const auto first = parts[i].find_first_not_of(" \t");
    if (first == std::string::npos) continue;
    if (!text.empty()) text += ' ';
    text += parts[i].substr(first, parts[i].find_last_not_of(" \t") + 1 - first);
  }
  return text;
}

void judgeError(HerdOutcome& outcome, const std::string& why) {
  outcome.verdict = Verdict::JudgeError;
  outcome.score = 0;
  outcome.detail = why;
}

// The grader run alone on the herd must end with its format fault for the
// empty input (status 1); anything else means it cannot judge this herd.
bool graderAcceptsHerd(const RunArtifacts& artifacts, HerdOutcome& outcome) {
  const CommandOutcome& check = artifacts.graderCheck;
  if (!check.started) {
    judgeError(outcome, "herdjudge cannot start: " + check.startError);
  } else if (check.killedAtCap) {
    judgeError(outcome, "herdjudge took too long to read the herd");
  } else if (check.exitCode != 1) {
    const auto errors = lines(artifacts.graderCheckErrors);
    judgeError(outcome, "herdjudge cannot judge the herd (exit status " +
                            std::to_string(check.exitCode) + ")" +
                            (errors.empty() ? "" : ": " + errors.front()));
  } else {
    return true;
  }
  return false;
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
  const auto report = lines(artifacts.runnerOutput);
  for (const std::string& line : report) {
    if (line == "CreateProcess error") {
      judgeError(outcome, "relay cannot start the contestant or herdjudge");
      return false;
    }
  }
  const std::string last = report.empty() ? "" : report.back();
  const std::string suffix = " milliseconds";
  if (last == "Time limit") {
    timeLimit = true;
    return true;
  }
  if (last.size() > suffix.size() && last.compare(last.size() - suffix.size(), suffix.size(), suffix) == 0) {
    if (auto ms = wholeNumber(last.substr(0, last.size() - suffix.size()))) {
      outcome.timeMs = *ms;
      return true;
    }
  }
  judgeError(outcome, "runtimer: " + (last.empty() ? std::string("no report") : last));
  return false;
}

// An empty or missing result.txt: the grader was stopped before its
// verdict. The transcript tells who ended the run.
void judgeWithoutVerdict(const RunArtifacts& artifacts, HerdOutcome& outcome) {
  const auto entries = lines(artifacts.transcript.value_or(""));
  for (const std::string& entry : entries) {
    if (!startsWith(entry, "2: ")) continue;
    const std::string reply = entry.substr(3);
    if (reply != "0" && reply != "1" && reply != "DONE" && reply != "ABORT") {
      judgeError(outcome, "herdjudge stopped: " + reply);
      return;
    }
  }
  const std::string last = entries.empty() ? "" : entries.back();
  if (last == "1 terminated") {
    outcome.verdict = Verdict::FormatFault;
    outcome.score = 0;
    outcome.detail = "the program ended without a claim";
  } else if (last == "2 terminated") {
    judgeError(outcome, "herdjudge ended without a verdict");
  } else {
    judgeError(outcome, "no verdict and no complete transcript");
  }
}

void readVerdict(const RunArtifacts& artifacts, HerdOutcome& outcome) {
  const std::string text = artifacts.result.value_or("");
  const auto result = lines(text);
  const std::string formatFault = "Wrong: unexpected input format: ";
  if (result.empty()) {
    judgeWithoutVerdict(artifacts, outcome);
  } else if (result.size() >= 2 && wholeNumber(result[0]) && startsWith(result[1], "OK")) {
    outcome.verdict = Verdict::Ok;
    outcome.score = *wholeNumber(result[0]);
    outcome.detail = result[1].substr(2);
  } else if (result[0] == "WRONG") {
    outcome.verdict = Verdict::Wrong;
    outcome.score = 0;
    outcome.detail = joined(result, 1);
  } else if (startsWith(result[0], formatFault)) {
    outcome.verdict = Verdict::FormatFault;
    outcome.score = 0;
    outcome.detail = result[0];
  } else {
    judgeError(outcome, "result.txt holds no verdict: " + result[0]);
  }
}

}  // namespace

const char* verdictName(Verdict verdict) {
  switch (verdict) {
    case Verdict::Ok: return "OK";
    case Verdict::Wrong: return "WRONG";
    case Verdict::FormatFault: return "format fault";
    case Verdict::TimeLimit: return "Time limit";
    case Verdict::JudgeError: return "judge error";
  }
  return "judge error";
}

int countQuestions(const std::string& transcript) {
  int count = 0;
  for (const std::string& entry : lines(transcript)) count += startsWith(entry, "1: Q");
  return count;
}

std::optional<std::pair<int, int>> readHerdSize(const std::string& herdText) {
  std::istringstream in(herdText);
  std::string cows, attributes;
  if (!(in >> cows >> attributes)) return std::nullopt;
  auto c = wholeNumber(cows), a = wholeNumber(attributes);
  if (!c || !a) return std::nullopt;
  return std::pair{*c, *a};
}

void classify(const RunArtifacts& artifacts, int timeLimitMs, HerdOutcome& outcome) {
  if (artifacts.transcript) outcome.questions = countQuestions(*artifacts.transcript);
  if (!graderAcceptsHerd(artifacts, outcome)) return;
  bool timeLimit = false;
  if (!readRunnerReport(artifacts, outcome, timeLimit)) return;
  if (timeLimit) {
    outcome.verdict = Verdict::TimeLimit;
    outcome.score = 0;
    outcome.detail = "no end within " + std::to_string(timeLimitMs) + " ms";
    return;
  }
  readVerdict(artifacts, outcome);
}

HerdOutcome judgeHerd(const JudgeSetup& setup, const std::filesystem::path& herdFile,
                      const std::filesystem::path& workDir) {
  HerdOutcome outcome;
  outcome.herd = herdFile.filename().string();
  outcome.workDir = workDir;
  const auto herdText = readWholeFile(herdFile);
  if (!herdText) {
    judgeError(outcome, "cannot read " + herdFile.string());
    return outcome;
  }
  if (auto size = readHerdSize(*herdText)) std::tie(outcome.cows, outcome.attributes) = *size;

  std::error_code error;
  if (!std::filesystem::create_directories(workDir, error)) {
    judgeError(outcome, "cannot make the fresh folder " + workDir.string() +
                            (error ? ": " + error.message() : ": it exists"));
    return outcome;
  }
  std::filesystem::copy_file(herdFile, workDir / "guess.in", error);
  if (error) {
    judgeError(outcome, "cannot copy the herd: " + error.message());
    return outcome;
  }

  RunArtifacts artifacts;
  // herdjudge alone first, in a folder of its own, so that a herd it
  // refuses shows as a judge error whatever the contestant does.
  const auto checkDir = workDir / "grader-check";
  std::filesystem::create_directory(checkDir, error);
  artifacts.graderCheck = runCommand({{setup.herdjudge.string(), (workDir / "guess.in").string()},
                                      checkDir, checkDir / "stdout.txt", checkDir / "stderr.txt",
                                      std::max(60000, setup.timeLimitMs)});
  artifacts.graderCheckErrors = readWholeFile(checkDir / "stderr.txt").value_or("");
  std::filesystem::remove_all(checkDir, error);

  if (artifacts.graderCheck.started && artifacts.graderCheck.exitCode == 1) {
    const std::string relayLine = platform::quoteArgument(setup.relay.string()) + " " +
                                  platform::quoteArgument(setup.contestant) + " " +
                                  platform::quoteArgument(setup.herdjudge.string());
    artifacts.runner = runCommand({{setup.runtimer.string(), relayLine, std::to_string(setup.timeLimitMs)},
                                   workDir, workDir / "runtimer.out", workDir / "runtimer.err",
                                   2 * setup.timeLimitMs + 10000});
    artifacts.runnerOutput = readWholeFile(workDir / "runtimer.out").value_or("");
    artifacts.result = readWholeFile(workDir / "result.txt");
    artifacts.transcript = readWholeFile(workDir / "logfile.log");
  }
  classify(artifacts, setup.timeLimitMs, outcome);
  return outcome;
}

}  // namespace judgeall
