#include "adversary.h"

#include <gtest/gtest.h>

#include "grader_state.h"
#include "grader_test_support.h"

namespace herdjudge {
namespace {

CowSet cows(std::initializer_list<int> numbers) {
  CowSet set;
  for (int n : numbers) set = set | singleCow(n - 1);
  return set;
}

std::unique_ptr<GraderState> stateFor(const std::string& herdText) {
  StringSource source(herdText);
  HerdReading reading = readHerd(source);
  EXPECT_TRUE(reading.ok) << reading.error;
  auto state = std::make_unique<GraderState>();
  loadHerd(*state, reading.herd);
  computeOptimum(*state);
  return state;
}

struct Step {
  int attribute;  // index
  int subset;
  int answer;
  CowSet poss;
  std::string trace;
};

// Asks the steps in order, as questions 1, 2, ..., with verbose traces on.
void expectAnswers(const std::string& herdText, const std::vector<Step>& steps) {
  auto state = stateFor(herdText);
  state->verbose = true;
  for (const Step& step : steps) {
    SCOPED_TRACE(state->questionCount + 1);
    ++state->questionCount;
    StringSink out;
    AnswerChoice choice = answerQuestion(*state, state->poss, step.attribute, step.subset, out);
    EXPECT_EQ(choice.answer, step.answer);
    EXPECT_EQ(choice.poss, step.poss);
    EXPECT_EQ(out.text(), step.trace);
    state->poss = choice.poss;
  }
}

TEST(AdversaryTest, FourCowsTieIsAnsweredOneOnlyOnTheSecondQuestion) {
  expectAnswers(testing::kFourCows,
                {{0, 1, 0, cows({3, 4}), "fcnt = 2; tcnt = 2\nfquestions = 1; tquestions = 1\n"},
                 {1, 1, 1, cows({3}), "fcnt = 1; tcnt = 1\nfquestions = 0; tquestions = 0\n"}});
  expectAnswers(testing::kFourCows,
                {{0, 3, 1, cows({1, 2, 3, 4}),
                  "fcnt = 0; tcnt = 4\nfquestions = -1; tquestions = 2\n"},
                 {0, 1, 1, cows({1, 2}), "fcnt = 2; tcnt = 2\nfquestions = 1; tquestions = 1\n"},
                 {1, 1, 0, cows({2}), "fcnt = 1; tcnt = 1\nfquestions = 0; tquestions = 0\n"}});
}

TEST(AdversaryTest, SixCowsKeepTheSideThatNeedsMore) {
  expectAnswers(testing::kSixCows,
                {{0, 1, 0, cows({3, 4, 5, 6}),
                  "fcnt = 4; tcnt = 2\nfquestions = 2; tquestions = 1\n"},
                 {0, 2, 0, cows({5, 6}), "fcnt = 2; tcnt = 2\nfquestions = 1; tquestions = 1\n"},
                 {1, 1, 0, cows({6}), "fcnt = 1; tcnt = 1\nfquestions = 0; tquestions = 0\n"}});
}

TEST(AdversaryTest, QuestionsThatSplitNothingKeepPoss) {
  // All three values; an attribute the herd lacks; digits 0 and 9, which
  // name no attribute at all; and a question asked with one cow left.
  const std::string six = testing::kSixCows;
  const CowSet all = cows({1, 2, 3, 4, 5, 6});
  expectAnswers(six, {{1, 7, 1, all, "fcnt = 0; tcnt = 6\nfquestions = -1; tquestions = 3\n"}});
  for (int attribute : {2, 7, -1, 8})
    expectAnswers(six, {{attribute, 1, 0, all,
                         "fcnt = 6; tcnt = 0\nfquestions = 3; tquestions = -1\n"}});
  expectAnswers(testing::kFourCows,
                {{0, 1, 0, cows({3, 4}), "fcnt = 2; tcnt = 2\nfquestions = 1; tquestions = 1\n"},
                 {1, 2, 1, cows({4}), "fcnt = 1; tcnt = 1\nfquestions = 0; tquestions = 0\n"},
                 {0, 5, 0, cows({4}), "fcnt = 1; tcnt = 0\nfquestions = 0; tquestions = -1\n"},
                 {1, 6, 1, cows({4}), "fcnt = 0; tcnt = 1\nfquestions = -1; tquestions = 0\n"}});
}

TEST(AdversaryTest, FullTieOnTheSecondQuestionDependsOnlyOnTheHerdSize) {
  // Four cows: the tie on question 2 is answered 1 even with two cows left.
  auto four = stateFor(testing::kFourCows);
  four->questionCount = 2;
  StringSink out;
  EXPECT_EQ(answerQuestion(*four, cows({1, 2}), 8 + 8, out).answer, 0);  // {Y}: 0 vs 2 cows
  EXPECT_EQ(answerQuestion(*four, cows({1, 3}), 8, out).answer, 1);
  four->questionCount = 3;
  EXPECT_EQ(answerQuestion(*four, cows({1, 3}), 8, out).answer, 0);
  // Six cows: the same tie on question 2 is answered 0.
  auto six = stateFor(testing::kSixCows);
  six->questionCount = 2;
  EXPECT_EQ(answerQuestion(*six, cows({1, 3}), 8, out).answer, 0);
  EXPECT_EQ(out.text(), "");  // no trace without verbose
}

TEST(AdversaryTest, LooksUpSidesOfMoreThanThreeCowsOnly) {
  // Seven cows over one attribute value each side: a side of 4 is recorded.
  auto state = stateFor("7 3 X X X X X Y X Y X X Y Y Y X X Y X Y Y Y X");
  StringSink out;
  ++state->questionCount;
  AnswerChoice choice = answerQuestion(*state, state->poss, 2, 1, out);  // attribute 3 in {X}
  EXPECT_EQ(countCows(choice.poss), 4);
  EXPECT_NE(state->memo.find(choice.poss), nullptr);
  EXPECT_EQ(state->memo.find(andNot(state->poss, choice.poss)), nullptr);  // 3 cows: no lookup
}

}  // namespace
}  // namespace herdjudge
