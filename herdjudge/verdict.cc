#include "verdict.h"

#include <vector>

#include "grader_state.h"
#include "result_text.h"

namespace herdjudge {
namespace {

using herdkit::ResultKind;

// The ending of a judged run whose verdict is `text` of `kind`.
Ending judged(std::string text, ResultKind kind) {
  return {std::move(text), std::string(herdkit::finalReply(kind)) + "\n", kExitJudged};
}

// Exactly one cow is left and it is not the claimed cow `n`.
Ending wrongClaim(const GraderState& state, int n) {
  bool inHerd = n >= 1 && n <= state.cowCount;
  if (!inHerd) return judged(herdkit::cowNotInHerdText(n), ResultKind::kWrong);
  // The first answer after which cow n was no longer possible. It exists:
  // cow n was possible at the start and is not now, and the last entry
  // holds the cows possible now. There is an entry: a herd has at least
  // two cows, so a single cow is left only after a question.
  CowSet cow = singleCow(n - 1);
  std::size_t j = 0;
  while (j + 1 < state.history.size() && !isEmpty(state.history[j].possibleCows & cow)) ++j;
  const HistoryEntry& entry = state.history[j];
  return judged(herdkit::eliminatedCowText(n, int(j) + 1, entry.text, entry.answer),
                ResultKind::kWrong);
}

Ending prematureClaim(const GraderState& state) {
  std::vector<int> cows;
  for (int i = 0; i < 64; ++i) {
    if (!isEmpty(state.possibleCows & singleCow(i))) cows.push_back(i + 1);
  }
  return judged(herdkit::stillConsistentText(cows), ResultKind::kWrong);
}

Ending judgeClaim(const GraderState& state, int n) {
  if (countCows(state.possibleCows) != 1) return prematureClaim(state);
  bool inHerd = n >= 1 && n <= state.cowCount;
  if (inHerd && state.possibleCows == singleCow(n - 1)) {
    return judged(herdkit::correctClaimText(state.questionCount, state.optimum),
                  ResultKind::kScore);
  }
  return wrongClaim(state, n);
}

}  // namespace

Ending judge(const GraderState& state, const DialogueEnd& end) {
  switch (end.kind) {
    case DialogueEnd::kClaim: return judgeClaim(state, end.claim);
    case DialogueEnd::kQuestionLimit:
      return judged(herdkit::tooManyQuestionsText(), ResultKind::kWrong);
    case DialogueEnd::kMalformedClaim:
      // This message alone has no final line feed.
      return {herdkit::formatFaultText(end.text, false), "", kExitFormatFault};
    case DialogueEnd::kMalformedLine:
    case DialogueEnd::kEndOfInput: break;
  }
  return {herdkit::formatFaultText(end.text, true), "", kExitFormatFault};
}

}  // namespace herdjudge
