// Runs an output validator and a contestant with their standard streams
// cross-connected, as problemtools and DOMjudge do:
//   runs_validator_against_contestant LIMIT_MS VALIDATOR ARGS... -- CONTESTANT ARGS...
// The contestant is killed at the limit (as a contest system's time limit
// does); the validator gets as long again. Prints "validator: <end>" and
// "contestant: <end>", each "exit N", "signal N" or "killed at the limit".
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "pair_runner.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc), validator, contestant;
  if (args.size() < 4) return 2;
  long long limit = std::stoll(args[0]);
  args.erase(args.begin());
  if (!pairrunner::splitAtDashes(args, validator, contestant)) return 2;
  signal(SIGPIPE, SIG_IGN);
  int toValidator[2], toContestant[2];
  if (pipe(toValidator) != 0 || pipe(toContestant) != 0) return 2;
  int v = pairrunner::start(validator, toValidator[0], toContestant[1]);
  int c = pairrunner::start(contestant, toContestant[0], toValidator[1]);
  for (int fd : {toValidator[0], toValidator[1], toContestant[0], toContestant[1]}) close(fd);
  long long start = pairrunner::nowMs();
  std::string contestantEnd = pairrunner::await(c, start + limit);
  std::string validatorEnd = pairrunner::await(v, pairrunner::nowMs() + limit);
  std::printf("validator: %s\ncontestant: %s\n", validatorEnd.c_str(), contestantEnd.c_str());
}
