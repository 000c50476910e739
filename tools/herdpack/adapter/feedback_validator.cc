#include "feedback_validator.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "contest_run.h"
#include "stdio_streams.h"

namespace herdpack {
namespace {

bool readWholeFile(const std::filesystem::path& file, std::string& text) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::ostringstream content;
  content << in.rdbuf();
  text = content.str();
  return !in.bad();
}

// The folder comes with a trailing separator from some runners and without
// one from others; a path join gives the same file either way.
bool writeFeedback(const std::filesystem::path& folder, const char* name, const std::string& text) {
  std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
  out << text;
  out.flush();
  return static_cast<bool>(out);
}

int judgeError(const FeedbackRules& rules, const std::filesystem::path* folder,
               const std::string& message) {
  std::string line = rules.programName + std::string(": judge error: ") + message + "\n";
  std::fputs(line.c_str(), stderr);
  if (folder != nullptr) writeFeedback(*folder, "judgemessage.txt", escapedMessage(line));
  return kExitJudgeError;
}

}  // namespace

int runFeedbackValidator(int argc, char** argv, const FeedbackRules& rules) {
  // A contestant that has gone must not end the validator by SIGPIPE before
  // the verdict is written: its replies just fail.
  std::signal(SIGPIPE, SIG_IGN);
  if (argc < 4) {
    return judgeError(rules, nullptr,
                      "usage: " + std::string(rules.programName) +
                          " <input file> <answer file> <feedback folder> [arguments]");
  }
  const std::filesystem::path folder = argv[3];
  std::string herdText;
  if (!readWholeFile(argv[1], herdText))
    return judgeError(rules, &folder, std::string("cannot read the input file ") + argv[1]);

  herdjudge::FileSource fromContestant(stdin);
  herdjudge::FileSink toContestant(stdout);
  ContestOutcome outcome = judgeRun(argv[1], herdText, fromContestant, toContestant);
  if (outcome.end == RunEnd::kJudgeError) return judgeError(rules, &folder, outcome.message);

  bool accepted = outcome.end == RunEnd::kCorrectClaim;
  bool written = writeFeedback(folder, "judgemessage.txt", escapedMessage(outcome.message));
  if (accepted || rules.scoreWrongAnswers)
    written = writeFeedback(folder, "score.txt", std::to_string(outcome.score) + "\n") && written;
  if (!written) return judgeError(rules, nullptr, "cannot write to the feedback folder " + folder.string());
  return accepted ? kExitAccepted : kExitWrongAnswer;
}

}  // namespace herdpack
