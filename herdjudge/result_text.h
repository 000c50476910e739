// The texts of result.txt: the grader writes its verdict with the writers
// below, and every tool that judges from the file reads it back with
// readResultText, which takes these texts and nothing else. No OS header:
// judge-all and the contest-system adapters use it as well as the grader.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace herdkit {

// What a verdict says of the run.
enum class ResultKind {
  kScore,        // a correct claim: "<score>\nOK"
  kWrong,        // "WRONG\n" and one of four explanations
  kFormatFault,  // "Wrong: unexpected input format: " and the line
};

// The score of a correct claim within the optimum, and the most of any run.
inline constexpr int kFullScore = 10;

// The score of a correct claim after `questions` questions against the
// optimum: kFullScore for no more than the optimum, then 8, 5, 4 and 3 as
// the excess grows (one, two, three to five, six or more).
int scoreFor(int questions, int optimum);

// "\n" is the line end in every text; a sink in text mode turns it into
// the platform's own.

// A correct claim after `questions` questions: "<score>\nOK", and fewer
// questions than the optimum add "Student is better than us.\n" right
// behind "OK", on the same line.
std::string correctClaimText(int questions, int optimum);

// A wrong claim of cow `cow`, which answer `query` (1 for the first
// question) with its question line `question` left out.
std::string eliminatedCowText(int cow, int query, std::string_view question, int answer);

// A wrong claim of a cow that the herd does not have (0, or above the count).
std::string cowNotInHerdText(int cow);

// A claim while the cows `cows` (several, ascending) are all possible.
std::string stillConsistentText(const std::vector<int>& cows);

// The question after the last one allowed.
std::string tooManyQuestionsText();

// A line outside the protocol; the end of the input is an empty `line`.
// A malformed claim line is written without the final line feed.
std::string formatFaultText(std::string_view line, bool finalLineFeed);

// The reply that ends the dialogue with a verdict of `kind`: "DONE" after
// a score, "ABORT" after WRONG, none (empty) after a format fault.
std::string_view finalReply(ResultKind kind);

struct ResultReading {
  ResultKind kind = ResultKind::kFormatFault;
  int score = 0;       // 0 unless kind is kScore
  std::string detail;  // the verdict's explanation on one line; empty for a plain score
};

// Reads a whole result.txt. Line ends may be CR LF (a grader built for
// Windows). Empty for any text that the writers above do not produce.
std::optional<ResultReading> readResultText(std::string_view text);

}  // namespace herdkit
