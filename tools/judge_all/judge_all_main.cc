// judge-all: judges one contestant over a set of herds and prints a table.
#include <iostream>
#include <stdexcept>

#include "herds.h"
#include "judging.h"
#include "options.h"
#include "pool.h"
#include "program_paths.h"
#include "progress.h"
#include "report.h"
#include "report_file.h"
#include "sandbox.h"
#include "system_facts.h"
#include "work_folder.h"

namespace fs = std::filesystem;
using namespace judgeall;

namespace {

struct SandboxMissing : std::runtime_error {
  using std::runtime_error::runtime_error;
};

JudgeSetup makeSetup(const Options& options, const char* argv0) {
  const fs::path tools = options.tools.value_or(ownProgramFolder(argv0));
  JudgeSetup setup;
  setup.runtimer = toolPath(tools, "runtimer");
  setup.relay = toolPath(tools, "relay");
  setup.herdjudge = toolPath(tools, "herdjudge");
  setup.contestant = anchorContestant(options.contestant);
  setup.timeLimitMs = options.timeLimitMs;
  setup.sandboxed = options.sandboxed;
  setup.limits.memoryMb = options.memoryLimitMb;
  return setup;
}

void checkSandbox(const Options& options) {
  if (!options.sandboxed) {
    std::cerr << "judge-all: warning: --no-sandbox: the contestant runs as you, beside the grader's files;"
                 " it can forge its score\n";
  } else if (const std::string problem = sandboxProblem(); !problem.empty()) {
    throw SandboxMissing(problem);
  }
}

// Each herd is judged in a fresh folder of its own, so that no run sees
// another's files, with the slot of its worker for its sandbox.
std::vector<HerdOutcome> judgeAll(const JudgeSetup& setup, const std::vector<fs::path>& herds,
                                  const WorkFolder& work, int jobs) {
  ProgressBoard board(herds.size());
  const ProgressDisplay display(board, std::cerr, stderrIsTerminal());
  const StopFlag neverStopped{false};
  auto judged = collectInPool<HerdOutcome>(herds.size(), jobs, neverStopped, [&](std::size_t i, int slot) {
    board.started(slot, herds[i].filename().string());
    HerdOutcome outcome = judgeHerd(setup, herds[i], work.runFolder(i, herds.size(), herds[i]), slot);
    board.ended(slot);
    return outcome;
  });
  std::vector<HerdOutcome> outcomes;
  for (auto& outcome : judged) outcomes.push_back(std::move(outcome.value()));
  return outcomes;
}

int run(int argc, char** argv) {
  const Options options = parseArguments({argv + 1, argv + argc});
  if (options.help) {
    std::cout << usageText();
    return 0;
  }
  JudgeSetup setup = makeSetup(options, argv[0]);
  const std::vector<fs::path> herds = collectHerds(options.herdArguments);
  checkSandbox(options);
  const WorkFolder work(options.keep);
  setup.runsRoot = work.root();

  Summary summary{options.contestant, options.timeLimitMs, judgeAll(setup, herds, work, options.jobs)};
  printTable(summary, std::cout);
  work.removeUnlessKept();
  if (work.kept()) {
    std::cout << "Transcripts and verdicts are kept in " << options.keep->string() << '\n';
  } else {
    // The folders are gone: the report names none.
    for (HerdOutcome& herd : summary.herds) herd.workDir.clear();
  }

  bool reportWritten = true;
  if (options.report && !(reportWritten = writeReportFile(summary, *options.report))) {
    std::cerr << "judge-all: cannot write the report " << options.report->string() << '\n';
  }
  return summary.judgeErrors() == 0 && reportWritten ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const UsageError& error) {
    std::cerr << "judge-all: " << error.what() << "\n(judge-all --help lists the options)\n";
    return 2;
  } catch (const SandboxMissing& error) {
    std::cerr << "judge-all: " << error.what() << " (or judge with --no-sandbox, where scores can be forged)\n";
    return 2;
  } catch (const std::exception& error) {
    std::cerr << "judge-all: " << error.what() << '\n';
    return 2;
  }
}
