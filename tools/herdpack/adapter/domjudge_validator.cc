// The output validator of a DOMjudge problem: a correct claim is accepted
// with its points in score.txt; every other end of the dialogue is a wrong
// answer with a score.txt of 0, since the releases that read scores read
// them for wrong answers as well.
#include "feedback_validator.h"

int main(int argc, char** argv) {
  return herdpack::runFeedbackValidator(argc, argv, {"herd-domjudge-validator", true});
}
