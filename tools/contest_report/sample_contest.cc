/*
 * Builds a sample Contest by playing scripted contestant strategies against the grader in process.
 * A Player chooses each line, and PlayerSource feeds it byte by byte into herdjudge::runDialogue
 * while logging both sides into a transcript string. play() turns the grader's Ending into a
 * RunRecord and afterwards cuts or alters the transcript for the stopped and forged plays.
 * makeContest runs every submission on every herd, writes each transcript to a file and fills time
 * and memory from fixed formulas.
 */
#include "sample_contest.h"

#include <bit>
#include <fstream>
#include <optional>
#include <stdexcept>

#include "dialogue.h"
#include "grader_state.h"
#include "herd_check.h"
#include "herd_file.h"
#include "search.h"
#include "verdict.h"
#include "worst_case_search.h"

namespace fs = std::filesystem;

namespace contestreport::sample {
namespace {

// The submission's index modulo kPlays picks the Play, so kPlays must equal the number of
// enumerators.
enum class Play { kModel, kFirstDifference, kWastesOne, kHostileName, kWrongClaim, kMalformed, kHostileLine,
                  kStopped, kForged };
constexpr int kPlays = 9;

// These names become the submissions' names, so the hostile one exercises escaping and page
// naming.
const char* nameOf(Play play) {
  switch (play) {
    case Play::kModel: return "model";
    case Play::kFirstDifference: return "first difference";
    case Play::kWastesOne: return "wastes one question";
    case Play::kHostileName: return "<img src=x onerror=console.error(1)> \x1b[31mred\xe2\x80\xae\xff";
    case Play::kWrongClaim: return "../../claims a wrong cow";
    case Play::kMalformed: return "malformed line";
    case Play::kHostileLine: return "hostile line";
    case Play::kStopped: return "stopped at the time limit";
    case Play::kForged: return "forged transcript";
  }
  return "";
}

// A contestant's side: the next line, given the reply to the last one.
class Player {
 public:
  Player(Play play, const contestant::Herd& herd, contestant::WorstCaseSearch& search)
      : play_(play), herd_(herd), search_(search), left_(search.wholeHerd()) {}

  // The reply first narrows left_ by the pending question: it keeps the yes side on "1" and the
  // rest on any other reply. Once a claim has been made, the next call returns no line, which ends
  // the grader's input.
  std::optional<std::string> next(const std::string& reply) {
    if (pending_) {
      const contestant::CowBits yes = search_.yesSide(left_, *pending_);
      left_ = reply == "1" ? yes : left_ & ~yes;
      pending_.reset();
    }
    if (claimed_) return std::nullopt;
    // Only the first line of these plays deviates: a fixed extra question, a malformed line or a
    // hostile line, tried in this order before any normal question.
    if (asked_ == 0 && play_ == Play::kWastesOne) return ask({0, 7});
    if (asked_ == 1 && play_ == Play::kMalformed) return "hello";
    if (asked_ == 1 && play_ == Play::kHostileLine)
      return "Q 1 <img src=x onerror=console.error(2)>\x1b[2J\xe2\x80\xae\xff\x01 &amp;";
    // The player keeps asking while more than one cow remains possible, then claims the lowest
    // remaining cow.
    if (std::popcount(left_) > 1)
      return ask(play_ == Play::kFirstDifference ? firstDifference() : search_.bestQuestion(left_));
    claimed_ = true;
    // Cows are numbered from 1. A wrong claim names the next cow and wraps around: with 4 cows, 4
    // becomes 4 % 4 + 1 = 1.
    int cow = std::countr_zero(left_) + 1;
    if (play_ == Play::kWrongClaim) cow = cow % static_cast<int>(herd_.cows.size()) + 1;
    return "C " + std::to_string(cow);
  }

