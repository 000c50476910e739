#include "dialogue.h"

#include "adversary.h"
#include "grader_state.h"

namespace herdjudge {

int LineReader::take() {
  if (pending_ != kNoPending) {
    int c = pending_;
    pending_ = kNoPending;
    return c;
  }
  return source_.next();
}

std::optional<std::string> LineReader::readLine() {
  std::string line;
  bool tookAny = false;
  while (line.size() < kMaxLineLength) {
    int c = take();
    if (c == kEndOfData) break;
    tookAny = true;
    if (c == '\n') break;
    if (c == '\r') {
      int after = take();
      if (after == '\n') break;
      pending_ = after;  // a lone carriage return is a character of the line
    }
    line.push_back(static_cast<char>(c));
  }
  if (!tookAny) return std::nullopt;
  return line;
}

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

int valueBit(char c) {
  switch (c) {
    case 'X': return 1;
    case 'Y': return 2;
    case 'Z': return 4;
    default: return 0;
  }
}

constexpr int kMaxValueGroups = 3;

}  // namespace

ParsedQuestion parseQuestion(const std::string& line) {
  ParsedQuestion q;
  // Position 1 may hold any character but must be there.
  if (line.size() < 3 || !isDigit(line[2])) return q;
  std::size_t pos = 3;
  int groups = 0;
  int subset = 0;
  while (pos < line.size()) {
    if (line[pos] != ' ' || pos + 1 >= line.size() || valueBit(line[pos + 1]) == 0) return q;
    if (++groups > kMaxValueGroups) return q;
    subset |= valueBit(line[pos + 1]);
    pos += 2;
  }
  if (groups == 0) return q;
  q.valid = true;
  q.attribute = line[2] - '0' - 1;
  q.subset = subset;
  return q;
}

std::optional<int> parseClaim(const std::string& line) {
  if (line.size() < 3 || line.size() > 4 || line[1] != ' ' || !isDigit(line[2])) return {};
  if (line.size() == 4 && !isDigit(line[3])) return {};
  int n = line[2] - '0';
  if (line.size() == 4) n = n * 10 + (line[3] - '0');
  return n;
}

namespace {

void tracePossibleCows(const GraderState& state, TextSink& out) {
  out.write("poss = " + std::to_string(state.possibleCows.high) + "," +
            std::to_string(state.possibleCows.low) + "\n");
}

}  // namespace

DialogueEnd runDialogue(GraderState& state, QuestionSearch& search, ByteSource& input,
                        TextSink& out) {
  LineReader reader(input);
  for (;;) {
    if (state.verbose) {
      tracePossibleCows(state, out);
      out.flush();
    }
    std::optional<std::string> line = reader.readLine();
    if (!line) return {DialogueEnd::kEndOfInput, 0, ""};
    if (line->empty() || ((*line)[0] != 'Q' && (*line)[0] != 'C'))
      return {DialogueEnd::kMalformedLine, 0, *line};
    if ((*line)[0] == 'C') {
      std::optional<int> claim = parseClaim(*line);
      if (!claim) return {DialogueEnd::kMalformedClaim, 0, *line};
      return {DialogueEnd::kClaim, *claim, ""};
    }
    // Every line that begins with "Q" counts before anything else of it is
    // examined, so the 101st ends the dialogue whatever it holds.
    if (++state.questionCount > kQuestionLimit) return {DialogueEnd::kQuestionLimit, 0, ""};
    ParsedQuestion q = parseQuestion(*line);
    if (!q.valid) return {DialogueEnd::kMalformedLine, 0, *line};
    // Digits 0 and 9 name no attribute: answerQuestion finds no cow with the
    // asked values then, as for an attribute that the herd lacks.
    AnswerChoice choice =
        answerQuestion(search, state, state.possibleCows, q.attribute, q.subset, out);
    state.possibleCows = choice.possibleCows;
    state.history.push_back({*line, choice.possibleCows, choice.answer});
    out.write(choice.answer == 1 ? "1\n" : "0\n");
    out.flush();
  }
}

}  // namespace herdjudge
