// The output validator of a Kattis problem package (problemtools): a
// correct claim is accepted with its points in score.txt; every other end
// of the dialogue is a wrong answer, with no score.txt, which that format
// forbids on a wrong answer.
#include "feedback_validator.h"

int main(int argc, char** argv) {
  return herdpack::runFeedbackValidator(argc, argv, {"herd-kattis-validator", false});
}
