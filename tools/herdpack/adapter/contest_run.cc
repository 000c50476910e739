#include "contest_run.h"

#include <memory>
#include <new>

#include "verdict.h"

namespace herdpack {

using herdjudge::ByteSource;
using herdjudge::TextSink;

namespace {

// The contestant's lines, with the herd sent to the contestant just before
// the first of them is read: the grader reads its input only once the herd
// has been judged fit and the optimum is known, so a herd that cannot be
// judged is never shown.
class HerdFirstSource : public ByteSource {
 public:
  HerdFirstSource(ByteSource& lines, TextSink& toContestant, std::string herd)
      : lines_(lines), toContestant_(toContestant), herd_(std::move(herd)) {}
  int next() override {
    if (!sent_) {
      sent_ = true;
      toContestant_.write(herd_);
      toContestant_.flush();
    }
    return lines_.next();
  }
  bool failed() const override { return lines_.failed(); }

 private:
  ByteSource& lines_;
  TextSink& toContestant_;
  std::string herd_;
  bool sent_ = false;
};

// The end of a judged run (exit status 0 or 1) from its verdict, which must
// be one of the grader's texts and agree with the status.
ContestOutcome judgedOutcome(int status, const std::string& verdict) {
  const auto reading = herdkit::readResultText(verdict);
  const bool formatFault = status == herdjudge::kExitFormatFault;
  if (!reading || (reading->kind == herdkit::ResultKind::kFormatFault) != formatFault)
    return {RunEnd::kJudgeError, 0, "herdpack: the grader gave no known verdict"};
  if (reading->kind == herdkit::ResultKind::kScore)
    return {RunEnd::kCorrectClaim, reading->score, verdict};
  return {formatFault ? RunEnd::kFormatFault : RunEnd::kWrong, 0, verdict};
}

std::string withoutFinalLineFeed(std::string text) {
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

}  // namespace

ContestOutcome judgeRun(const std::string& herdName, const std::string& herdText,
                        ByteSource& fromContestant, TextSink& toContestant,
                        herdjudge::GraderState& state) {
  herdjudge::StringSource herdCheck(herdText);
  herdjudge::HerdReading reading = herdjudge::readHerd(herdCheck);
  // When the herd cannot be read the grader stops before its first read,
  // so this announcement is never sent.
  HerdFirstSource input(fromContestant, toContestant,
                        reading.ok ? herdjudge::herdAnnouncement(reading.herd) : std::string());
  herdjudge::StringSink result, errors;
  herdjudge::GraderIo io{input, toContestant, result, errors,
                         [&herdText](const std::string&) -> std::unique_ptr<ByteSource> {
                           return std::make_unique<herdjudge::StringSource>(herdText);
                         }};
  // Only a first argument of exactly "-v" would be taken for the trace.
  std::string name = herdName == "-v" ? "./-v" : herdName;
  int status = herdjudge::runGrader({name}, io, state);

  if (status != herdjudge::kExitJudged && status != herdjudge::kExitFormatFault)
    return {RunEnd::kJudgeError, 0, withoutFinalLineFeed(errors.text())};
  return judgedOutcome(status, result.text());
}

ContestOutcome judgeRun(const std::string& herdName, const std::string& herdText,
                        ByteSource& fromContestant, TextSink& toContestant) {
  std::unique_ptr<herdjudge::GraderState> state;
  try {
    state = std::make_unique<herdjudge::GraderState>();
  } catch (const std::bad_alloc&) {
    return {RunEnd::kJudgeError, 0, "herdpack: out of memory before reading the herd"};
  }
  return judgeRun(herdName, herdText, fromContestant, toContestant, *state);
}

std::string escapedMessage(const std::string& text) {
  std::string out;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    out += herdjudge::printable(text.substr(start, end - start), std::string::npos);
    if (end < text.size()) out += "\n";
    start = end + 1;
  }
  return out;
}

std::string oneLineMessage(const std::string& text) {
  std::string escaped = withoutFinalLineFeed(escapedMessage(text));
  std::string out;
  for (char c : escaped) {
    if (c == '\n')
      out += " / ";
    else
      out += c;
  }
  return out;
}

}  // namespace herdpack
