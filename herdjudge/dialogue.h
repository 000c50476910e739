// The dialogue with the contestant: lines in, one reply line per accepted
// question out, until a claim, the question limit, a malformed line or the
// end of the input.
#pragma once

#include <optional>
#include <string>

#include "stream_interfaces.h"

namespace herdjudge {

struct GraderState;
class QuestionSearch;

inline constexpr std::size_t kMaxLineLength = 255;

// Reads lines of at most 255 characters. A line feed ends a line, and a
// carriage return directly before it belongs to the line end, on every
// platform. A last line without a line feed is still a line.
class LineReader {
 public:
  explicit LineReader(ByteSource& source) : source_(source) {}
  // The next line without its line end, or nothing when the input has ended
  // before a single character.
  std::optional<std::string> readLine();

 private:
  int take();
  ByteSource& source_;
  int pending_ = kNoPending;
  static constexpr int kNoPending = -2;
};

struct ParsedQuestion {
  bool valid = false;
  int attribute = 0;  // attribute index: the digit's value minus 1
  int subset = 0;     // 1 to 7
};

// A question line: "Q", any character, a digit, then one to three groups of a
// blank and a value letter X, Y or Z, and nothing more. A line that begins
// with "Q" is expected.
ParsedQuestion parseQuestion(const std::string& line);

// A claim line: "C", a blank, then one or two digits and nothing more.
// Returns the claimed number, 0 to 99, or nothing for a malformed claim.
std::optional<int> parseClaim(const std::string& line);

struct DialogueEnd {
  enum Kind { kClaim, kQuestionLimit, kMalformedLine, kMalformedClaim, kEndOfInput };
  Kind kind = kEndOfInput;
  int claim = 0;     // for kClaim
  std::string text;  // the offending line, for the malformed ends
};

// Runs the dialogue over `state` until it ends, with the adversary's counts
// from `search`. Every reply is flushed as soon as it is written.
DialogueEnd runDialogue(GraderState& state, QuestionSearch& search, ByteSource& input,
                        TextSink& out);

}  // namespace herdjudge
