/*
 * Fills judge-sandbox's options from a SandboxedRun the same way on every system. It also turns
 * those options into a command line's words, with the judge-sandbox path first. Each system's file
 * adds its own options in between before joining the words.
 */
#include "sandbox.h"

namespace judgeall {

judgesandbox::Options sandboxOptions(const SandboxedRun& run) {
  judgesandbox::Options options;
  options.reportFile = (run.runDir / kSandboxReportFile).string();
  options.stderrFile = (run.runDir / kContestantStderrFile).string();
  options.stdinPrefixFile = run.stdinPrefixFile.string();
  options.memoryMb = run.limits.memoryMb;
  options.processes = run.limits.processes;
  options.fileMb = run.limits.fileSizeMb;
  options.scratchMb = run.limits.scratchMb;
  options.openFiles = run.limits.openFiles;
  options.isolated = run.isolated;
  // Only an isolated run gets the herd file, the exposed folders and the hidden runs root. An
  // empty runsRoot adds nothing to `hidden`.
  if (run.isolated) {
    options.herdFile = run.herdFile.string();
    for (const auto& folder : run.exposedFolders) options.exposed.push_back(folder.string());
    if (!run.runsRoot.empty()) options.hidden.push_back(run.runsRoot.string());
  }
  options.program = run.contestant;
  return options;
}

std::vector<std::string> judgeSandboxWords(const std::filesystem::path& judgeSandbox,
                                           const judgesandbox::Options& options) {
  // The program comes first, then the option words in the order optionArguments gives them.
  std::vector<std::string> words = {judgeSandbox.string()};
  for (const std::string& word : judgesandbox::optionArguments(options)) words.push_back(word);
  return words;
}

}  // namespace judgeall
