/*
 * Tests the texts of result.txt by round trip: each writer's text is read back by readResultText
 * into the expected kind, score and one-line detail, both as written and with CR LF line ends.
 * scoreFor is checked against a worked table, and texts close to a verdict must be refused.
 */
#include "result_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace herdkit {
namespace {

// The text as a grader built for Windows writes it: CR LF line ends.
std::string withCrLf(const std::string& text) {
  // Each "\n" becomes "\r\n"; a lone "\r" is kept, so it still reaches the reader, which drops
  // only a CR that stands before an LF.
  std::string crlf;
  for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return crlf;
}

void expectReading(const std::string& text, ResultKind kind, int score, const std::string& detail) {
  // Every reading is checked twice, so each round trip also covers the CR LF form.
  for (const std::string& written : {text, withCrLf(text)}) {
    const auto reading = readResultText(written);
    ASSERT_TRUE(reading) << written;
    EXPECT_EQ(reading->kind, kind) << written;
    EXPECT_EQ(reading->score, score) << written;
    EXPECT_EQ(reading->detail, detail) << written;
  }
}

TEST(ResultText, ScoreFallsWithQuestionsBeyondTheOptimum) {
  // Optimum 5: 3 to 5 questions give excess 0 (clamped) and 10; 6, 7 and 8 give 8, 5 and 4; 11 and
  // 12 have excess 6 and 7, both clamped to the last entry, 3.
  const int expected[] = {10, 10, 10, 8, 5, 4, 4, 4, 3, 3};  // optimum 5, 3 to 12 questions
  for (int q = 3; q <= 12; ++q) EXPECT_EQ(scoreFor(q, 5), expected[q - 3]) << q;
}

TEST(ResultText, EveryScoreSurvivesAWriteAndARead) {
  const int optimum = 6;
  // Questions 0 to 14 cover fewer than the optimum, the optimum itself, and excesses past the
  // table's last entry; only fewer than the optimum adds the "better than us" detail.
  for (int questions = 0; questions <= optimum + 8; ++questions) {
    SCOPED_TRACE(questions);
    const std::string detail = questions < optimum ? "Student is better than us." : "";
    expectReading(correctClaimText(questions, optimum), ResultKind::kScore,
                  scoreFor(questions, optimum), detail);
  }
}

TEST(ResultText, EveryWrongFormSurvivesAWriteAndARead) {
  // A valid question holds any byte but a line end in its second place.
  const std::string questions[] = {"Q 1 X",          "Q\t3 Z", std::string("Q\0" "1 X Y Z", 9),
                                   "Q\xff" "2 Y",    "Q\r8 X", "Q)9 Z"};
  // The quoted question is kept byte for byte in the detail, even "\r", ")", "\xff" and the NUL of
  // the nine-byte string, since the reader looks for the last ") with response " and only rejects
  // a line feed before it.
  for (const std::string& question : questions) {
    SCOPED_TRACE(question);
    // Cow 12 and query 100 test the widest numbers the reader takes: two digits for a cow and
    // three for a query.
    expectReading(eliminatedCowText(12, 100, question, 1), ResultKind::kWrong, 0,
                  "Your program claims the solution is cow 12, but cow 12 was eliminated by query "
                  "#100 (" + question + ") with response 1.");
  }
  expectReading(eliminatedCowText(7, 1, "Q 2 X", 0), ResultKind::kWrong, 0,
                "Your program claims the solution is cow 7, but cow 7 was eliminated by query #1 "
                "(Q 2 X) with response 0.");
  // Cows 0 and 99 are the two-digit extremes; cow 100 is refused in the last test.
  for (int cow : {0, 99}) {
    const std::string n = std::to_string(cow);
    expectReading(cowNotInHerdText(cow), ResultKind::kWrong, 0,
                  "Your program claims the solution is cow " + n + ", but cow " + n +
                      " is not in the herd.");
  }
  std::vector<int> herd;
  std::string listed;
  for (int cow = 1; cow <= 50; ++cow) {
    herd.push_back(cow);
    listed += " " + std::to_string(cow);
  }
  // A listing needs at least two cows; fifty cows give the longest list a herd can have.
  for (const auto& [cows, list] : {std::pair{std::vector<int>{3, 17}, std::string(" 3 17")},
                                  std::pair{herd, listed}}) {
    expectReading(stillConsistentText(cows), ResultKind::kWrong, 0,
                  "The following cows are still consistent with the answers given:" + list);
  }
  expectReading(tooManyQuestionsText(), ResultKind::kWrong, 0,
                "Your program asked more than 100 questions.");
}

TEST(ResultText, FormatFaultsSurviveAWriteAndARead) {
  // The reader keeps everything after the prefix up to a single line end, so an empty line,
  // control and high bytes, "OK 10" and 255 characters all come back unchanged.
  const std::string lines[] = {"Q 1 x", "C 1 ", "", "\x1b[2K\xff OK 10", std::string(255, 'Q')};
  for (const std::string& line : lines) {
    for (bool finalLineFeed : {true, false}) {
      SCOPED_TRACE(line + (finalLineFeed ? " with a final line feed" : ""));
      expectReading(formatFaultText(line, finalLineFeed), ResultKind::kFormatFault, 0,
                    "Wrong: unexpected input format: " + line);
    }
  }
}

// Texts close to a verdict that the grader never writes: a reader must not
// take a score or a verdict from them.
TEST(ResultText, RefusesWhatTheGraderDoesNotWrite) {
  struct Case {
    const char* what;
    std::string text;
  };
  // Ends right before the second cow number, so the text appended to it decides which rule of the
  // reader refuses the case.
  const std::string claims = "WRONG\nYour program claims the solution is cow 4,\nbut cow ";
  const std::string listing = "WRONG\nThe following cows are still consistent with the answers given:\n    ";
  const Case cases[] = {
      {"nothing", ""},
      {"score of no form", "999\nOK"},
      {"score 9", "9\nOK"},
      {"score with a leading zero", "08\nOK"},
      {"score with a line end after OK", "10\nOK\n"},
      {"score with more after it", "10\nOK\n10\nOK"},
      {"score in small letters", "10\nok"},
      {"better than us with less than 10", "8\nOKStudent is better than us.\n"},
      {"better than us without its line feed", "10\nOKStudent is better than us."},
      {"WRONG of no form", "WRONG\nanything\n"},
      {"WRONG without its explanation", "WRONG\n"},
      {"WRONG in small letters", "wrong\nYour program asked more than 100 questions.\n"},
      {"question limit without its line feed", "WRONG\nYour program asked more than 100 questions."},
      {"WRONG naming two cows", claims + "5 is not in the herd.\n"},
      {"WRONG naming cow 100", "WRONG\nYour program claims the solution is cow 100,\nbut cow 100 is not in the herd.\n"},
      {"WRONG with response 2", claims + "4 was eliminated by query #1 (Q 1 X) with response 2.\n"},
      {"WRONG with query 1000", claims + "4 was eliminated by query #1000 (Q 1 X) with response 0.\n"},
      {"WRONG quoting a line end", claims + "4 was eliminated by query #1 (Q 1\nX) with response 0.\n"},
      {"WRONG with more after it", claims + "4 is not in the herd.\nWRONG\n"},
      {"WRONG listing no cow", listing + "\n"},
      {"WRONG listing one cow", listing + " 3\n"},
      {"WRONG listing cow 01", listing + " 01 2\n"},
      {"WRONG listing a word", listing + " 1 two\n"},
      {"format fault of two lines", "Wrong: unexpected input format: x\n10\nOK"},
      {"format fault in other words", "Wrong: unexpected format: x\n"},
      {"garbage", "garbage\n"},
  };
  // Refusal means an empty optional: no kind, score or detail is taken from these texts.
  for (const Case& c : cases) EXPECT_FALSE(readResultText(c.text)) << c.what;
}

}  // namespace
}  // namespace herdkit
