// Ending a child's whole tree on Linux: the caller becomes the reaper of
// every orphan below it (a child subreaper), and the tree is found through
// the kernel's lists of children.
#include <dirent.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "failure.h"
#include "process_linux.h"

namespace platform {
namespace {

std::mutex startedMutex;
std::set<pid_t> startedChildren;

// The children of `pid`, from the lists that the kernel keeps for each of
// its threads. Empty for a process that has gone.
std::vector<pid_t> childrenOf(pid_t pid) {
  std::vector<pid_t> children;
  std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  DIR* dir = opendir(tasks.c_str());
  if (!dir) return children;
  while (dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    std::ifstream list(tasks + "/" + entry->d_name + "/children");
    for (long child; list >> child;) children.push_back(static_cast<pid_t>(child));
  }
  closedir(dir);
  return children;
}

// `root` and every process below it, parents before their children.
void collectTree(pid_t root, std::vector<pid_t>& tree) {
  tree.push_back(root);
  for (pid_t child : childrenOf(root)) collectTree(child, tree);
}

// The orphans that came to the caller from tracked trees, with everything
// below them.
std::vector<pid_t> adoptedTrees() {
  std::unique_lock<std::shared_mutex> alone(startLock());
  std::vector<pid_t> trees;
  for (pid_t child : childrenOf(getpid())) {
    if (!wasStarted(child)) collectTree(child, trees);
  }
  return trees;
}

}  // namespace

std::shared_mutex& startLock() {
  static std::shared_mutex lock;
  return lock;
}

void rememberStarted(pid_t pid) {
  std::lock_guard<std::mutex> lock(startedMutex);
  startedChildren.insert(pid);
}

void forgetStarted(pid_t pid) {
  std::lock_guard<std::mutex> lock(startedMutex);
  startedChildren.erase(pid);
}

bool wasStarted(pid_t pid) {
  std::lock_guard<std::mutex> lock(startedMutex);
  return startedChildren.count(pid) != 0;
}

bool trackOrphans(Failure& failure) {
  static std::mutex mutex;
  static bool tracking = false;
  std::lock_guard<std::mutex> lock(mutex);
  int error = takeInjected(Step::TrackTree);
  if (error == 0 && tracking) return true;
  if (error == 0 && prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0) error = errno;
  if (error != 0) return fail(failure, Step::TrackTree, error);
  tracking = true;
  return true;
}

bool terminateTree(Process& child, unsigned exitCode, Failure& failure) {
  // The child goes first; what it started then comes to the caller, the
  // reaper of every orphan below it, and is found in the caller's own list
  // of children. Each round kills what it finds, parents before children,
  // and reaps the caller's own; a process that was started in the meantime
  // or missed comes to the caller when its parent dies and is found by the
  // next round. No round reads more of /proc than the tree itself.
  terminate(child, exitCode);
  for (int round = 0;; ++round) {
    std::vector<pid_t> tree = adoptedTrees();
    if (tree.empty()) return true;
    std::vector<pid_t> killed;
    for (pid_t pid : tree) {
      if (kill(pid, SIGKILL) == 0 || errno == ESRCH) killed.push_back(pid);
    }
    bool reaped = false;
    for (pid_t pid : childrenOf(getpid())) {
      if (wasStarted(pid) || std::find(killed.begin(), killed.end(), pid) == killed.end()) continue;
      reapBlocking(pid);
      reaped = true;
    }
    if (!reaped && round > 1000) {
      // Only processes that cannot be ended (another user's) are left.
      return fail(failure, Step::EndTree, EPERM, "process " + std::to_string(tree.front()));
    }
    if (!reaped) sleepMilliseconds(1);
  }
}

}  // namespace platform
