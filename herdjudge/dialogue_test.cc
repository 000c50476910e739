/*
 * Tests the line reader, the question and claim parsers, and whole grader runs through
 * runGraderOn, whose Outcome gives standard output, the result text, the exit status and the error
 * output. Reader cases go through a StringSource and parser cases call the parsers directly; each
 * dialogue case builds a run from herd text, arguments and contestant input and compares all four
 * results.
 */
#include "dialogue.h"

#include <gtest/gtest.h>

#include "testing/grader_test_support.h"

namespace herdjudge {
namespace {

using testing::kFourCows;
using testing::kSixCows;
using testing::Outcome;
using testing::runGraderOn;

// Collects lines as the dialogue would see them; stopping after a line of exactly 255 characters
// keeps the rest of an over-long line, such as "tail", from coming back as a line of its own.
std::vector<std::string> readAllLines(const std::string& input) {
  StringSource source(input);
  LineReader reader(source);
  std::vector<std::string> lines;
  while (auto line = reader.readLine()) {
    lines.push_back(*line);
    if (line->size() == kMaxLineLength) break;  // the dialogue ends at such a line
  }
  return lines;
}

TEST(LineReaderTest, SplitsLinesAndDropsACarriageReturnBeforeTheLineFeed) {
  const std::string s254(254, 's'), s255(255, 's');
  struct Case {
    std::string input;
    std::vector<std::string> lines;
  };
  // A lone carriage return is pushed back and kept: "a\rb\n\r" gives "a\rb", then "\r" from the
  // final return read against the end of data. At 254 characters a return still fits but the
  // character after it does not, so "\rx" leaves the line as s254 + "\r".
  const Case cases[] = {
      {"", {}},
      {"a\nb", {"a", "b"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"\n\r\n", {"", ""}},
      {"a\rb\n\r", {"a\rb", "\r"}},
      {"a\r\r\n", {"a\r"}},
      {std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
      {s254 + "\r\nC 1\n", {s254, "C 1"}},
      {s254 + "\rx\n", {s254 + "\r"}},
      {s255 + "\r\n", {s255}},
      {s255 + "tail\n", {s255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(readAllLines(c.input), c.lines);
  }
}

TEST(ParseTest, QuestionsAndClaims) {
  struct QuestionCase {
    std::string line;
    bool valid;
    int attribute;
    int subset;
  };
  // The parser adds no range check: digit 0 gives attribute -1 and digit 9 gives 8. Repeated
  // letters OR into the same bit, so "X X" is subset 1, and a fourth group makes the line invalid.
  const QuestionCase questions[] = {
      {"Q 1 X", true, 0, 1},       {"Q-3 X Z", true, 2, 5},    {"Q 8 Z Y X", true, 7, 7},
      {"Q 1 X X", true, 0, 1},     {"Q 0 Y", true, -1, 2},     {"Q 9 Z", true, 8, 4},
      {"Q\x01" "2 Y", true, 1, 2}, {"Q 1 X Y Z X", false, 0, 0}, {"Q 1", false, 0, 0},
  };
  for (const QuestionCase& c : questions) {
    SCOPED_TRACE(c.line);
    ParsedQuestion q = parseQuestion(c.line);
    EXPECT_EQ(q.valid, c.valid);
    if (c.valid) {
      EXPECT_EQ(q.attribute, c.attribute);
      EXPECT_EQ(q.subset, c.subset);
    }
  }
  // Two digits combine as tens and units, so "C 07" is 7.
  EXPECT_EQ(parseClaim("C 7"), 7);
  EXPECT_EQ(parseClaim("C 07"), 7);
  EXPECT_EQ(parseClaim("C 99"), 99);
  EXPECT_EQ(parseClaim("C 0"), 0);
}

// Lines that end the dialogue as a format fault: nothing on standard output
// after the replies so far, the line quoted in the verdict, exit status 1.
TEST(DialogueTest, MalformedLinesEndTheDialogue) {
  // Each run first asks "Q 2 X", answered 0, so standard output holds just "0\n" before the fault.
  // The reader cuts the 300-character line to 255, which is why the expected quote is truncated.
  // "Q 1\r X" fails because a lone carriage return stays in the line.
  const std::string questionFaults[] = {
      "Q", "Q ", "Q 1", "Q 12 X", "Q 1 x", "Q 1 X ", "Q 1  X", "Q 1 XY", "Q 1 X Y Z X",
      "Q 1 W", "Q 1 X\t", "Q a X", "q 1 X", "", " Q 1 X", "X", "D 1", "Q 1 X\xC3\x97",
      std::string("Q 1 X\0", 6), "Q 1\r X", std::string(300, 'Q'),
  };
  for (const std::string& line : questionFaults) {
    SCOPED_TRACE(line);
    Outcome o = runGraderOn(kFourCows, "Q 2 X\n" + line + "\nC 1\n");
    EXPECT_EQ(o.out, "0\n");
    EXPECT_EQ(o.result, "Wrong: unexpected input format: " + line.substr(0, 255) + "\n");
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, "");
  }
  // "C\r1" fails on position 1, which must be a blank; "C 123" fails on length.
  const std::string claimFaults[] = {"C", "C1", "C  1", "C 1 ", "C 123", "C x", "C 1x", "C-1",
                                     "C\r1"};
  for (const std::string& line : claimFaults) {
    SCOPED_TRACE(line);
    Outcome o = runGraderOn(kFourCows, line + "\n");
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.result, "Wrong: unexpected input format: " + line);  // no final line feed
    EXPECT_EQ(o.status, 1);
  }
}

// One scripted run: herd text, arguments after the program name, contestant input, and the
// expected standard output, result text and exit status.
struct Run {
  std::string name;
  std::string herd;
  std::vector<std::string> args;
  std::string input;
  std::string out;
  std::string result;
  int status;
};

// Every run must also leave the error output empty.
void expectRuns(const std::vector<Run>& runs) {
  for (const Run& r : runs) {
    SCOPED_TRACE(r.name);
    Outcome o = runGraderOn(r.herd, r.input, r.args);
    EXPECT_EQ(o.out, r.out);
    EXPECT_EQ(o.result, r.result);
    EXPECT_EQ(o.status, r.status);
    EXPECT_EQ(o.err, "");
  }
}

std::string repeat(const std::string& line, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += line;
  return text;
}

// The expected cow list appends a blank before each number, so it starts one blank after this
// indent.
const std::string kNotYet = "WRONG\nThe following cows are still consistent with the answers given:\n    ";

// With an optimum of 2 questions for the four-cow herd, the expected scores fall as questions are
// added: 10 at 2, 8 at 3, 5 at 4, 3 at 8 and at 100. In the limit runs the 101st line counts
// before it is parsed, so a bare "Q" or the first 255 characters of a 400-character line both give
// the limit verdict. The verbose trace prints high,low: 15, then 12 for cows 3 and 4, then 4 for
// cow 3.
TEST(DialogueTest, EndsAndVerdicts) {
  expectRuns({
      {"optimal run", kFourCows, {}, "Q 1 X\nQ 2 X\nC 3\n", "0\n1\nDONE\n", "10\nOK", 0},
      {"CR LF and no final line feed", kFourCows, {}, "Q 1 X\r\nQ 2 X\r\nC 03",
       "0\n1\nDONE\n", "10\nOK", 0},
      {"six cows", kSixCows, {}, "Q 1 X\nQ 1 Y\nQ 2 X\nC 6\n", "0\n0\n0\nDONE\n", "10\nOK", 0},
      {"one question too many", kFourCows, {}, "Q 1 X Y Z\nQ 1 X\nQ 2 X\nC 2\n",
       "1\n1\n0\nDONE\n", "8\nOK", 0},
      {"digits 0 and 9 count as questions", kFourCows, {}, "Q 9 X\nQ 0 Z\nQ 1 X\nQ 2 X\nC 4\n",
       "0\n0\n0\n0\nDONE\n", "5\nOK", 0},
      {"questions after one cow is left", kFourCows, {},
       "Q 1 X\nQ 2 X\n" + repeat("Q 2 X\n", 6) + "C 3\n", "0\n1\n" + repeat("1\n", 6) + "DONE\n",
       "3\nOK", 0},
      {"wrong claim quotes the eliminating line", kFourCows, {}, "Q-1 X\nQ 2 X\nC 1\n",
       "0\n1\nABORT\n",
       "WRONG\nYour program claims the solution is cow 1,\n"
       "but cow 1 was eliminated by query #1 (Q-1 X) with response 0.\n",
       0},
      {"wrong claim names a cow outside the herd", kFourCows, {}, "Q 1 X\nQ 2 X\nC 5\n",
       "0\n1\nABORT\n",
       "WRONG\nYour program claims the solution is cow 5,\nbut cow 5 is not in the herd.\n", 0},
      {"claim of cow 0", kFourCows, {}, "Q 1 X\nQ 2 X\nC 00\n", "0\n1\nABORT\n",
       "WRONG\nYour program claims the solution is cow 0,\nbut cow 0 is not in the herd.\n", 0},
      {"premature claim", kFourCows, {}, "C 1\n", "ABORT\n", kNotYet + " 1 2 3 4\n", 0},
      {"premature after a question", kSixCows, {}, "Q 2 Y\nC 2\n", "0\nABORT\n",
       kNotYet + " 1 3 5\n", 0},
      {"end of input at once", kFourCows, {}, "", "", "Wrong: unexpected input format: \n", 1},
      {"end of input after a question", kFourCows, {}, "Q 1 X\n", "0\n",
       "Wrong: unexpected input format: \n", 1},
      {"question limit", kFourCows, {}, repeat("Q 1 X Y Z\n", 100) + "Q\nC 1\n",
       repeat("1\n", 100) + "ABORT\n", "WRONG\nYour program asked more than 100 questions.\n", 0},
      {"limit met by an over-long line", kFourCows, {},
       repeat("Q 1 X Y Z\n", 100) + std::string(400, 'Q') + "\n", repeat("1\n", 100) + "ABORT\n",
       "WRONG\nYour program asked more than 100 questions.\n", 0},
      {"claim after 100 questions", kFourCows, {},
       "Q 1 X\nQ 2 X\n" + repeat("Q 1 X Y Z\n", 98) + "C 3\n",
       "0\n1\n" + repeat("1\n", 98) + "DONE\n", "3\nOK", 0},
      {"verbose traces", kFourCows, {"-v"}, "Q 1 X\nQ 2 X\nC 3\n",
       "poss = 0,15\nfcnt = 2; tcnt = 2\nfquestions = 1; tquestions = 1\n0\n"
       "poss = 0,12\nfcnt = 1; tcnt = 1\nfquestions = 0; tquestions = 0\n1\n"
       "poss = 0,4\nDONE\n",
       "10\nOK", 0},
      {"verbose trace before the end of input", kFourCows, {"-v"}, "", "poss = 0,15\n",
       "Wrong: unexpected input format: \n", 1},
  });
}

// Lines are stored as received, duplicate letters included; {12, 0} is cows 3 and 4 and {4, 0} is
// cow 3.
TEST(DialogueTest, HistoryKeepsEachAnsweredLine) {
  GraderState state;
  runGraderOn(kFourCows, "Q-1 X\nQ 2 X Z X\nC 3\n", {}, &state);
  ASSERT_EQ(state.history.size(), 2u);
  EXPECT_EQ(state.history[0].text, "Q-1 X");
  EXPECT_EQ(state.history[0].answer, 0);
  EXPECT_EQ(state.history[0].possibleCows, (CowSet{12, 0}));
  EXPECT_EQ(state.history[1].text, "Q 2 X Z X");
  EXPECT_EQ(state.history[1].possibleCows, (CowSet{4, 0}));
  EXPECT_EQ(state.questionCount, 2);
  EXPECT_EQ(state.optimum, 2);
}

// Cow k takes the four base-3 digits of k as its values, so all 40 cows differ. Cows 33 to 40 fill
// the low 8 bits of the high word, giving 255, and cows 1 to 32 fill the whole low word.
TEST(DialogueTest, FortyCowHerdTracesBothWords) {
  std::string herd = "40 4\n";
  for (int k = 0; k < 40; ++k)
    for (int a = 0, code = k; a < 4; ++a, code /= 3) herd += std::string(1, "XYZ"[code % 3]) + " ";
  Outcome o = runGraderOn(herd, "C 1\n", {"-v"});
  EXPECT_EQ(o.out, "poss = 255,4294967295\nABORT\n");
  std::string all;
  for (int n = 1; n <= 40; ++n) all += " " + std::to_string(n);
  EXPECT_EQ(o.result, kNotYet + all + "\n");
}

}  // namespace
}  // namespace herdjudge
