/*
 * Resets the state for a new herd; verbose and optimum stay untouched.
 */
#include "grader_state.h"

namespace herdjudge {

void startRun(GraderState& state, int cowCount) {
  state.cowCount = cowCount;
  state.possibleCows = wholeHerd(cowCount);
  state.questionCount = 0;
  state.history.clear();
}

}  // namespace herdjudge
