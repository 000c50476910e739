// The model contestant: always asks a question that minimises the worst
// case, and claims the cow once one is left.
#include <cstdio>
#include <string_view>

#include "play.h"

namespace {

constexpr char kUsage[] =
    "usage: model-contestant [HERD]\n"
    "Plays the contestant's side of the cow-guessing dialogue over standard input and\n"
    "output: reads the herd HERD (default guess.in; - reads it from standard input ahead\n"
    "of the dialogue), always asks a question that minimises the worst case, and claims\n"
    "the cow once one is left. It scores 10 on every valid herd.\n"
    "Exit status: 0 after the dialogue, 2 when the herd cannot be read or the replies\n"
    "fit no cow (one line on standard error says why).\n";

}  // namespace

int main(int argc, char** argv) {
  using namespace contestant;
  if (argc > 1 && std::string_view(argv[1]) == "--help") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  return runContestant(argc, argv, "model-contestant", [](const Herd& herd, Referee& referee) {
    WorstCaseSearch search(herd);
    referee.claim(narrowDown(search, referee, search.wholeHerd()));
  });
}
