#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "bwrap_arguments.h"
#include "io_linux.h"

// Plain system calls rather than std::filesystem, which would bring the
// C++ library's locales into judge-sandbox: each of its two starts per run
// would then relocate and touch several times as many pages.
namespace judgesandbox {
namespace {

// What the supervisor needs of root's rights inside the sandbox: bound the
// scratch folders' files, read the run's process files (some only their
// owner may open), end its processes, and make the contestant a user of its
// own without any capability.
const char* const kSupervisorCapabilities[] = {"CAP_SYS_ADMIN", "CAP_SYS_PTRACE", "CAP_DAC_READ_SEARCH", "CAP_KILL",
                                               "CAP_SETPCAP"};
const char* const kUserChangeCapabilities[] = {"CAP_SETUID", "CAP_SETGID", "CAP_CHOWN"};

// Whether absolute path `inner` is `outer` or lies within it; both as
// judge-all writes them, without "." or ".." components.
bool within(const std::string& inner, const std::string& outer) {
  std::string folder = outer;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (inner.compare(0, folder.size(), folder) != 0) return false;
  return inner.size() == folder.size() || inner[folder.size()] == '/' || folder == "/";
}

bool inSystem(const std::string& path) {
  return std::any_of(std::begin(kSystemFolders), std::end(kSystemFolders),
                     [&](const char* folder) { return within(path, folder); });
}

bool exists(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0;
}

class Arguments {
 public:
  void add(std::initializer_list<std::string> words) { words_.insert(words_.end(), words); }
  std::vector<std::string>& words() { return words_; }

  // Folders that bwrap would otherwise make only for root to enter.
  void addFoldersAbove(const std::string& path) {
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
      add({"--perms", "0755", "--dir", path.substr(0, slash)});
    }
  }

  // The system folders, read-only; on a merged-/usr system /bin, /lib and
  // the like are symlinks into /usr and stay symlinks.
  void addSystem() {
    for (const char* top : kSystemFolders) {
      struct stat status {};
      if (lstat(top, &status) != 0) continue;
      if (S_ISLNK(status.st_mode)) {
        char target[4096];
        const ssize_t length = readlink(top, target, sizeof target);
        if (length > 0) add({"--symlink", std::string(target, static_cast<std::size_t>(length)), top});
      } else if (S_ISDIR(status.st_mode)) {
        add({"--ro-bind", top, top});
      }
    }
  }

  void addShown(const std::string& path) {
    addFoldersAbove(path);
    add({"--ro-bind", path, path});
  }

 private:
  std::vector<std::string> words_;
};

// Absolute paths among the contestant's words that exist outside the
// system folders (the program, a script, a class folder), and the exposed
// folders.
std::vector<std::string> pathsToShow(const Options& options) {
  std::vector<std::string> shown;
  for (const std::string& word : options.program) {
    if (!word.empty() && word[0] == '/' && !inSystem(word) && exists(word)) shown.push_back(word);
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
    // No --disable-userns: it would put the sandbox in a user namespace of
    // its own below the one that owns the mounts, where the supervisor could
    // not bound the scratch folders. The system call filter refuses new
    // namespaces.
    const std::string inside = std::to_string(kInsideUserId);
    arguments.add({"--unshare-all", "--unshare-user", "--uid", inside, "--gid", inside, "--cap-drop", "ALL"});
  }
  for (const char* capability : kSupervisorCapabilities) arguments.add({"--cap-add", capability});
  arguments.add({"--as-pid-1", "--json-status-fd", std::to_string(kBwrapStatusFd), "--hostname", "contestant",
                 "--die-with-parent", "--new-session", "--clearenv", "--setenv", "PATH",
                 "/usr/local/bin:/usr/bin:/bin", "--setenv", "HOME", kWorkingFolder, "--setenv", "LANG", "C.UTF-8"});
  if (!javaOptions.empty()) arguments.add({"--setenv", "JAVA_TOOL_OPTIONS", javaOptions});
  const std::string buildsOwn = HERDKIT_SANDBOX_ENVIRONMENT;
  if (const std::size_t equals = buildsOwn.find('='); equals != std::string::npos) {
    arguments.add({"--setenv", buildsOwn.substr(0, equals), buildsOwn.substr(equals + 1)});
  }
  arguments.addSystem();
  arguments.add({"--proc", "/proc", "--dev", "/dev"});
  arguments.addFoldersAbove(kWorkingFolder);
  const std::string scratchBytes = std::to_string(options.scratchMb * 1024 * 1024);
  for (const std::string& folder : kScratchFolders) {
    arguments.add({"--perms", "1777", "--size", scratchBytes, "--tmpfs", folder});
  }
  arguments.add({"--remount-ro", "/dev"});
  if (!options.herdFile.empty()) {
    arguments.add({"--perms", "0444", "--ro-bind-data", std::to_string(kHerdFd),
                   std::string(kWorkingFolder) + "/guess.in"});
  }
  const std::vector<std::string> shown = pathsToShow(options);
  for (const std::string& path : shown) arguments.addShown(path);
  // A folder shown for the contestant's sake may hold the judge's runs:
  // they are covered with an empty folder that it cannot write.
  for (const std::string& hidden : options.hidden) {
    const bool underShown =
        std::any_of(shown.begin(), shown.end(), [&](const std::string& path) { return within(hidden, path); });
    if (underShown) arguments.add({"--perms", "0555", "--size", "4096", "--tmpfs", hidden, "--remount-ro", hidden});
  }
  arguments.add({"--remount-ro", "/", "--"});
  return std::move(arguments.words());
}

}  // namespace judgesandbox
