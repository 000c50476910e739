/*
 * Runs one grading from the command line to the exit status. It reads the herd, starts the state,
 * builds the search and takes the optimum on the whole herd before any question, then runs the
 * dialogue and judges its end. The verdict goes to the result sink and is flushed before the final
 * reply goes to output. Every stop on the judge's side, whether an unopenable or bad herd, a
 * failed result flush, an unsplittable set or running out of memory, goes through judgeFailure,
 * and only runGrader catches the exceptions that run lets through.
 */
#include "grader.h"

#include <new>

#include "dialogue.h"
#include "exit_status.h"
#include "search.h"
#include "verdict.h"

namespace herdjudge {

// Arguments ["-v", "-v"] make "-v" the herd file, while ["x", "-v"] leave verbose off.
CommandLine parseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  std::size_t next = 0;
  if (next < args.size() && args[next] == "-v") {
    line.verbose = true;
    ++next;
  }
  if (next < args.size()) line.herdFile = args[next];
  return line;
}

namespace {

// A stop before a verdict: one diagnostic line, exit status 2.
int judgeFailure(GraderIo& io, const std::string& message) {
  io.errors.write("herdjudge: " + message + "\n");
  io.errors.flush();
  return herdkit::kExitJudgeFailure;
}

std::string herdName(const std::string& file) { return "herd file \"" + printable(file, 200) + "\""; }

// Cow numbers in ascending order, comma-separated: indexes 0 and 2 give "1, 3".
std::string cowList(CowSet set) {
  std::string list;
  for (int i = 0; i < 64; ++i) {
    if (isEmpty(set & singleCow(i))) continue;
    list += (list.empty() ? "" : ", ") + std::to_string(i + 1);
  }
  return list;
}

// startRun leaves verbose and optimum alone, so verbose is set first and the optimum taken once
// possibleCows holds the whole herd.
int run(const CommandLine& command, GraderIo& io, GraderState& state) {
  std::unique_ptr<ByteSource> herdFile = io.openHerd(command.herdFile);
  if (!herdFile) return judgeFailure(io, "cannot open the " + herdName(command.herdFile));
  HerdReading reading = readHerd(*herdFile);
  if (!reading.ok) return judgeFailure(io, herdName(command.herdFile) + ": " + reading.error);

  state.verbose = command.verbose;
  startRun(state, reading.herd.cowCount);
  QuestionSearch search(buildAnswerMasks(reading.herd), reading.herd.attributeCount);
  state.optimum = search.optimum(state.possibleCows);

  DialogueEnd end = runDialogue(state, search, io.input, io.output);
  Ending ending = judge(state, end);
  // The verdict is whole in the result file before the last reply leaves.
  io.result.write(ending.resultText);
  // A failed flush stops before the reply, so the contestant gets no final reply for a verdict
  // that was not recorded.
  if (!io.result.flush())
    return judgeFailure(io, std::string("the verdict could not be written to ") + kResultFile);
  // An empty reply goes unwritten, so output ends after the last answer.
  if (!ending.reply.empty()) {
    io.output.write(ending.reply);
    io.output.flush();
  }
  return ending.exitStatus;
}

}  // namespace

// The try covers the whole run, so an UnsplittableSet thrown during the dialogue also ends as a
// diagnostic with status 2.
int runGrader(const std::vector<std::string>& args, GraderIo& io, GraderState& state) {
  CommandLine command = parseCommandLine(args);
  try {
    return run(command, io, state);
  } catch (const UnsplittableSet& e) {
    return judgeFailure(io, herdName(command.herdFile) + ": no question splits cows " +
                                cowList(e.set));
  } catch (const std::bad_alloc&) {
    return judgeFailure(io, "out of memory while judging the " + herdName(command.herdFile));
  }
}

int runGrader(const std::vector<std::string>& args, GraderIo& io) {
  GraderState state;
  return runGrader(args, io, state);
}

}  // namespace herdjudge
