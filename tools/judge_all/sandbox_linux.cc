// The contestant's sandbox on Linux, built from general tools:
//
//   bwrap <namespaces, folders> --                  the sandbox itself
//     judge-sandbox [--user U] <limits> --          the limits, and the run's user
//       <contestant>                                when judge-all runs as root;
//                                                   one process, the first that
//                                                   bwrap's init starts
//
// bwrap's own init is the first process of the new PID namespace: it ends
// as soon as the contestant's process ends, and with it the namespace and
// everything left in it. (The contestant is not made the first process
// itself, which would ignore its own abort() and kill() signals.)
//
// bwrap makes new PID, IPC, UTS, network and cgroup namespaces, a read-only
// system, a private /tmp and /dev/shm and a working folder of its own (each
// a size-bounded tmpfs) with the herd bound read-only as guess.in.
//
// As root, bwrap sets the sandbox up with root's rights (so that it can
// bind files from folders that only root may enter), keeps no capability
// but the three that judge-sandbox needs (tools/judge_sandbox, beside
// judge-all), and judge-sandbox then turns the run into a user of its own,
// without any capability, so that runs of the same time never share a user
// with each other or with the judge (see runUserId). The limits are
// rlimits, set by judge-sandbox; the kernel counts processes per user, so
// the process limit counts the run's own only.
//
// As another user, bwrap makes a user namespace as well, in which the
// contestant is user 1000 (the judge's own user outside); judge-sandbox sets the
// limits inside that namespace, where the kernel counts the run's
// processes apart from the judge's.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "command_line.h"
#include "run_command.h"
#include "sandbox.h"

namespace judgeall {
namespace {

namespace fs = std::filesystem;

// User ids of the sandboxed runs under root: far above the ranges that
// accounts, system services and containers take.
constexpr long kFirstUserId = 1900000000;
// The user of a sandboxed run under root: a block of 64 (one per slot, as
// --jobs is at most 64) for each judge-all process, chosen by its process
// id, so that runs of two judge-alls at the same time do not share a user
// either and one's processes never count against the other's limit.
long runUserId(int slot) { return kFirstUserId + (getpid() % (1L << 20)) * 64 + slot; }

// The contestant's view of itself inside the sandbox.
constexpr const char* kInsideId = "1000";
constexpr const char* kWorkingFolder = "/home/contestant";

std::string findOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path ? path : "/usr/local/bin:/usr/bin:/bin");
  for (std::string folder; std::getline(folders, folder, ':');) {
    if (folder.empty()) continue;
    const fs::path candidate = fs::path(folder) / name;
    if (isRunnable(candidate)) return candidate.string();
  }
  return "";
}

std::string megabytes(int mb) { return std::to_string(static_cast<long long>(mb) * 1024 * 1024); }

bool within(const fs::path& inner, const fs::path& outer) {
  const auto relative = inner.lexically_normal().lexically_relative(outer.lexically_normal());
  return !relative.empty() && *relative.begin() != "..";
}

// The folders that every sandbox shows read-only.
const char* const kSystemFolders[] = {"/usr", "/etc", "/opt", "/bin", "/sbin", "/lib", "/lib32", "/lib64", "/libx32"};

class BwrapArguments {
 public:
  void add(std::initializer_list<std::string> words) { words_.insert(words_.end(), words); }
  const std::vector<std::string>& words() const { return words_; }

  // The system folders, read-only; on a merged-/usr system /bin, /lib and
  // the like are symlinks into /usr and stay symlinks.
  // Folders that bwrap would otherwise make only for root to enter.
  void addFoldersAbove(const fs::path& path) {
    std::vector<fs::path> above;
    for (fs::path folder = path.parent_path(); folder != folder.root_path(); folder = folder.parent_path()) {
      above.insert(above.begin(), folder);
    }
    for (const fs::path& folder : above) add({"--perms", "0755", "--dir", folder.string()});
  }

  void addSystem() {
    for (const char* top : kSystemFolders) {
      std::error_code error;
      if (fs::is_symlink(top, error)) add({"--symlink", fs::read_symlink(top, error).string(), top});
      else if (fs::is_directory(top, error)) add({"--ro-bind", top, top});
    }
  }

  // A size-bounded tmpfs at `where` that the contestant may write to.
  void addScratch(const std::string& where, int mb) {
    addFoldersAbove(where);
    add({"--perms", "1777", "--size", megabytes(mb), "--tmpfs", where});
  }

 private:
  std::vector<std::string> words_;
};

