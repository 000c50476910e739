// Dialogues replayed with the grader's adversary: the cows left and the
// questions still needed after each answer, where a contestant fell
// behind, and a refusal to draw what the transcript does not bear out.
#include "dialogue_picture.h"

#include <gtest/gtest.h>

#include <sstream>

#include "herd_check.h"

namespace contestreport {
namespace {

// Four cows of two two-valued attributes: optimum 2, every question splits
// them two and two.
const char kFourCows[] = "4 2\nX X\nX Y\nY X\nY Y\n";
// Cows 1 to 3 differ in attribute 1 alone: optimum 2, but "Q 2 Y" leaves
// three cows after its worse answer.
const char kSkewed[] = "4 2\nX X\nY X\nZ X\nX Y\n";

// Checks the herd text, then replays with a replayer of its own, so no memo carries over between
// cases; "1: " lines are the contestant's and "2: " lines the grader's.
DialoguePicture replay(const std::string& herd, const std::string& transcript) {
  herdjudge::StringSource source(herd);
  const herdcheck::HerdCheck check = herdcheck::checkHerd(source);
  EXPECT_TRUE(check.ok) << check.error;
  HerdReplayer replayer(check.herd);
  std::istringstream in(transcript);
  return replayer.replay(readTranscript(in));
}

// The defaulted == compares the three fields that stepsOf keeps, and PrintTo lets gtest show a
// mismatch as {answer, cowsLeft, stillNeeded}.
struct Step {
  int answer, cowsLeft, stillNeeded;
  bool operator==(const Step&) const = default;
};

void PrintTo(const Step& s, std::ostream* os) {
  *os << "{" << s.answer << ", " << s.cowsLeft << ", " << s.stillNeeded << "}";
}

// number, text and cowsBefore are left out here; a test of their own checks them.
std::vector<Step> stepsOf(const DialoguePicture& picture) {
  std::vector<Step> steps;
  for (const QuestionStep& s : picture.steps) steps.push_back({s.answer, s.cowsLeft, s.stillNeeded});
  return steps;
}

// In the case where every cow answers alike, Q 1 X Y gets 1 from all four cows: 4 are left, 2
// still needed, and pace 1 + 2 = 3 exceeds the optimum 2, so the picture falls behind at 1 and
// question 1 gains nothing.
TEST(Replay, DrawsEachAnsweredQuestionAgainstTheOptimum) {
  const struct {
    const char* name;
    std::string herd, transcript;
    std::vector<Step> steps;
    int fellBehindAt;
    std::vector<int> gainedNothing;  // question numbers
    std::string ending;
  } cases[] = {
      {"optimal play", kFourCows, "1: Q 1 X\n2: 0\n1: Q 2 X\n2: 1\n1: C 3\n2: DONE\n1 terminated\n",
       {{0, 2, 1}, {1, 1, 0}}, 0, {}, "a claim of cow 3, answered DONE"},
      {"a question that every cow answers alike", kFourCows,
       "1: Q 1 X Y\n2: 1\n1: Q 1 X\n2: 1\n1: Q 2 X\n2: 0\n1: C 2\n2: DONE\n1 terminated\n",
       {{1, 4, 2}, {1, 2, 1}, {0, 1, 0}}, 1, {1}, "a claim of cow 2, answered DONE"},
      {"a question that leaves the worse side bigger", kSkewed,
       "1: Q 2 Y\n2: 0\n1: Q 1 X\n2: 0\n1: Q 1 Y\n2: 0\n1: C 3\n2: DONE\n1 terminated\n",
       {{0, 3, 2}, {0, 2, 1}, {0, 1, 0}}, 1, {}, "a claim of cow 3, answered DONE"},
      {"an attribute the herd lacks, then a format fault", kFourCows,
       "1: Q 9 X\n2: 0\n1: hello\n2 terminated\n", {{0, 4, 2}}, 1, {1},
       "a line outside the protocol, \"hello\", which gets no reply"},
      {"a question left unanswered at the time limit", kFourCows, "1: Q 1 X\n2: 0\n1: Q 2 X\n",
       {{0, 2, 1}}, 0, {}, "the transcript ends without a claim: the run was stopped"},
      {"a claim left unanswered", kFourCows, "1: Q 1 X\n2: 0\n1: Q 2 X\n2: 1\n1: C 3\n",
       {{0, 2, 1}, {1, 1, 0}}, 0, {}, "a claim of cow 3; the transcript ends before the grader's reply"},
      {"a contestant that ends at once", kFourCows, "1 terminated\n", {}, 0, {},
       "the contestant ended without a claim"},
  };
  // In the time-limit case Q 2 X has no reply in the transcript, so only one step is drawn and the
  // ending tells that the run was stopped.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const DialoguePicture picture = replay(c.herd, c.transcript);
    ASSERT_EQ(picture.status, DialoguePicture::kDrawn) << picture.problem;
    // Both herds of these cases have four cows and optimum 2.
    EXPECT_EQ(picture.optimum, 2);
    EXPECT_EQ(picture.cows, 4);
    EXPECT_EQ(stepsOf(picture), c.steps);
    EXPECT_EQ(picture.fellBehindAt, c.fellBehindAt);
    std::vector<int> gainedNothing;
    for (const QuestionStep& step : picture.steps)
      if (step.gainedNothing()) gainedNothing.push_back(step.number);
    EXPECT_EQ(gainedNothing, c.gainedNothing);
    EXPECT_EQ(picture.ending, c.ending);
  }
}

TEST(Replay, KeepsEachQuestionAsSentAndNumbersThem) {
  const DialoguePicture picture = replay(kFourCows, "1: Q 1 X\n2: 0\n1: Q*2 X\n2: 1\n");
  ASSERT_EQ(picture.steps.size(), 2u);
  EXPECT_EQ(picture.steps[1].number, 2);
  // Step 2 keeps "Q*2 X" as sent, and its cowsBefore is the 2 that step 1 left.
  EXPECT_EQ(picture.steps[1].text, "Q*2 X");
  EXPECT_EQ(picture.steps[1].cowsBefore, 2);
}

// In the verdict case, after Q 1 X gets 0 and Q 2 X gets 1 only cow 3 remains, so the grader
// answers C 4 with ABORT, not DONE; in the next case "hello" gets no reply, so the transcript's
// "0" has nothing to match.
TEST(Replay, RefusesToDrawWhatTheTranscriptDoesNotBearOut) {
  const struct {
    const char* name;
    std::string transcript;
    DialoguePicture::Status status;
    std::string problem;
  } cases[] = {
      {"a reply other than the grader's", "1: Q 1 X\n2: 1\n1: Q 2 X\n2: 1\n",
       DialoguePicture::kDisagrees, "the transcript's reply 1 is \"1\", the grader's own is \"0\""},
      {"a verdict other than the grader's", "1: Q 1 X\n2: 0\n1: Q 2 X\n2: 1\n1: C 4\n2: DONE\n",
       DialoguePicture::kDisagrees, "the transcript's reply 3 is \"DONE\", the grader's own is \"ABORT\""},
      {"a reply after the grader's end", "1: hello\n2: 0\n", DialoguePicture::kDisagrees,
       "the transcript's reply 1 is \"0\", after the grader's last"},
      {"a line out of the relay's form", "1: Q 1 X\n2: 0\nnoise\n", DialoguePicture::kNotTheRelays,
       "line 3 of the transcript is no entry of the relay: \"noise\""},
  };
  // Each case is refused before any step is drawn, so steps stay empty.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const DialoguePicture picture = replay(kFourCows, c.transcript);
    EXPECT_EQ(picture.status, c.status);
    EXPECT_EQ(picture.problem, c.problem);
    EXPECT_TRUE(picture.steps.empty());
  }
}

