// A dialogue's picture: the run's transcript replayed with the grader's
// own adversary, question by question, against the herd's optimum. After
// each answer, the cows still possible and the questions that an optimal
// strategy would still need from them in the worst case; asked plus still
// needed, set against the optimum, shows where a contestant fell behind.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "herd.h"
#include "transcript.h"

namespace herdjudge {
class QuestionSearch;
}

namespace contestreport {

struct QuestionStep {
  int number = 0;           // 1 for the first question
  std::string text;         // the question line as kept in the transcript
  int answer = 0;           // the grader's reply, 0 or 1
  int cowsBefore = 0;       // cows still possible before the answer
  int cowsLeft = 0;         // and after it
  int stillNeeded = 0;      // questions still needed from cowsLeft in the worst case
  bool gainedNothing() const { return cowsLeft == cowsBefore; }
  int pace() const { return number + stillNeeded; }  // set against the optimum
};

struct DialoguePicture {
  enum Status {
    kDrawn,          // the replay agrees with the transcript, steps hold the picture
    kNoTranscript,   // none was kept, or it cannot be read
    kNoHerd,         // the herd cannot be judged
    kNotTheRelays,   // the transcript breaks the relay's form, or is longer than a dialogue
    kDisagrees,      // the grader's replies in the transcript are not the replay's
    kReplayFailed,   // the replay itself ran out of memory
  };
  Status status = kNoTranscript;
  std::string problem;   // why there is no picture, in a line (raw bytes of the transcript escaped later)
  int cows = 0;
  int optimum = 0;
  std::vector<QuestionStep> steps;  // the questions that the transcript shows answered
  int fellBehindAt = 0;  // the first question after which pace exceeds the optimum; 0: never
  std::string ending;    // how the dialogue ended, as the replay saw it
};

// One herd's adversary and search, kept across the runs on that herd so
// that the search's memo serves them all.
class HerdReplayer {
 public:
  explicit HerdReplayer(const herdjudge::Herd& herd);
  ~HerdReplayer();
  HerdReplayer(const HerdReplayer&) = delete;
  HerdReplayer& operator=(const HerdReplayer&) = delete;

  int optimum() const { return optimum_; }
  DialoguePicture replay(const Transcript& transcript);

 private:
  herdjudge::Herd herd_;
  std::unique_ptr<herdjudge::QuestionSearch> search_;
  int optimum_ = 0;
};

}  // namespace contestreport
