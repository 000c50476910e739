/*
 * Plays the model contestant against the grader inside herdpack, so a herd is checked before it is
 * packed. ModelContestant is both the source that judgeRun reads the contestant's lines from and
 * the sink it writes replies into. Each time its current line runs out, it narrows the cows still
 * possible by the last reply and makes the next question, or a claim once one cow is left. The
 * result is ok only after a correct claim with full score.
 */
#include "model_run.h"

#include <memory>
#include <sstream>
#include <stdexcept>

#include "contest_run.h"
#include "worst_case_search.h"

namespace herdpack {
namespace {

// Both ends of the model contestant: the grader reads the model's lines
// from it and writes its own lines into it. The grader reads only after it
// has flushed its reply, so each next line is made from the reply before it.
class ModelContestant : public herdjudge::ByteSource, public herdjudge::TextSink {
 public:
  explicit ModelContestant(const contestant::Herd& herd)
      : search_(herd), cows_(search_.wholeHerd()) {}

  // Hands out the current line one byte at a time; after the claim's last byte it reports end of
  // data.
  int next() override {
    if (pos_ == line_.size()) {
      if (claimed_) return herdjudge::kEndOfData;
      makeLine();
    }
    return static_cast<unsigned char>(line_[pos_++]);
  }

  // Bytes collect until a newline, so a reply without one stays in heard_ and is not yet acted on.
  void write(std::string_view text) override {
    for (char c : text) {
      if (c != '\n') {
        heard_ += c;
        continue;
      }
      interaction_ += ">" + heard_ + "\n";
      lastHeard_ = heard_;
      heard_.clear();
    }
  }
  bool flush() override { return true; }

  const std::string& interaction() const { return interaction_; }

 private:
  // The first call skips narrowing, because lastHeard_ then holds the end of the herd
  // announcement, not a reply. After that, a reply of "1" keeps the yes side of the last question
  // and any other reply keeps the rest.
  void makeLine() {
    if (asked_) {
      contestant::CowBits yes = search_.yesSide(cows_, question_);
      cows_ = lastHeard_ == "1" ? yes : cows_ & ~yes;
    }
    std::string line;
    if (contestant::countCows(cows_) > 1) {
      question_ = search_.bestQuestion(cows_);
      asked_ = true;
      line = contestant::questionLine(question_);
    } else {
      line = "C " + std::to_string(contestant::firstCow(cows_));
      claimed_ = true;
    }
    interaction_ += "<" + line + "\n";
    line_ = line + "\n";
    pos_ = 0;
  }

  contestant::WorstCaseSearch search_;
  contestant::CowBits cows_;
  contestant::Question question_;
  bool asked_ = false;
  bool claimed_ = false;
  std::string line_;
  std::size_t pos_ = 0;
  std::string heard_, lastHeard_, interaction_;
};

}  // namespace

ModelRun runModel(const std::string& herdName, const std::string& herdText) {
  ModelRun run;
  std::unique_ptr<ModelContestant> model;
  try {
    std::istringstream in(herdText);
    model = std::make_unique<ModelContestant>(contestant::readHerd(in, herdName));
  } catch (const std::runtime_error& e) {
    // The grader's own reading says best what is wrong with the herd.
    model.reset();
  }
  // The contestant's reader threw, so the grader judges the same text on empty contestant input to
  // report what is wrong. If the grader finds nothing wrong, a plain message is given.
  if (!model) {
    herdjudge::StringSource nothing("");
    herdjudge::StringSink ignored;
    ContestOutcome outcome = judgeRun(herdName, herdText, nothing, ignored);
    run.error = outcome.end == RunEnd::kJudgeError ? outcome.message
                                                   : herdName + ": the herd cannot be read";
    return run;
  }
  // A separate GraderState lets the optimum that the grader worked out be read after the run.
  auto state = std::make_unique<herdjudge::GraderState>();
  ContestOutcome outcome = judgeRun(herdName, herdText, *model, *model, *state);
  if (outcome.end == RunEnd::kJudgeError) {
    run.error = outcome.message;
  } else if (outcome.end != RunEnd::kCorrectClaim || outcome.score != kFullScore) {
    run.error = herdName + ": the model contestant did not score " + std::to_string(kFullScore) +
                ": " + oneLineMessage(outcome.message);
  } else {
    run.ok = true;
    run.optimum = state->optimum;
    run.interaction = model->interaction();
  }
  return run;
}

}  // namespace herdpack
