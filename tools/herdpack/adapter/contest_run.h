// One judged run of the grader inside a contest system: the herd comes from
// the test's input file, the contestant is at the other end of two pipes, and
// the outcome is told as points of 10 and a judge message instead of
// "result.txt" and an exit status. Every contest-system front-end shares it.
#pragma once

#include <string>

#include "grader.h"
#include "herd.h"
#include "result_text.h"
#include "stream_interfaces.h"

namespace herdpack {

using herdkit::kFullScore;

enum class RunEnd {
  kCorrectClaim,  // points from 3 to 10
  kWrong,         // a wrong or early claim, or more than 100 questions: 0 points
  kFormatFault,   // a line outside the protocol, or no claim at all: 0 points
  kJudgeError,    // the herd cannot be judged, or the grader failed: not the contestant's fault
};

struct ContestOutcome {
  RunEnd end = RunEnd::kJudgeError;
  int score = 0;        // points of kFullScore
  std::string message;  // the grader's verdict text, or the diagnostic of a judge error
};

// Judges the contestant at the other end of `fromContestant` and
// `toContestant` on the herd file text `herdText` (`herdName` names it in a
// diagnostic). Once the grader has read the herd and worked out the optimum,
// and before it reads the first line, the contestant is sent the herd.
// Every reply is flushed as it is written. All that a run ever sends the
// contestant (at most 51 herd lines of 16 bytes and 101 short replies)
// fits in any pipe's buffer, so a contestant that stops reading cannot make
// the grader wait on a full pipe.
ContestOutcome judgeRun(const std::string& herdName, const std::string& herdText,
                        herdjudge::ByteSource& fromContestant, herdjudge::TextSink& toContestant);
// The same over a grader state that the caller can inspect afterwards.
ContestOutcome judgeRun(const std::string& herdName, const std::string& herdText,
                        herdjudge::ByteSource& fromContestant, herdjudge::TextSink& toContestant,
                        herdjudge::GraderState& state);

// `text` with every byte outside printable ASCII, and the backslash, shown as
// \xNN; line feeds stay. The contestant's bytes that the verdict quotes
// reach a judge's screen only this way.
std::string escapedMessage(const std::string& text);

// The escaped message on one line, its lines joined by " / ", for a system
// that takes a one-line message.
std::string oneLineMessage(const std::string& text);

}  // namespace herdpack