 private:
  std::string ask(const contestant::Question& question) {
    pending_ = question;
    ++asked_;
    return contestant::questionLine(question);
  }
  // One value of the first attribute in which the cows left differ.
  contestant::Question firstDifference() const {
    // The question asks for the lowest remaining cow's value of attribute `a`; it splits the
    // remaining cows whenever its yes side is not all of them.
    const int first = std::countr_zero(left_);
    for (int a = 0; a < herd_.attributes; ++a) {
      const unsigned value = 1u << herd_.cows[first][a];
      const contestant::Question question{a, value};
      const contestant::CowBits yes = search_.yesSide(left_, question);
      if (yes != left_) return question;
    }
    // Reached only when every remaining cow is identical on every attribute.
    throw std::logic_error("cows alike");
  }

  Play play_;
  const contestant::Herd& herd_;
  contestant::WorstCaseSearch& search_;
  // A bit set of the cows still possible; bit i stands for cow i + 1.
  contestant::CowBits left_;
  std::optional<contestant::Question> pending_;
  int asked_ = 0;
  bool claimed_ = false;
};

// The grader's input: the player's lines, pulled one at a time once the
// grader has answered the last, each written to the transcript as relay
// writes it.
class PlayerSource : public herdjudge::ByteSource {
 public:
  PlayerSource(Player& player, const herdjudge::StringSink& replies, std::string& transcript)
      : player_(player), replies_(replies), transcript_(transcript) {}

  int next() override {
    if (pos_ == line_.size() && !pull()) return herdjudge::kEndOfData;
    // Bytes are returned as unsigned, so none can be mistaken for kEndOfData.
    return static_cast<unsigned char>(line_[pos_++]);
  }

 private:
  bool pull() {
    std::string reply;
    // The new reply is whatever the grader wrote to `replies` since the last pull, minus its
    // trailing newline: "0\n" gives "0". On the first pull there is none, and the player gets an
    // empty reply.
    if (replies_.text().size() > seen_) {
      reply = replies_.text().substr(seen_, replies_.text().size() - seen_ - 1);
      seen_ = replies_.text().size();
      transcript_ += "2: " + reply + "\n";
    }
    const std::optional<std::string> line = player_.next(reply);
    // No line from the player means end of data for the grader.
    if (!line) return false;
    transcript_ += "1: " + *line + "\n";
    line_ = *line + "\n";
    pos_ = 0;
    return true;
  }

