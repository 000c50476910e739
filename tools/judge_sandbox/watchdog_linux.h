// The watchdog's count of a run on Linux: every process below the
// supervisor (found through each task's list of children, so that the same
// walk serves the sandbox's PID namespace and a run without one) and the
// scratch folders, read from /proc and from their file systems, at the
// costs of run_memory.h.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "run_memory.h"

namespace judgesandbox {

class Watchdog {
 public:
  // `scratchFolders`: the run's writable folders, a file system each.
  explicit Watchdog(std::vector<std::string> scratchFolders);

  // What the run holds now, in bytes. `proportional`: pages shared among
  // the run's processes (after a fork) are shared out among them, which
  // costs more to read.
  long long count(bool proportional);

  // Finds the processes of the run now; processes() lists them.
  void findProcesses();
  const std::vector<pid_t>& processes() const { return processes_; }

 private:
  void addChildren(pid_t pid, int threads, std::vector<pid_t>& into);
  // Its thread count; 0 for a process that has ended (threads unknown).
  int addProcess(pid_t pid, bool proportional, runmemory::Tally& tally);
  long long countMappings(pid_t pid);
  void addDescriptors(pid_t pid, runmemory::Tally& tally);
  long long countEpollWatches(pid_t pid, const char* descriptor);

  std::vector<std::string> scratchFolders_;
  pid_t self_;
  runmemory::SystemMaxima maxima_;
  bool maximaRead_ = false;
  std::vector<pid_t> processes_;
  std::string text_;
  std::vector<char> chunk_;
  std::vector<char> entries_;
};

}  // namespace judgesandbox
