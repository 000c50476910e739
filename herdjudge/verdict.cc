#include "verdict.h"

#include "grader_state.h"

namespace herdjudge {

int scoreFor(int questions, int optimum) {
  int excess = questions - optimum;
  if (excess <= 0) return 10;
  if (excess == 1) return 8;
  if (excess == 2) return 5;
  if (excess <= 5) return 4;
  return 3;
}

namespace {

std::string number(int n) { return std::to_string(n); }

Ending correctClaim(const GraderState& state) {
  int q = state.questionCount;
  std::string text = number(scoreFor(q, state.optimum)) + "\nOK";
  // The sentence stands right behind "OK", on the same line.
  if (q < state.optimum) text += "Student is better than us.\n";
  return {text, "DONE\n", kExitJudged};
}

// Exactly one cow is left and it is not the claimed cow `n`.
Ending wrongClaim(const GraderState& state, int n) {
  std::string text = "WRONG\nYour program claims the solution is cow " + number(n) + ",\n";
  bool inHerd = n >= 1 && n <= state.cowCount;
  if (inHerd) {
    // The first answer after which cow n was no longer possible. It exists:
    // cow n was possible at the start and is not now, and the last entry
    // holds the cows possible now.
    CowSet cow = singleCow(n - 1);
    for (std::size_t j = 0; j < state.history.size(); ++j) {
      const HistoryEntry& entry = state.history[j];
      if (isEmpty(entry.possibleCows & cow)) {
        text += "but cow " + number(n) + " was eliminated by query #" + number(int(j) + 1) + " (" +
                entry.text + ") with response " + number(entry.answer) + ".\n";
        break;
      }
    }
  } else {
    text += "but cow " + number(n) + " is not in the herd.\n";
  }
  return {text, "ABORT\n", kExitJudged};
}

Ending prematureClaim(const GraderState& state) {
  std::string text = "WRONG\nThe following cows are still consistent with the answers given:\n    ";
  for (int i = 0; i < 64; ++i) {
    if (!isEmpty(state.possibleCows & singleCow(i))) text += " " + number(i + 1);
  }
  text += "\n";
  return {text, "ABORT\n", kExitJudged};
}

Ending judgeClaim(const GraderState& state, int n) {
  if (countCows(state.possibleCows) != 1) return prematureClaim(state);
  bool inHerd = n >= 1 && n <= state.cowCount;
  if (inHerd && state.possibleCows == singleCow(n - 1)) return correctClaim(state);
  return wrongClaim(state, n);
}

}  // namespace

Ending judge(const GraderState& state, const DialogueEnd& end) {
  const std::string formatFault = "Wrong: unexpected input format: ";
  switch (end.kind) {
    case DialogueEnd::kClaim:
      return judgeClaim(state, end.claim);
    case DialogueEnd::kQuestionLimit:
      return {"WRONG\nYour program asked more than 100 questions.\n", "ABORT\n", kExitJudged};
    case DialogueEnd::kMalformedClaim:
      // This message alone has no final line feed.
      return {formatFault + end.text, "", kExitFormatFault};
    case DialogueEnd::kMalformedLine:
    case DialogueEnd::kEndOfInput:
      break;
  }
  return {formatFault + end.text + "\n", "", kExitFormatFault};
}

}  // namespace herdjudge
