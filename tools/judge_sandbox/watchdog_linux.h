// The watchdog's count of a run on Linux: every process below the
// supervisor (found through each task's list of children, so that the same
// walk serves the sandbox's PID namespace and a run without one) and the
// scratch folders, read from /proc and from their file systems, at the
// costs of run_memory.h.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "run_memory.h"

namespace judgesandbox {

class Watchdog {
 public:
  // `scratchFolders`: the run's writable folders, a file system each.
  explicit Watchdog(std::vector<std::string> scratchFolders);
  ~Watchdog();
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

  // How closely a count looks; the quickest charges every open file as a
  // socket, leaves epoll watches out, and charges pages that processes
  // share (after a fork) to each of them.
  struct Look {
    bool files = false;        // open files told apart, epoll watches counted
    bool sharedPages = false;  // shared pages shared out among the processes
  };

  // What the run holds now, in bytes. A count stops as soon as it is over
  // `stopAbove`, the limit: the run is over it then, by at least that
  // much.
  long long count(Look look, std::optional<long long> stopAbove);

  // Finds the processes of the run now; processes() lists them.
  void findProcesses();
  const std::vector<pid_t>& processes() const { return processes_; }

 private:
  // The files of a process that every count reads, kept open from one
  // count to the next: reading an open one again costs a fraction of
  // opening, reading and closing it.
  struct ProcessFiles {
    int folder = -1;    // /proc/PID
    int status = -1, maps = -1, fds = -1;
    int children = -1;  // of its main task
    bool seen = false;  // by the count under way
  };

  int ownChildren();
  ProcessFiles& filesOf(pid_t pid, bool again);
  static void closeFiles(ProcessFiles& files);
  void addChildren(int folder, int mainChildren, int threads, std::vector<pid_t>& into);
  void addProcess(pid_t pid, Look look, runmemory::Tally& tally);
  long long countMappings(ProcessFiles& files);
  void addDescriptors(const ProcessFiles& files, Look look, runmemory::Tally& tally);
  long long countEpollWatches(int folder, const char* descriptor);

  std::vector<std::string> scratchFolders_;
  int ownChildren_ = -1;  // the supervisor's list of children (it has one task)
  runmemory::SystemMaxima maxima_;
  bool maximaRead_ = false;
  std::unordered_map<pid_t, ProcessFiles> files_;
  std::vector<pid_t> processes_;
  std::string text_;
  std::vector<char> chunk_;
  std::vector<char> entries_;
};

}  // namespace judgesandbox
