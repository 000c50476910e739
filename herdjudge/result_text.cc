#include "result_text.h"

#include <algorithm>
#include <iterator>

namespace herdkit {
namespace {

// The score by excess over the optimum (no excess, 1, 2, ...); the last
// entry holds for every larger excess.
constexpr int kScoreByExcess[] = {10, 8, 5, 4, 4, 4, 3};
static_assert(kScoreByExcess[0] == kFullScore);

// The words of the verdicts, shared by the writers and the reader.
constexpr char kOk[] = "\nOK";
constexpr char kBetterThanUs[] = "Student is better than us.";
constexpr char kWrong[] = "WRONG\n";
constexpr char kClaimsCow[] = "Your program claims the solution is cow ";
constexpr char kButCow[] = ",\nbut cow ";
constexpr char kNotInHerd[] = " is not in the herd.\n";
constexpr char kEliminatedByQuery[] = " was eliminated by query #";
constexpr char kWithResponse[] = ") with response ";
constexpr char kStillConsistent[] =
    "The following cows are still consistent with the answers given:\n    ";
constexpr char kTooManyQuestions[] = "Your program asked more than 100 questions.\n";
constexpr char kFormatFault[] = "Wrong: unexpected input format: ";

// The widest numbers that the verdicts hold: a score and a claimed or
// listed cow have at most two digits (a claim line holds two), a query
// number three (100).
constexpr std::size_t kScoreDigits = 2;
constexpr std::size_t kCowDigits = 2;
constexpr std::size_t kQueryDigits = 3;

std::string number(int n) { return std::to_string(n); }

std::string claimHead(int cow) {
  return std::string(kWrong) + kClaimsCow + number(cow) + kButCow + number(cow);
}

bool isScore(int score) {
  return std::find(std::begin(kScoreByExcess), std::end(kScoreByExcess), score) !=
         std::end(kScoreByExcess);
}

// `text` without the carriage return of each CR LF.
std::string withoutCarriageReturns(std::string_view text) {
  std::string plain;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) plain += text[i];
  }
  return plain;
}

// Takes `prefix` off the front of `text`, if it is there.
bool take(std::string_view& text, std::string_view prefix) {
  if (text.substr(0, prefix.size()) != prefix) return false;
  text.remove_prefix(prefix.size());
  return true;
}

// Takes a number as "%d" writes a non-negative one (no sign, no leading
// zero) of at most `maxDigits` digits.
std::optional<int> takeNumber(std::string_view& text, std::size_t maxDigits) {
  std::size_t digits = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
  if (digits == 0 || digits > maxDigits || (digits > 1 && text[0] == '0')) return std::nullopt;
  int value = 0;
  for (char digit : text.substr(0, digits)) value = value * 10 + (digit - '0');
  text.remove_prefix(digits);
  return value;
}

// The rest of a claim of a cow that is not the one, after "WRONG\n".
bool isWrongCowExplanation(std::string_view text) {
  if (!take(text, kClaimsCow)) return false;
  const auto cow = takeNumber(text, kCowDigits);
  if (!cow || !take(text, kButCow) || takeNumber(text, kCowDigits) != cow) return false;
  if (text == kNotInHerd) return true;
  if (!take(text, kEliminatedByQuery) || !takeNumber(text, kQueryDigits) || !take(text, " ("))
    return false;
  // The question line, quoted as sent, may hold anything but a line end.
  const auto close = text.rfind(kWithResponse);
  if (close == std::string_view::npos || text.substr(0, close).find('\n') != std::string_view::npos)
    return false;
  text.remove_prefix(close);
  return take(text, kWithResponse) && (text == "0.\n" || text == "1.\n");
}

// The rest of a claim while several cows are possible, after "WRONG\n".
bool isStillConsistentExplanation(std::string_view text) {
  if (!take(text, kStillConsistent)) return false;
  int listed = 0;
  while (take(text, " ")) {
    if (!takeNumber(text, kCowDigits)) return false;
    ++listed;
  }
  return listed >= 2 && text == "\n";
}

bool isWrongExplanation(std::string_view text) {
  return text == kTooManyQuestions || isStillConsistentExplanation(text) ||
         isWrongCowExplanation(text);
}

std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") + 1 - first);
}

// The lines of `text` with their blanks and tabs trimmed, the empty ones
// left out, joined by a blank.
std::string oneLine(std::string_view text) {
  std::string joined;
  while (!text.empty()) {
    const auto end = std::min(text.find('\n'), text.size());
    const std::string_view line = trimmed(text.substr(0, end));
    if (!line.empty()) joined += (joined.empty() ? "" : " ") + std::string(line);
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return joined;
}

std::optional<ResultReading> readFormatFault(std::string_view text) {
  const auto lineEnd = text.find('\n');
  if (lineEnd != std::string_view::npos && lineEnd + 1 != text.size()) return std::nullopt;
  std::string_view line = text.substr(0, lineEnd);
  // A carriage return at the end of a line is taken for half a line end.
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return ResultReading{ResultKind::kFormatFault, 0, std::string(line)};
}

std::optional<ResultReading> readScore(std::string_view text) {
  const auto score = takeNumber(text, kScoreDigits);
  if (!score || !isScore(*score) || !take(text, kOk)) return std::nullopt;
  if (text.empty()) return ResultReading{ResultKind::kScore, *score, ""};
  if (*score == kFullScore && take(text, kBetterThanUs) && text == "\n") {
    return ResultReading{ResultKind::kScore, *score, std::string(kBetterThanUs)};
  }
  return std::nullopt;
}

}  // namespace

int scoreFor(int questions, int optimum) {
  const int last = static_cast<int>(std::size(kScoreByExcess)) - 1;
  return kScoreByExcess[std::clamp(questions - optimum, 0, last)];
}

std::string correctClaimText(int questions, int optimum) {
  std::string text = number(scoreFor(questions, optimum)) + kOk;
  if (questions < optimum) text += kBetterThanUs + std::string("\n");
  return text;
}

std::string eliminatedCowText(int cow, int query, std::string_view question, int answer) {
  return claimHead(cow) + kEliminatedByQuery + number(query) + " (" + std::string(question) +
         kWithResponse + number(answer) + ".\n";
}

std::string cowNotInHerdText(int cow) { return claimHead(cow) + kNotInHerd; }

std::string stillConsistentText(const std::vector<int>& cows) {
  std::string text = std::string(kWrong) + kStillConsistent;
  for (int cow : cows) text += " " + number(cow);
  return text + "\n";
}

std::string tooManyQuestionsText() { return std::string(kWrong) + kTooManyQuestions; }

std::string formatFaultText(std::string_view line, bool finalLineFeed) {
  return kFormatFault + std::string(line) + (finalLineFeed ? "\n" : "");
}

std::string_view finalReply(ResultKind kind) {
  switch (kind) {
    case ResultKind::kScore: return "DONE";
    case ResultKind::kWrong: return "ABORT";
    case ResultKind::kFormatFault: break;
  }
  return "";
}

std::optional<ResultReading> readResultText(std::string_view raw) {
  const std::string text = withoutCarriageReturns(raw);
  std::string_view rest = text;
  if (take(rest, kWrong)) {
    if (!isWrongExplanation(rest)) return std::nullopt;
    return ResultReading{ResultKind::kWrong, 0, oneLine(rest)};
  }
  if (take(rest, kFormatFault)) return readFormatFault(text);
  return readScore(text);
}

}  // namespace herdkit
