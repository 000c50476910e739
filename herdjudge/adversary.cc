#include "adversary.h"

#include <string>

#include "grader_state.h"
#include "search.h"

namespace herdjudge {
namespace {

int chooseAnswer(const GraderState& state, int cowsIfNo, int cowsIfYes, int questionsIfNo,
                 int questionsIfYes) {
  if (questionsIfNo > questionsIfYes) return 0;
  if (questionsIfNo < questionsIfYes) return 1;
  if (cowsIfNo > cowsIfYes) return 0;
  if (cowsIfNo < cowsIfYes) return 1;
  // A full tie is answered 0, except on the second question of a herd of
  // exactly four cows.
  if (state.cowCount == 4 && state.questionCount == 2) return 1;
  return 0;
}

}  // namespace

AnswerChoice answerQuestion(QuestionSearch& search, const GraderState& state,
                            CowSet possibleCows, int attribute, int subset, TextSink& out) {
  bool known = attribute >= 0 && attribute < maxAttributes;
  CowSet mask = known ? search.masks()[attribute][subset] : CowSet{};
  CowSet yes = possibleCows & mask;
  CowSet no = andNot(possibleCows, mask);
  int cowsIfNo = countCows(no);
  int cowsIfYes = countCows(yes);
  // Questions still needed after keeping a side; -1 for an empty side,
  // which then loses against any side that holds a cow. The no side first.
  int questionsIfNo = search.questionsLeft(no);
  int questionsIfYes = search.questionsLeft(yes);
  if (state.verbose) {
    out.write("fcnt = " + std::to_string(cowsIfNo) + "; tcnt = " + std::to_string(cowsIfYes) +
              "\n");
    out.write("fquestions = " + std::to_string(questionsIfNo) +
              "; tquestions = " + std::to_string(questionsIfYes) + "\n");
  }
  int answer = chooseAnswer(state, cowsIfNo, cowsIfYes, questionsIfNo, questionsIfYes);
  return {answer, answer == 1 ? yes : no};
}

AnswerChoice answerQuestion(QuestionSearch& search, const GraderState& state,
                            CowSet possibleCows, QuestionCode code, TextSink& out) {
  return answerQuestion(search, state, possibleCows, code % 8, code / 8, out);
}

}  // namespace herdjudge
