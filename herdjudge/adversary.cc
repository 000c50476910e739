#include "adversary.h"

#include <string>

#include "grader_state.h"

namespace herdjudge {
namespace {

// Questions still needed after keeping a side: its count when it has more
// than 3 cows, else its number of cows minus 1, so -1 for an empty side,
// which then loses against any side that holds a cow.
int questionsLeft(GraderState& state, CowSet side, int cows) {
  return cows > 3 ? memoLookup(state, side, 0).questions : cows - 1;
}

int chooseAnswer(const GraderState& state, int fcnt, int tcnt, int fquestions,
                 int tquestions) {
  if (fquestions > tquestions) return 0;
  if (fquestions < tquestions) return 1;
  if (fcnt > tcnt) return 0;
  if (fcnt < tcnt) return 1;
  // A full tie is answered 0, except on the second question of a herd of
  // exactly four cows.
  if (state.cowCount == 4 && state.questionCount == 2) return 1;
  return 0;
}

}  // namespace

AnswerChoice answerQuestion(GraderState& state, CowSet poss, int attribute, int subset,
                            TextSink& out) {
  bool known = attribute >= 0 && attribute < maxAttributes;
  CowSet mask = known ? state.masks[attribute][subset] : CowSet{};
  CowSet yes = poss & mask;
  CowSet no = andNot(poss, mask);
  int fcnt = countCows(no);
  int tcnt = countCows(yes);
  int fquestions = questionsLeft(state, no, fcnt);  // the no side first
  int tquestions = questionsLeft(state, yes, tcnt);
  if (state.verbose) {
    out.write("fcnt = " + std::to_string(fcnt) + "; tcnt = " + std::to_string(tcnt) + "\n");
    out.write("fquestions = " + std::to_string(fquestions) +
              "; tquestions = " + std::to_string(tquestions) + "\n");
  }
  int answer = chooseAnswer(state, fcnt, tcnt, fquestions, tquestions);
  return {answer, answer == 1 ? yes : no};
}

AnswerChoice answerQuestion(GraderState& state, CowSet poss, QuestionCode code, TextSink& out) {
  return answerQuestion(state, poss, code % 8, code / 8, out);
}

}  // namespace herdjudge
