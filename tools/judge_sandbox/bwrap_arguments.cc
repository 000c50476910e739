#include "bwrap_arguments.h"

#include <algorithm>
#include <filesystem>

#include "io_linux.h"

namespace judgesandbox {
namespace {

namespace fs = std::filesystem;

// The folders that every sandbox shows read-only.
const char* const kSystemFolders[] = {"/usr", "/etc", "/opt", "/bin", "/sbin", "/lib", "/lib32", "/lib64", "/libx32"};

// What the supervisor needs of root's rights inside the sandbox: bound the
// scratch folders, read the run's process files (some only their owner may
// open), end its processes, and make the contestant a user of its own
// without any capability.
const char* const kSupervisorCapabilities[] = {"CAP_SYS_ADMIN", "CAP_SYS_PTRACE", "CAP_DAC_READ_SEARCH", "CAP_KILL",
                                               "CAP_SETPCAP"};
const char* const kUserChangeCapabilities[] = {"CAP_SETUID", "CAP_SETGID", "CAP_CHOWN"};

bool within(const fs::path& inner, const fs::path& outer) {
  const auto relative = inner.lexically_normal().lexically_relative(outer.lexically_normal());
  return !relative.empty() && *relative.begin() != "..";
}

bool inSystem(const fs::path& path) {
  return std::any_of(std::begin(kSystemFolders), std::end(kSystemFolders),
                     [&](const char* folder) { return within(path, folder); });
}

class Arguments {
 public:
  void add(std::initializer_list<std::string> words) { words_.insert(words_.end(), words); }
  std::vector<std::string>& words() { return words_; }

  // Folders that bwrap would otherwise make only for root to enter.
  void addFoldersAbove(const fs::path& path) {
    std::vector<fs::path> above;
    for (fs::path folder = path.parent_path(); folder != folder.root_path(); folder = folder.parent_path()) {
      above.insert(above.begin(), folder);
    }
    for (const fs::path& folder : above) add({"--perms", "0755", "--dir", folder.string()});
  }

  // The system folders, read-only; on a merged-/usr system /bin, /lib and
  // the like are symlinks into /usr and stay symlinks.
  void addSystem() {
    for (const char* top : kSystemFolders) {
      std::error_code error;
      if (fs::is_symlink(top, error)) add({"--symlink", fs::read_symlink(top, error).string(), top});
      else if (fs::is_directory(top, error)) add({"--ro-bind", top, top});
    }
  }

  void addShown(const fs::path& path) {
    addFoldersAbove(path);
    add({"--ro-bind", path.string(), path.string()});
  }

 private:
  std::vector<std::string> words_;
};

// Absolute paths among the contestant's words that exist outside the
// system folders: the program, a script, a class folder.
std::vector<fs::path> pathsToShow(const Options& options) {
  std::vector<fs::path> shown;
  for (const std::string& word : options.program) {
    std::error_code error;
    if (word.empty() || word[0] != '/' || !fs::exists(word, error) || inSystem(word)) continue;
    shown.push_back(word);
  }
  for (const std::string& folder : options.exposed) {
    if (!inSystem(folder)) shown.push_back(folder);
  }
  return shown;
}

}  // namespace

std::string javaOptionsFor(long long memoryMb) {
  if (memoryMb <= 0) return "";
  return "-XX:+IgnoreUnrecognizedVMOptions -XX:MaxRAM=" + std::to_string(memoryMb) +
         "m -XX:MaxRAMPercentage=75 -XX:-UsePerfData";
}

std::vector<std::string> bwrapArguments(const std::string& bwrap, const Options& options, bool root,
                                        const std::string& javaOptions) {
  Arguments arguments;
  arguments.add({bwrap});
  if (root) {
    arguments.add({"--unshare-ipc", "--unshare-pid", "--unshare-net", "--unshare-uts", "--unshare-cgroup-try",
                   "--cap-drop", "ALL"});
    for (const char* capability : kUserChangeCapabilities) arguments.add({"--cap-add", capability});
  } else {
    const std::string inside = std::to_string(kInsideUserId);
    arguments.add({"--unshare-all", "--unshare-user", "--disable-userns", "--uid", inside, "--gid", inside,
                   "--cap-drop", "ALL"});
  }
  for (const char* capability : kSupervisorCapabilities) arguments.add({"--cap-add", capability});
  arguments.add({"--as-pid-1", "--hostname", "contestant", "--die-with-parent", "--new-session", "--clearenv",
                 "--setenv", "PATH", "/usr/local/bin:/usr/bin:/bin", "--setenv", "HOME", kWorkingFolder,
                 "--setenv", "LANG", "C.UTF-8"});
  if (!javaOptions.empty()) arguments.add({"--setenv", "JAVA_TOOL_OPTIONS", javaOptions});
  arguments.addSystem();
  arguments.add({"--proc", "/proc", "--dev", "/dev"});
  const std::string scratchBytes = std::to_string(options.scratchMb * 1024 * 1024);
  for (const std::string& folder : kScratchFolders) {
    arguments.addFoldersAbove(folder);
    arguments.add({"--perms", "1777", "--size", scratchBytes, "--tmpfs", folder});
  }
  arguments.add({"--remount-ro", "/dev"});
  if (!options.herdFile.empty()) {
    arguments.add({"--perms", "0444", "--ro-bind-data", std::to_string(kHerdFd), std::string(kWorkingFolder) + "/guess.in"});
  }
  const std::vector<fs::path> shown = pathsToShow(options);
  for (const fs::path& path : shown) arguments.addShown(path);
  // A folder shown for the contestant's sake may hold the judge's runs:
  // they are covered with an empty folder that it cannot write.
  for (const std::string& hidden : options.hidden) {
    const bool underShown =
        std::any_of(shown.begin(), shown.end(), [&](const fs::path& path) { return within(hidden, path); });
    if (underShown) arguments.add({"--perms", "0555", "--size", "4096", "--tmpfs", hidden, "--remount-ro", hidden});
  }
  arguments.add({"--remount-ro", "/", "--"});
  return std::move(arguments.words());
}

}  // namespace judgesandbox