TEST(Replay, FollowsTheGraderPastAHundredQuestions) {
  std::string transcript;
  // Each Q 1 X Y matches every cow, so all four stay possible and 100 answers of 1 gain nothing;
  // the 101st question gets ABORT.
  for (int i = 0; i < 100; ++i) transcript += "1: Q 1 X Y\n2: 1\n";
  const DialoguePicture limit = replay(kFourCows, transcript + "1: Q 1 X\n2: ABORT\n1 terminated\n");
  ASSERT_EQ(limit.status, DialoguePicture::kDrawn) << limit.problem;
  // The history holds the 100 questions answered, so 100 steps are drawn, and the last has pace
  // 100 + 2 = 102.
  EXPECT_EQ(limit.steps.size(), 100u);
  EXPECT_EQ(limit.steps.back().pace(), 102);
  EXPECT_EQ(limit.ending, "a question beyond the 100th, answered ABORT");
}

TEST(Replay, ReadsALongLineAsTheGraderDoes) {
  // The grader reads 255 characters of a line; the replay's kept start of
  // a longer one ends the dialogue the same way.
  const std::string line = "Q 1 X" + std::string(5000, ' ');
  const DialoguePicture picture = replay(kFourCows, "1: " + line + "\n2 terminated\n");
  ASSERT_EQ(picture.status, DialoguePicture::kDrawn) << picture.problem;
  EXPECT_TRUE(picture.steps.empty());
  // rfind at position 0 tests only the prefix, since how much of the line is quoted depends on the
  // part that was kept.
  EXPECT_EQ(picture.ending.rfind("a line outside the protocol, \"Q 1 X ", 0), 0u);
}

}  // namespace
}  // namespace contestreport
