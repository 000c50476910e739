// The output validator of a system that runs it as
//   validator <input file> <answer file> <feedback folder> [more] < contestant > contestant
// and reads its verdict from the exit status (42 accepted, 43 wrong answer,
// anything else a judge error) and from files in the feedback folder.
#pragma once

namespace herdpack {

inline constexpr int kExitAccepted = 42;
inline constexpr int kExitWrongAnswer = 43;
inline constexpr int kExitJudgeError = 1;

struct FeedbackRules {
  const char* programName;
  // Whether a wrong answer gets a score.txt of 0 too (a system that reads
  // scores of wrong answers) or none (one that forbids it).
  bool scoreWrongAnswers;
};

// The whole validator; returns its exit status.
int runFeedbackValidator(int argc, char** argv, const FeedbackRules& rules);

}  // namespace herdpack
