// The grader's ending: what the dialogue's end makes of the run, as the
// text of "result.txt", the last reply to the contestant and the exit
// status.
#pragma once

#include <string>

#include "dialogue.h"

namespace herdjudge {

struct GraderState;

// Exit statuses of an ending: a judged run and a format fault of the
// contestant. A stop on the judge's side (bad herd, result file, memory)
// ends with herdkit::kExitJudgeFailure (exit_status.h).
inline constexpr int kExitJudged = 0;
inline constexpr int kExitFormatFault = 1;

struct Ending {
  std::string resultText;  // "\n" is the line end of the result file
  std::string reply;       // the last reply line, or empty for none
  int exitStatus = kExitJudged;
};

Ending judge(const GraderState& state, const DialogueEnd& end);

}  // namespace herdjudge
