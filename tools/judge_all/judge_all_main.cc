// judge-all: judges one contestant, or the submissions of a contest, over a
// set of herds and prints a table or the standings.
#include <iostream>
#include <stdexcept>

#include "contest.h"
#include "herds.h"
#include "html_pages.h"
#include "interrupt.h"
#include "options.h"
#include "program_paths.h"
#include "report_file.h"
#include "sandbox.h"
#include "shown_text.h"
#include "standings.h"
#include "submissions.h"
#include "system_facts.h"
#include "work_folder.h"

namespace fs = std::filesystem;
using namespace judgeall;

namespace {

// A type of its own so that main can add the --no-sandbox hint to this one failure; checkSandbox
// throws it, and main then exits with status 2.
struct SandboxMissing : std::runtime_error {
  using std::runtime_error::runtime_error;
};

JudgeSetup makeSetup(const Options& options, const char* argv0) {
  // Without --tools, runtimer, relay and herdjudge are looked for in the folder of this program
  // itself, found from argv0.
  const fs::path tools = options.tools.value_or(ownProgramFolder(argv0));
  JudgeSetup setup;
  setup.runtimer = toolPath(tools, "runtimer");
  setup.relay = toolPath(tools, "relay");
  setup.herdjudge = toolPath(tools, "herdjudge");
  setup.timeLimitMs = options.timeLimitMs;
  setup.sandboxed = options.sandboxed;
  setup.herdOnStdin = options.herdOnStdin;
  setup.limits.memoryMb = options.memoryLimitMb;
  return setup;
}

// The submissions, each with its program checked and anchored.
std::vector<SubmissionRuns> takeSubmissions(const Options& options, std::vector<std::vector<std::string>>& words) {
  // The i-th entry of `words` and the i-th submission are pushed together in the same order, so
  // the two vectors stay index-aligned for the judging that follows.
  std::vector<SubmissionRuns> submissions;
  // One contestant: its command serves as both the name and the command, with no runs yet.
  if (!options.contest()) {
    words.push_back(anchorContestant(options.contestant));
    submissions.push_back({options.contestant, options.contestant, {}});
    return submissions;
  }
  std::vector<std::string> notes;
  // The notes from collectSubmissions are printed only after every entry is anchored, so a
  // UsageError from any entry ends the program without them.
  for (const SubmissionEntry& entry : collectSubmissions(options.submissionSources, notes)) {
    try {
      words.push_back(anchorContestant(entry.command));
    } catch (const UsageError& error) {
      // The error is rethrown with the submission's name in front, so the user can tell which
      // entry failed.
      throw UsageError("submission " + entry.name + ": " + error.what());
    }
    submissions.push_back({entry.name, entry.command, {}});
  }
  for (const std::string& note : notes) std::cerr << "judge-all: " << shownText(note) << '\n';
  return submissions;
}

// Each --rejudge value must equal a herd path after lexical normalisation: "dir/./h1" matches
// "dir/h1". The filesystem is not consulted, so an absolute path and a relative one never match.
void checkRejudged(const Options& options, const std::vector<fs::path>& herds) {
  for (const std::string& rejudged : options.rejudge) {
    const bool known = std::any_of(herds.begin(), herds.end(), [&](const fs::path& herd) {
      return herd.lexically_normal() == fs::path(rejudged).lexically_normal();
    });
    if (!known) throw UsageError("--rejudge " + rejudged + " is none of the herds given");
  }
}

// Without the sandbox, judging goes on after a warning. With it, any problem that sandboxProblem
// reports stops the program before a herd is run.
void checkSandbox(const Options& options) {
  if (!options.sandboxed) {
    std::cerr << "judge-all: warning: --no-sandbox: the contestant runs as you, beside the grader's files;"
                 " it can forge its score\n";
  } else if (const std::string problem = sandboxProblem(); !problem.empty()) {
    throw SandboxMissing(problem);
  }
}

// Every path that judge-all writes besides the runs' folders, tried before
// the first herd.
void checkOutputs(const Options& options) {
  // The report and HTML paths are tried up front, so a bad path fails at once rather than after
  // every herd has been judged.
  if (options.report) {
    if (const std::string why = whyReportCannotBeWritten(*options.report); !why.empty())
      throw UsageError("cannot write the report " + options.report->string() + ": " + why);
  }
  if (options.html) {
    if (const std::string why = whyHtmlCannotBeWritten(*options.html); !why.empty())
      throw UsageError("cannot write the HTML report into " + options.html->string() + ": " + why);
  }
}

// A herd that failed its check stays in the list. It is only reported here.
void sayBadHerds(const std::vector<ContestHerd>& herds) {
  for (const ContestHerd& herd : herds) {
    if (herd.check.ok) continue;
    std::cerr << "judge-all: " << shownText(herd.path.string())
              << " cannot be judged: " << shownText(herd.check.error) << "; it is left out of the maximum\n";
  }
}

// The json flag from writeReportFile picks the format. A contest writes standings; a single
// contestant writes its summary.
bool writeReport(const Options& options, const ContestResults& results) {
  const bool written = writeReportFile(*options.report, [&](std::ostream& out, bool json) {
    if (options.contest()) {
      if (json) writeStandingsJson(results, out);
      else writeStandingsCsv(results, out);
    } else {
      const Summary summary = summaryOf(results);
      if (json) writeJson(summary, out);
      else writeCsv(summary, out);
    }
  });
  if (!written) std::cerr << "judge-all: cannot write the report " << options.report->string() << '\n';
  return written;
}

int run(int argc, char** argv) {
  // argv[0] is left out; it is passed to makeSetup alone.
  const Options options = parseArguments({argv + 1, argv + argc});
  if (options.help) {
    std::cout << usageText();
    return 0;
  }
  ContestJudging judging;
  judging.setup = makeSetup(options, argv[0]);
  judging.folderPerSubmission = options.contest();
  judging.jobs = options.jobs;
  judging.memoryLimitMb = options.memoryLimitMb;
  judging.resume = options.resume;
  judging.rejudge.assign(options.rejudge.begin(), options.rejudge.end());
  std::vector<SubmissionRuns> submissions = takeSubmissions(options, judging.contestants);
  const std::vector<fs::path> herdPaths = collectHerds(options.herdArguments);
  // Every check runs before the interrupt handler and the work folder are set up, so a usage error
  // ends the program before any herd is judged.
  checkRejudged(options, herdPaths);
  checkSandbox(options);
  checkOutputs(options);

  StopFlag stop{false};
  stopOnInterrupt(stop);
  const WorkFolder work(options.keep, options.resume);
  // runsRoot can be set only once the work folder exists.
  judging.setup.runsRoot = work.root();
  std::vector<ContestHerd> herds = checkHerds(herdPaths, options.jobs);
  sayBadHerds(herds);
  // Submissions and herds are moved into the results and are not used after this.
  ContestResults results = emptyResults(std::move(submissions), std::move(herds), options.timeLimitMs);
  judgeContest(judging, work, stop, results);
  if (results.interrupted) {
    std::cerr << "judge-all: interrupted: the runs under way were ended and are not counted; "
              << results.runsJudged() << " of " << results.runsPlanned() << " runs judged\n";
  }

  if (options.contest()) printStandings(results, std::cout);
  else printTable(summaryOf(results), std::cout);
  // The pages draw each dialogue from its transcript, so they come before
  // a temporary folder goes.
  bool written = true;
  if (options.html) {
    if (const std::string why = writeHtml(results, *options.html); !why.empty()) {
      std::cerr << "judge-all: cannot write the HTML report: " << shownText(why) << '\n';
      written = false;
    } else {
      std::cout << "The HTML report is " << (*options.html / "index.html").string() << '\n';
    }
  }
  work.removeUnlessKept();
  if (work.kept()) {
    std::cout << "Transcripts and verdicts are kept in " << options.keep->string() << '\n';
  } else {
    // The folders are gone: the report names none.
    for (SubmissionRuns& submission : results.submissions) {
      for (auto& run : submission.runs) {
        if (run) run->workDir.clear();
      }
    }
  }
  // writeReport stands left of &&, so it runs even when the HTML report has already failed.
  if (options.report) written = writeReport(options, results) && written;
  // An interrupt outranks judge errors and failed writes.
  if (results.interrupted) return kInterruptedStatus;
  // Status 1 when any run ended in a judge error or any report could not be written.
  return results.judgeErrors() == 0 && written ? 0 : 1;
}

}  // namespace

// Usage errors, a missing sandbox and any other exception all exit with 2, apart from the 1 that
// run returns for judge errors.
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