  Player& player_;
  const herdjudge::StringSink& replies_;
  std::string& transcript_;
  std::string line_;
  std::size_t pos_ = 0, seen_ = 0;
};

struct Played {
  std::string transcript;
  RunRecord run;
};

Played play(Play how, const herdjudge::Herd& graderHerd, const contestant::Herd& herd,
            contestant::WorstCaseSearch& search) {
  Played played;
  // The grader works from its own parse of the herd, while the player uses the contestant-side
  // herd and search.
  herdjudge::QuestionSearch graderSearch(herdjudge::buildAnswerMasks(graderHerd), graderHerd.attributeCount);
  herdjudge::GraderState state;
  herdjudge::startRun(state, graderHerd.cowCount);
  // The optimum is set from all possible cows before the dialogue starts.
  state.optimum = graderSearch.optimum(state.possibleCows);
  Player player(how, herd, search);
  herdjudge::StringSink replies;
  PlayerSource source(player, replies, played.transcript);
  const herdjudge::DialogueEnd end = herdjudge::runDialogue(state, graderSearch, source, replies);
  const herdjudge::Ending verdict = herdjudge::judge(state, end);

  RunRecord& run = played.run;
  run.questions = state.questionCount;
  // The first line of resultText decides the verdict: a format fault by exit status, "WRONG", or
  // else a score, which stoi parses and rejects by throwing if it is not a number.
  const std::string firstLine = verdict.resultText.substr(0, verdict.resultText.find('\n'));
  if (verdict.exitStatus == herdjudge::kExitFormatFault) {
    run.verdict = "format fault";
    run.detail = "the grader: " + verdict.resultText;
  } else if (firstLine == "WRONG") {
    run.verdict = "WRONG";
    // For WRONG, the detail is the second line of resultText.
    const std::size_t second = verdict.resultText.find('\n') + 1;
    run.detail = "the grader: " + verdict.resultText.substr(second, verdict.resultText.find('\n', second) - second);
  } else {
    run.verdict = "OK";
    run.score = std::stoi(firstLine);
  }
  if (!verdict.reply.empty()) played.transcript += "2: " + verdict.reply;
  // The end entry names "1 terminated" when the grader sent a final reply, and "2 terminated"
  // otherwise.
  played.transcript += verdict.reply.empty() ? "2 terminated\n" : "1 terminated\n";

  if (how == Play::kStopped) {
    // The run ran out of time after two answers and a question: relay
    // was ended with it, so the transcript has no end entry.
    std::size_t cut = 0;
    // Keeps at most the first five lines: three questions with the two answers between them.
    for (int lines = 0; lines < 5 && cut != std::string::npos; ++lines) cut = played.transcript.find('\n', cut) + 1;
    played.transcript.resize(std::min(cut, played.transcript.size()));
    // The run is reset, so it carries no score, and only the time-limit fields are set.
    run = RunRecord{};
    run.verdict = "Time limit";
    run.questions = 3;
    run.detail = "no end within 2000 ms";
  }
  if (how == Play::kForged) {
    // The first reply turned round: the grader never said that.
    const std::size_t reply = played.transcript.find("\n2: ") + 4;
    played.transcript[reply] = played.transcript[reply] == '0' ? '1' : '0';
  }
  return played;
}

}  // namespace

Contest makeContest(const std::vector<std::string>& herds, int submissions, const fs::path& runsDir) {
  Contest contest;
  contest.title = "Sample contest";
  fs::create_directories(runsDir);
  std::vector<herdcheck::HerdCheck> checked;
  std::vector<contestant::Herd> seen;
  for (const std::string& path : herds) {
    contest.herds.push_back({path});
    checked.push_back(herdcheck::checkHerdFile(path));
    // A herd that cannot be judged keeps its place with a stand-in that is
    // never played.
    seen.push_back(checked.back().ok ? contestant::loadHerd(path) : contestant::Herd{1, {{0}, {1}}});
  }
  // One search per herd is shared by every submission played on that herd.
  std::vector<contestant::WorstCaseSearch> searches(seen.begin(), seen.end());
  for (int s = 0; s < submissions; ++s) {
    const auto how = static_cast<Play>(s % kPlays);
    Submission submission;
    submission.name = nameOf(how);
    // Names repeat every 9 submissions, and later rounds get a suffix: submission index 9 is
    // "model 2".
    if (s >= kPlays) submission.name += " " + std::to_string(s / kPlays + 1);
    for (std::size_t h = 0; h < herds.size(); ++h) {
      // A herd that cannot be judged gives a judge-error run with no transcript.
      if (!checked[h].ok) {
        RunRecord failed;
        failed.verdict = "judge error";
        failed.detail = "herdjudge cannot judge the herd: " + checked[h].error;
        submission.runs.push_back(failed);
        continue;
      }
      Played played = play(how, checked[h].herd, seen[h], searches[h]);
      // Transcript files are named run-S-H.log, with S and H counting from 1.
      const fs::path transcript = runsDir / ("run-" + std::to_string(s + 1) + "-" + std::to_string(h + 1) + ".log");
      std::ofstream(transcript, std::ios::binary) << played.transcript;
      played.run.transcriptPath = transcript.string();
      // Time-limit runs keep the timeMs they already have. Others get 18 to 57 ms; for example, s
      // = 0 and h = 1 give 18 + 13 = 31.
      if (played.run.verdict != "Time limit") played.run.timeMs = 18 + (s * 7 + static_cast<int>(h) * 13) % 40;
      // Peak memory stays between 3000 and 3899 KB.
      played.run.peakMemoryKb = 3000 + (s * 31 + static_cast<long long>(h) * 17) % 900;
      submission.runs.push_back(std::move(played.run));
    }
    contest.submissions.push_back(std::move(submission));
  }
  return contest;
}

}  // namespace contestreport::sample
