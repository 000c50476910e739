/*
 * Tests judge() on hand-built grader states: correct claims scored against the optimum, premature
 * claims that list the cows still possible, wrong claims that name the eliminating answer, and an
 * in-memory run whose result sink fails to flush.
 */
#include "verdict.h"

#include <gtest/gtest.h>

#include "grader_state.h"
#include "testing/grader_test_support.h"

namespace herdjudge {
namespace {

// Sets only cow count and possible cows; history, optimum and question count keep whatever the
// test gave the reused state.
GraderState& withPossibleCows(GraderState& state, int cowCount, CowSet possibleCows) {
  state.cowCount = cowCount;
  state.possibleCows = possibleCows;
  return state;
}

TEST(VerdictTest, CorrectClaims) {
  GraderState state;
  withPossibleCows(state, 50, singleCow(39));
  state.optimum = 6;
  const DialogueEnd claim40{DialogueEnd::kClaim, 40, ""};
  struct Case {
    int questions;
    std::string text;
  };
  // Question counts below, at and above the optimum of 6; only 4, below the optimum, adds a second
  // line.
  const Case cases[] = {{4, "10\nOKStudent is better than us.\n"}, {6, "10\nOK"},
                        {7, "8\nOK"},  {8, "5\nOK"}, {11, "4\nOK"}, {12, "3\nOK"}};
  for (const Case& c : cases) {
    state.questionCount = c.questions;
    Ending v = judge(state, claim40);
    EXPECT_EQ(v.resultText, c.text);
    EXPECT_EQ(v.reply, "DONE\n");
    EXPECT_EQ(v.exitStatus, 0);
  }
}

TEST(VerdictTest, PrematureClaimListsCowsInOrderWhateverIsClaimed) {
  GraderState state;
  const std::string head =
      "WRONG\nThe following cows are still consistent with the answers given:\n    ";
  for (int claim : {3, 17, 0, 99}) {
    withPossibleCows(state, 20, singleCow(2) | singleCow(16));
    // Cows 2 and 16 (zero-based) print as 3 and 17, ascending, whatever is claimed, even 0 or 99
    // outside the herd.
    EXPECT_EQ(judge(state, {DialogueEnd::kClaim, claim, ""}).resultText, head + " 3 17\n");
  }
  withPossibleCows(state, 40, singleCow(39) | singleCow(0));
  Ending v = judge(state, {DialogueEnd::kClaim, 1, ""});
  EXPECT_EQ(v.resultText, head + " 1 40\n");
  EXPECT_EQ(v.reply, "ABORT\n");
}

TEST(VerdictTest, WrongClaimNamesTheFirstAnswerThatLeftTheCowOut) {
  GraderState state;
  withPossibleCows(state, 10, singleCow(0));
  CowSet both = singleCow(0) | singleCow(6);
  // Cow 7 (index 6) is still possible after answers 1 and 2 and gone after entry 3, so query #3 is
  // named with its raw text, tab included.
  state.history = {{"Q 1 X", both, 1}, {"Q 2 Y", both, 1}, {"Q\t3 Z", singleCow(0), 0},
                   {"Q 4 X", singleCow(0), 1}};
  state.questionCount = 4;
  Ending v = judge(state, {DialogueEnd::kClaim, 7, ""});
  EXPECT_EQ(v.resultText,
            "WRONG\nYour program claims the solution is cow 7,\n"
            "but cow 7 was eliminated by query #3 (Q\t3 Z) with response 0.\n");
  EXPECT_EQ(v.exitStatus, 0);
}

// A verdict that cannot be stored must not pass for a judged run.
TEST(VerdictTest, ResultFileThatFailsIsAJudgeSideStop) {
  class FailingSink : public StringSink {
   public:
    bool flush() override { return false; }
  };
  StringSource in("Q 1 X\nQ 2 X\nC 3\n");
  StringSink out, err;
  FailingSink result;
  GraderIo io{in, out, result, err, [](const std::string&) {
                return std::unique_ptr<ByteSource>(
                    std::make_unique<StringSource>(testing::kFourCows));
              }};
  // The result sink's failed flush makes this status 2 rather than 0, though both questions were
  // answered.
  EXPECT_EQ(runGrader({}, io), 2);
  EXPECT_EQ(out.text(), "0\n1\n");  // no DONE
  EXPECT_EQ(err.text(), "herdjudge: the verdict could not be written to result.txt\n");
}

}  // namespace
}  // namespace herdjudge
