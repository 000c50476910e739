#include "grader_state.h"

namespace herdjudge {

void loadHerd(GraderState& state, const Herd& herd) {
  state.herd = herd;
  state.cowCount = herd.cowCount;
  state.attributeCount = herd.attributeCount;
  state.masks = buildAnswerMasks(herd);
  state.poss = wholeHerd(herd.cowCount);
  state.questionCount = 0;
  state.history.clear();
}

void computeOptimum(GraderState& state) {
  state.optimum = findBestQuestion(state, state.poss, 0).bestScore;
}

}  // namespace herdjudge
