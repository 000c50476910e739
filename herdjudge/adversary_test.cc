#include "adversary.h"

#include <gtest/gtest.h>

#include "grader_state.h"
#include "testing/grader_test_support.h"

namespace herdjudge {
namespace {

CowSet cows(std::initializer_list<int> numbers) {
  CowSet set;
  for (int n : numbers) set = set | singleCow(n - 1);
  return set;
}

// A run's state and search on a herd, its optimum computed.
struct GradedRun {
  explicit GradedRun(const std::string& herdText)
      : herd(read(herdText)), search(buildAnswerMasks(herd), herd.attributeCount) {
    startRun(state, herd.cowCount);
    state.optimum = search.optimum(state.possibleCows);
  }
  static Herd read(const std::string& herdText) {
    StringSource source(herdText);
    HerdReading reading = readHerd(source);
    EXPECT_TRUE(reading.ok) << reading.error;
    return reading.herd;
  }
  AnswerChoice answer(CowSet possibleCows, int attribute, int subset, TextSink& out) {
    return answerQuestion(search, state, possibleCows, attribute, subset, out);
  }
  AnswerChoice answer(CowSet possibleCows, QuestionCode code, TextSink& out) {
    return answerQuestion(search, state, possibleCows, code, out);
  }
  Herd herd;
  QuestionSearch search;
  GraderState state;
};

struct Step {
  int attribute;  // index
  int subset;
  int answer;
  CowSet possibleCows;
  std::string trace;
};

// Asks the steps in order, as questions 1, 2, ..., with verbose traces on.
void expectAnswers(const std::string& herdText, const std::vector<Step>& steps) {
  GradedRun run(herdText);
  run.state.verbose = true;
  for (const Step& step : steps) {
    SCOPED_TRACE(run.state.questionCount + 1);
    ++run.state.questionCount;
    StringSink out;
    AnswerChoice choice = run.answer(run.state.possibleCows, step.attribute, step.subset, out);
    EXPECT_EQ(choice.answer, step.answer);
    EXPECT_EQ(choice.possibleCows, step.possibleCows);
    EXPECT_EQ(out.text(), step.trace);
    run.state.possibleCows = choice.possibleCows;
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
  GradedRun four(testing::kFourCows);
  four.state.questionCount = 2;
  StringSink out;
  EXPECT_EQ(four.answer(cows({1, 2}), 8 + 8, out).answer, 0);  // {Y}: 0 vs 2 cows
  EXPECT_EQ(four.answer(cows({1, 3}), 8, out).answer, 1);
  four.state.questionCount = 3;
  EXPECT_EQ(four.answer(cows({1, 3}), 8, out).answer, 0);
  // Six cows: the same tie on question 2 is answered 0.
  GradedRun six(testing::kSixCows);
  six.state.questionCount = 2;
  EXPECT_EQ(six.answer(cows({1, 3}), 8, out).answer, 0);
  EXPECT_EQ(out.text(), "");  // no trace without verbose
}

TEST(AdversaryTest, SearchesSidesOfMoreThanThreeCowsOnly) {
  // Seven cows: attribute 3 in {X} splits them 4 to 3; the side of 4 is
  // searched, the side of 3 counts 2 without a search.
  GradedRun run("7 3 X X X X X Y X Y X X Y Y Y X X Y X Y Y Y X");
  StringSink out;
  ++run.state.questionCount;
  AnswerChoice choice = run.answer(run.state.possibleCows, 2, 1, out);
  EXPECT_EQ(countCows(choice.possibleCows), 4);
  MemoTable::Bounds bounds;
  ASSERT_TRUE(run.search.memo().find(choice.possibleCows, bounds));
  EXPECT_EQ(bounds.lower, bounds.upper);
  EXPECT_FALSE(run.search.memo().find(andNot(run.state.possibleCows, choice.possibleCows), bounds));
}

}  // namespace
}  // namespace herdjudge
