// The main of the kit's contestant programs: the herd file is the first
// argument, guess.in without one; "-" reads the herd from standard input.
#include "play.h"

int main(int argc, char** argv) {
  return contestant::runContestant(argc > 1 ? argv[1] : "guess.in", contestant::kProgramName,
                                   contestant::play);
}
