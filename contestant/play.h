// A contestant's side of the dialogue with the grader: question lines out,
// "0"/"1" replies in, and at the end a claim.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>

#include "herd_file.h"
#include "worst_case_search.h"

namespace contestant {

class Referee {
 public:
  Referee(std::istream& in, std::ostream& out) : in_(in), out_(out) {}

  // Sends one line and flushes it, so the grader sees it at once.
  void send(const std::string& line);

  // Asks a question and returns the answer; throws std::runtime_error when
  // the reply is not "0" or "1" (for instance the grader's diagnostic).
  bool ask(const Question& question);

  // Claims cow `cow` and returns the grader's last reply ("DONE",
  // "ABORT"), or an empty string when none comes.
  std::string claim(int cow);

 private:
  bool readReply(std::string& reply);

  std::istream& in_;
  std::ostream& out_;
};

// Asks worst-case-optimal questions until one cow of `cows` is left, and
// returns its number.
int narrowDown(WorstCaseSearch& search, Referee& referee, CowBits cows);

// Each contestant program defines its name (for its messages) and its game,
// and is linked with one of two mains: main.cc, which loads the herd file
// named on the command line, or submission_main.cc, which reads the herd
// from standard input, where a contest system's validator sends it.
extern const char kProgramName[];
void play(const Herd& herd, Referee& referee);

// The frame of a contestant program: loads the herd named `herdName` ("-"
// reads it from standard input first), plays `game` on standard input and
// output, and turns failures into a message on standard error. Returns the
// exit status.
int runContestant(const std::string& herdName, const char* programName,
                  const std::function<void(const Herd&, Referee&)>& game);

}  // namespace contestant
