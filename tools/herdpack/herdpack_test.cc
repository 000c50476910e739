/*
 * Checks the judging and packing pieces against fixed expectations: the grader's dialogue and
 * verdicts through judgeRun, how verdict messages are escaped and folded, the model contestant's
 * run, the three statement renderings, and the name-based UUID against known version 5 values.
 * Dialogue passes a herd and the contestant's lines to judgeRun when it is constructed and keeps
 * what the contestant was sent.
 */
#include <gtest/gtest.h>

#include "contest_run.h"
#include "model_run.h"
#include "name_uuid.h"
#include "statement.h"

namespace herdpack {
namespace {

// A herd of four cows shared by JudgeRunTest and ModelRunTest, which compare against its
// announcement and the model's exchange.
const char kFourCows[] = "4 2\nX X\nX Y\nY X\nY Yz\n";

struct Dialogue {
  herdjudge::StringSource fromContestant;
  herdjudge::StringSink toContestant;
  ContestOutcome outcome;
  // fromContestant is built in the initializer list because judgeRun, called in the body, reads
  // from it; toContestant collects everything the grader sends.
  Dialogue(const std::string& herd, const std::string& lines) : fromContestant(lines) {
    outcome = judgeRun("herd.in", herd, fromContestant, toContestant);
  }
};

TEST(JudgeRunTest, SendsTheHerdOneCowPerLineBeforeTheFirstReply) {
  // The spacing is free-form here: spaces and a tab, all on one line. The grader still sends the
  // counts and then one cow per line, followed by the replies 0 and 1 to the two questions and
  // DONE to the claim.
  Dialogue d("4   2 X X\tX Y Y X Y Yz", "Q 1 X\nQ 2 X\nC 3\n");
  EXPECT_EQ(d.toContestant.text(), "4 2\nX X\nX Y\nY X\nY Y\n0\n1\nDONE\n");
  EXPECT_EQ(d.outcome.end, RunEnd::kCorrectClaim);
  EXPECT_EQ(d.outcome.score, 10);
  EXPECT_EQ(d.outcome.message, "10\nOK");
}

TEST(JudgeRunTest, TellsEachEndOfTheDialogue) {
  struct Row {
    std::string lines;
    RunEnd end;
    std::string message;
  };
  // A wrong claim lists the cows still possible. A malformed line, a line cut off without its
  // newline, and no input at all are each format faults, and the message quotes what was read.
  const Row rows[] = {
      {"C 1\n", RunEnd::kWrong,
       "WRONG\nThe following cows are still consistent with the answers given:\n     1 2 3 4\n"},
      {"Q 1 q\n", RunEnd::kFormatFault, "Wrong: unexpected input format: Q 1 q\n"},
      {"C x", RunEnd::kFormatFault, "Wrong: unexpected input format: C x"},
      {"", RunEnd::kFormatFault, "Wrong: unexpected input format: \n"},
  };
  for (const Row& row : rows) {
    Dialogue d(kFourCows, row.lines);
    EXPECT_EQ(d.outcome.end, row.end) << row.lines;
    EXPECT_EQ(d.outcome.score, 0);
    EXPECT_EQ(d.outcome.message, row.message);
  }
}

TEST(JudgeRunTest, AHerdThatCannotBeJudgedIsAJudgeErrorAndNothingIsSent) {
  // The grader refuses each of these herds before any exchange: nothing is sent, nothing is read,
  // and the message starts with the grader's prefix and the file's name.
  for (const std::string herd : {"3 1 X Y X", "1 1 X", "2 9", "4 2 X X X Y"}) {
    Dialogue d(herd, "C 1\n");
    EXPECT_EQ(d.outcome.end, RunEnd::kJudgeError) << herd;
    EXPECT_EQ(d.toContestant.text(), "") << herd;
    EXPECT_EQ(d.fromContestant.consumed(), 0u);
    EXPECT_EQ(d.outcome.message.rfind("herdjudge: herd file \"herd.in\": ", 0), 0u) << d.outcome.message;
  }
}

TEST(MessageTest, EscapesWhatAContestantSentAndKeepsTheVerdictsLines) {
  // Control bytes, CR, 0xFF and the backslash become \xHH with upper-case digits, while the
  // verdict's own newline stays.
  std::string verdict = "Wrong: unexpected input format: Q\x01\r\xff\\ 1\n";
  EXPECT_EQ(escapedMessage(verdict), "Wrong: unexpected input format: Q\\x01\\x0D\\xFF\\x5C 1\n");
  // Lines are joined with " / " and the final newline is dropped.
  EXPECT_EQ(oneLineMessage("WRONG\nYour program claims the solution is cow 7,\nbut not.\n"),
            "WRONG / Your program claims the solution is cow 7, / but not.");
  EXPECT_EQ(oneLineMessage("10\nOKStudent is better than us.\n"), "10 / OKStudent is better than us.");
}

TEST(ModelRunTest, GivesTheOptimumAndTheExchange) {
  ModelRun run = runModel("four.in", kFourCows);
  ASSERT_TRUE(run.ok) << run.error;
  // Two questions settle four cows, so the optimum is 2. In the exchange, lines the model reads
  // start with > and lines it writes start with <.
  EXPECT_EQ(run.optimum, 2);
  EXPECT_EQ(run.interaction, ">4 2\n>X X\n>X Y\n>Y X\n>Y Y\n<Q 1 X\n>0\n<Q 2 X\n>1\n<C 3\n>DONE\n");
  ModelRun alike = runModel("alike.in", "2 1 X X");
  // This herd is refused, and its error names the file.
  EXPECT_FALSE(alike.ok);
  EXPECT_NE(alike.error.find("alike"), std::string::npos) << alike.error;
}

TEST(StatementTest, FillsPlaceholdersAndEscapesForEachForm) {
  // Known placeholders are filled; an unknown one and an unclosed {{ stay as written.
  EXPECT_EQ(fillTemplate("{{a}} and {{b}} {{", {{"a", "1"}}), "1 and {{b}} {{");
  std::string filled = "# Cows & 50% {more}\n\nA <b> line\nwraps.\n\n    Q 1 X\n";
  // In LaTeX the heading becomes \problemname, the characters &, %, { and } are escaped, wrapped
  // lines are joined, and a four-space indent becomes verbatim. HTML instead escapes & and the
  // angle brackets, and leaves % and the braces alone.
  EXPECT_EQ(statementLatex(filled),
            "\\problemname{Cows \\& 50\\% \\{more\\}}\n\nA <b> line wraps.\n\n\\begin{verbatim}\nQ 1 X\n\\end{verbatim}\n");
  std::string html = statementHtml(filled);
  EXPECT_NE(html.find("<h1>Cows &amp; 50% {more}</h1>\n<p>A &lt;b&gt; line wraps.</p>\n<pre>Q 1 X</pre>"),
            std::string::npos) << html;
  std::string pdf = statementPdf("# (Title)\n\nback\\slash\n");
  // In the PDF, parentheses and backslashes are escaped inside the string operand of Tj.
  EXPECT_NE(pdf.find("(\\(Title\\)) Tj"), std::string::npos);
  EXPECT_NE(pdf.find("(back\\\\slash) Tj"), std::string::npos);
}

// Python's uuid.uuid5 gives the same; the names' lengths put SHA-1's
// padding on both sides of a block's end (16 bytes of namespace + 39, 40,
// 47 and 48 bytes of name).
TEST(NameBasedUuidTest, MatchesVersion5UuidsOfTheDnsNamespace) {
  const std::string dns = "6ba7b810-9dad-11d1-80b4-00c04fd430c8";
  const std::pair<std::string, std::string> rows[] = {
      {"python.org", "886313e1-3b8a-5372-9b90-0c9aee199e5d"},
      {"www.example.com", "2ed6657d-e927-568b-95e1-2665a8aea6a2"},
      {"", "4ebd0208-8328-5d69-8c44-ec50939c0967"},
      {std::string(39, 'a'), "5824f981-4282-59d4-9716-acb6d741350e"},
      {std::string(40, 'a'), "39f39c20-db47-5131-8879-62f8f67f9014"},
      {std::string(47, 'a'), "660c273c-8a00-5941-b6f4-8d0afed88966"},
      {std::string(48, 'a'), "7280cc42-274a-5c4a-91fc-ae23f853eeb7"},
      {std::string(100, 'a'), "56596f37-716c-57a9-a735-2561f8608390"},
  };
  for (const auto& [name, expected] : rows) EXPECT_EQ(nameBasedUuid(dns, name), expected) << name.size();
  // Upper-case hex digits in the namespace give the same UUID.
  EXPECT_EQ(nameBasedUuid("6BA7B810-9DAD-11D1-80B4-00C04FD430C8", "python.org"), rows[0].second);
  // These are refused: an empty string, 35 characters, a dash one place off, and a non-hex digit.
  for (const std::string bad : {"", "6ba7b810-9dad-11d1-80b4-00c04fd430c", "6ba7b8109-dad-11d1-80b4-00c04fd430c8",
                                "6ba7b810-9dad-11d1-80b4-00c04fd430cg"})
    EXPECT_THROW(nameBasedUuid(bad, "x"), std::invalid_argument) << bad;
}

}  // namespace
}  // namespace herdpack
