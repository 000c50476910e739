// The main of the kit's contestant programs: the herd file is the first
// argument, guess.in without one; "-" reads the herd from standard input.
#include <cstdio>
#include <string_view>

#include "play.h"

int main(int argc, char** argv) {
  if (argc > 1 && std::string_view(argv[1]) == "--help") {
    std::printf(
        "usage: %s [HERD]\n"
        "One of the kit's contestants (model-contestant(1) tells how each plays): plays the\n"
        "contestant's side of the cow-guessing dialogue over standard input and output, on\n"
        "the herd HERD (default guess.in; - reads it from standard input ahead of the\n"
        "dialogue).\n"
        "Exit status: 0 after the dialogue, 2 when the herd cannot be read or the replies\n"
        "fit no cow (one line on standard error says why).\n",
        contestant::kProgramName);
    return 0;
  }
  return contestant::runContestant(argc > 1 ? argv[1] : "guess.in", contestant::kProgramName,
                                   contestant::play);
}
