// Sends a question whose value letter is in lower case.
#include "play.h"

int main(int argc, char** argv) {
  using namespace contestant;
  return runContestant(argc, argv, "sends_malformed_line",
                       [](const Herd&, Referee& referee) { referee.send("Q 1 x"); });
}
