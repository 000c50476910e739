#include "adversary.h"

#include <string>

#include "grader_state.h"
#include "search.h"

namespace herdjudge {
namespace {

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

AnswerChoice answerQuestion(QuestionSearch& search, const GraderState& state, CowSet poss,
                            int attribute, int subset, TextSink& out) {
  bool known = attribute >= 0 && attribute < maxAttributes;
  CowSet mask = known ? search.masks()[attribute][subset] : CowSet{};
  CowSet yes = poss & mask;
  CowSet no = andNot(poss, mask);
  int fcnt = countCows(no);
  int tcnt = countCows(yes);
  // Questions still needed after keeping a side; -1 for an empty side,
  // which then loses against any side that holds a cow. The no side first.
  int fquestions = search.questionsLeft(no);
  int tquestions = search.questionsLeft(yes);
  if (state.verbose) {
    out.write("fcnt = " + std::to_string(fcnt) + "; tcnt = " + std::to_string(tcnt) + "\n");
    out.write("fquestions = " + std::to_string(fquestions) +
              "; tquestions = " + std::to_string(tquestions) + "\n");
  }
  int answer = chooseAnswer(state, fcnt, tcnt, fquestions, tquestions);
  return {answer, answer == 1 ? yes : no};
}

AnswerChoice answerQuestion(QuestionSearch& search, const GraderState& state, CowSet poss,
                            QuestionCode code, TextSink& out) {
  return answerQuestion(search, state, poss, code % 8, code / 8, out);
}

}  // namespace herdjudge