// Absolute paths among the contestant's words that exist outside the
// system folders: the program, a script, a class folder. They are bound
// read-only at the same paths.
std::vector<fs::path> pathsToShow(const std::vector<std::string>& contestant) {
  std::vector<fs::path> shown;
  for (const std::string& word : contestant) {
    std::error_code error;
    if (word.empty() || word[0] != '/' || !fs::exists(word, error)) continue;
    const bool inSystem = std::any_of(std::begin(kSystemFolders), std::end(kSystemFolders),
                                      [&](const char* folder) { return within(word, folder); });
    if (!inSystem) shown.push_back(word);
  }
  return shown;
}

// The sandbox's last step, a program of the kit beside judge-all.
fs::path starter() { return ownProgramFolder("") / "judge-sandbox"; }

std::vector<std::string> sandboxedArguments(const SandboxedRun& run) {
  const bool root = geteuid() == 0;
  BwrapArguments bwrap;
  bwrap.add({findOnPath("bwrap")});
  if (root) {
    bwrap.add({"--unshare-ipc", "--unshare-pid", "--unshare-net", "--unshare-uts", "--unshare-cgroup-try",
               "--cap-drop", "ALL", "--cap-add", "CAP_SETUID", "--cap-add", "CAP_SETGID", "--cap-add", "CAP_SETPCAP"});
  } else {
    bwrap.add({"--unshare-all", "--unshare-user", "--disable-userns", "--uid", kInsideId, "--gid", kInsideId,
               "--cap-drop", "ALL"});
  }
  bwrap.add({"--hostname", "contestant", "--die-with-parent", "--new-session", "--clearenv",
             "--setenv", "PATH", "/usr/local/bin:/usr/bin:/bin", "--setenv", "HOME", kWorkingFolder,
             "--setenv", "LANG", "C.UTF-8"});
  bwrap.addSystem();
  bwrap.add({"--proc", "/proc", "--dev", "/dev"});
  bwrap.add({"--perms", "1777", "--size", megabytes(run.limits.scratchMb), "--tmpfs", "/dev/shm"});
  bwrap.add({"--remount-ro", "/dev"});
  bwrap.addScratch("/tmp", run.limits.scratchMb);
  bwrap.addScratch(kWorkingFolder, run.limits.scratchMb);
  bwrap.add({"--ro-bind", run.herdFile.string(), std::string(kWorkingFolder) + "/guess.in"});
  bool runsUnderShown = false;
  std::vector<std::string> programs = run.contestant;
  programs.push_back(starter().string());
  for (const fs::path& shown : pathsToShow(programs)) {
    bwrap.addFoldersAbove(shown);
    bwrap.add({"--ro-bind", shown.string(), shown.string()});
    runsUnderShown = runsUnderShown || within(run.runsRoot, shown);
  }
  // A folder shown for the contestant's sake may hold judge-all's runs.
  if (runsUnderShown) bwrap.add({"--tmpfs", run.runsRoot.string()});
  bwrap.add({"--remount-ro", "/", "--chdir", kWorkingFolder, "--"});
  std::vector<std::string> words = bwrap.words();

  const SandboxLimits& limits = run.limits;
  words.push_back(starter().string());
  if (root) words.insert(words.end(), {"--user", std::to_string(runUserId(run.slot))});
  words.insert(words.end(), {"--processes", std::to_string(limits.processes),
                             "--file-mb", std::to_string(limits.fileSizeMb),
                             "--memory-mb", std::to_string(limits.memoryMb)});
  words.push_back("--");
  words.insert(words.end(), run.contestant.begin(), run.contestant.end());
  return words;
}

std::string readFirstLine(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  return line;
}

}  // namespace

std::string sandboxedCommandLine(const SandboxedRun& run) {
  std::string line;
  for (const std::string& word : sandboxedArguments(run)) {
    line += (line.empty() ? "" : " ") + platform::quoteArgument(word);
  }
  return line;
}

std::string sandboxProblem() {
  if (findOnPath("bwrap").empty()) return "the sandbox needs bwrap: install the package bubblewrap";
  if (!isRunnable(starter())) return "the sandbox needs judge-sandbox beside judge-all (" + starter().string() + ")";
  // One sandboxed run of a program that does nothing shows whether this
  // system lets bwrap make its namespaces.
  std::error_code error;
  const fs::path probe = fs::temp_directory_path() / ("judge-all-probe-" + std::to_string(getpid()));
  fs::create_directories(probe, error);
  std::ofstream(probe / "guess.in").put('\n');
  SandboxedRun run;
  run.contestant = {"true"};
  run.herdFile = probe / "guess.in";
  run.runsRoot = probe;
  CommandOutcome outcome = runCommand({sandboxedArguments(run), probe, probe / "out", probe / "err", 30000});
  const std::string why = readFirstLine(probe / "err");
  fs::remove_all(probe, error);
  if (outcome.exitCode == 0) return "";
  return "the sandbox does not work here: " +
         (why.empty() ? "bwrap ended with status " + std::to_string(outcome.exitCode) : why);
}

}  // namespace judgeall
