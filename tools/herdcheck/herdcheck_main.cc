// herdcheck: checks herd files as the grader would judge them and prints,
// for each, its size and optimum or what is wrong with it.
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "herd_check.h"
#include "herds.h"
#include "shown_text.h"
#include "usage_error.h"

namespace {

constexpr const char* kUsage =
    "usage: herdcheck HERD...\n"
    "  HERD    a herd file, or a folder whose *.in files are checked in name order\n"
    "Reads each herd as herdjudge does, with its limits, and prints its cows, attributes\n"
    "and optimum (the questions an optimal strategy needs in the worst case), or what\n"
    "keeps herdjudge from judging it.\n"
    "  --help  this text\n"
    "Exit status: 0 when every herd can be judged, 1 when any cannot, 2 for a bad\n"
    "command line.\n";

// The same three statuses that kUsage promises.
constexpr int kAllGood = 0;
constexpr int kSomeBad = 1;
constexpr int kBadCommandLine = 2;

// Returns kBadCommandLine, so every caller can write `return usageError(...)`.
int usageError(const std::string& message) {
  std::cerr << "herdcheck: " << message << "\n(herdcheck --help lists the options)\n";
  return kBadCommandLine;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> arguments;
  bool optionsEnded = false;
  // Only arguments that begin with "--" are options, until a bare "--"; after that every argument
  // is a path. A name like "-x" is always a path, and a file named "--x" can be given as `-- --x`.
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (optionsEnded || arg.rfind("--", 0) != 0) {
      arguments.push_back(arg);
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "--help") {
      std::cout << kUsage;
      return kAllGood;
    } else {
      return usageError("unknown option \"" + judgeall::shownText(arg) + "\"");
    }
  }
  if (arguments.empty()) return usageError("no herd file or folder given");

  // The herds as judge-all takes them.
  std::vector<std::filesystem::path> herds;
  // Any error from collecting the herds, a usage error or a filesystem error, becomes exit status
  // 2 before any line is printed on stdout.
  try {
    herds = judgeall::collectHerds(arguments);
  } catch (const judgeall::UsageError& error) {
    return usageError(judgeall::shownText(error.what()));
  } catch (const std::filesystem::filesystem_error& error) {
    return usageError(judgeall::shownText(error.what()));
  }
  int bad = 0;
  // Every herd is checked even after a bad one; bad only counts them for the summary and the exit
  // status.
  for (const std::filesystem::path& herd : herds) {
    const herdcheck::HerdCheck check = herdcheck::checkHerdFile(herd.string());
    std::cout << judgeall::shownText(herd.string()) << ": ";
    if (check.ok) {
      std::cout << check.cows() << " cows, " << check.attributes()
                << (check.attributes() == 1 ? " attribute" : " attributes") << ", optimum "
                << check.optimum << '\n';
    } else {
      ++bad;
      std::cout << "cannot be judged: " << check.error << '\n';
    }
  }
  // A single herd gets a summary without counts; several get "all N" or "B of N".
  if (herds.size() == 1) {
    std::cout << (bad == 0 ? "the herd can be judged\n" : "the herd cannot be judged\n");
  } else if (bad == 0) {
    std::cout << "all " << herds.size() << " herds can be judged\n";
  } else {
    std::cout << bad << " of " << herds.size() << " herds cannot be judged\n";
  }
  std::cout.flush();
  return bad == 0 ? kAllGood : kSomeBad;
}
