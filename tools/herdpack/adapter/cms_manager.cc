// The manager of a CMS task of type Communication:
//   manager <user-to-manager FIFO> <manager-to-user FIFO> < input file
// It writes the outcome, a number from 0.0 to 1.0, as the first line of
// standard output and the message as one line on standard error, and exits
// with 0. A herd that cannot be judged makes it exit with 1, which fails the
// evaluation instead of scoring the contestant.
#include <csignal>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>

#include "contest_run.h"
#include "stdio_streams.h"

namespace {

constexpr int kEvaluated = 0;
constexpr int kJudgeError = 1;

int judgeError(const std::string& message) {
  std::fprintf(stderr, "%s\n", herdpack::oneLineMessage("herd-cms-manager: " + message).c_str());
  return kJudgeError;
}

// Points of 10 as the fraction that the Sum score type multiplies by the
// test's value: 8 gives 0.8.
std::string outcomeOf(int score) {
  return std::to_string(score / 10) + "." + std::to_string(score % 10);
}

}  // namespace

int main(int argc, char** argv) {
  std::signal(SIGPIPE, SIG_IGN);
  if (argc < 3) return judgeError("usage: manager <user-to-manager FIFO> <manager-to-user FIFO>");
  std::string herdText((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
  if (std::cin.bad()) return judgeError("cannot read the input file on standard input");

  // The sandbox opens the contestant's standard input (this manager's
  // output FIFO) first and then its standard output; opening in the same
  // order keeps both sides from waiting on each other.
  std::FILE* toUser = std::fopen(argv[2], "w");
  if (toUser == nullptr) return judgeError(std::string("cannot open ") + argv[2]);
  std::FILE* fromUser = std::fopen(argv[1], "r");
  if (fromUser == nullptr) return judgeError(std::string("cannot open ") + argv[1]);

  herdjudge::FileSource fromContestant(fromUser);
  herdjudge::FileSink toContestant(toUser);
  herdpack::ContestOutcome outcome =
      herdpack::judgeRun("the input file", herdText, fromContestant, toContestant);
  std::fclose(toUser);
  std::fclose(fromUser);
  if (outcome.end == herdpack::RunEnd::kJudgeError) return judgeError(outcome.message);

  std::printf("%s\n", outcomeOf(outcome.score).c_str());
  std::fprintf(stderr, "%s\n", herdpack::oneLineMessage(outcome.message).c_str());
  if (std::fflush(stdout) != 0) return kJudgeError;
  return kEvaluated;
}
