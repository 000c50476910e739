#include "watchdog_linux.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "io_linux.h"

namespace judgesandbox {
namespace {

constexpr std::size_t kChunkBytes = 64 * 1024;
constexpr std::size_t kStatusBytes = 16 * 1024;

long long systemNumber(const char* path, long long fallback) {
  std::string text;
  if (!readFile(path, text, 64)) return fallback;
  const long long value = std::atoll(text.c_str());
  return value > 0 ? value : fallback;
}

// Calls `take` with the name of each entry of the open folder `folder`
// (not "." and ".."), then closes it.
template <typename Take>
void forEachEntry(int folder, std::vector<char>& buffer, Take take) {
  for (;;) {
    const long got = syscall(SYS_getdents64, folder, buffer.data(), buffer.size());
    if (got <= 0) break;
    for (long at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const dirent64*>(buffer.data() + at);
      at += entry->d_reclen;
      const char* name = entry->d_name;
      if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0) take(name);
    }
  }
  close(folder);
}

std::string processPath(pid_t pid, const char* file) { return "/proc/" + std::to_string(pid) + "/" + file; }

}  // namespace

Watchdog::Watchdog(std::vector<std::string> scratchFolders)
    : scratchFolders_(std::move(scratchFolders)), self_(getpid()), chunk_(kChunkBytes), entries_(kChunkBytes / 4) {}

// The children of `pid`, appended to `into`: those of each of its tasks,
// read from the one list of a process that is known to have one task.
void Watchdog::addChildren(pid_t pid, int threads, std::vector<pid_t>& into) {
  const std::string tasks = processPath(pid, "task");
  auto read = [&](const std::string& task) {
    if (!readFile((tasks + "/" + task + "/children").c_str(), text_, kStatusBytes)) return;
    const char* at = text_.c_str();
    for (char* end = nullptr;; at = end) {
      const long child = std::strtol(at, &end, 10);
      if (end == at) break;
      into.push_back(static_cast<pid_t>(child));
    }
  };
  if (threads == 1) {
    read(std::to_string(pid));
    return;
  }
  const int folder = open(tasks.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) forEachEntry(folder, entries_, [&](const char* task) { read(task); });
}

// Every process below this one, each process's children after it. A
// process that ends meanwhile is simply not found.
void Watchdog::findProcesses() {
  processes_.clear();
  addChildren(self_, 1, processes_);
  for (std::size_t next = 0; next < processes_.size(); ++next) addChildren(processes_[next], 0, processes_);
}

long long Watchdog::count(bool proportional) {
  // Read at the first count, which a short run never reaches.
  if (!maximaRead_) {
    maxima_.mappingsPerProcess = systemNumber("/proc/sys/vm/max_map_count", maxima_.mappingsPerProcess);
    maxima_.epollWatches = systemNumber("/proc/sys/fs/epoll/max_user_watches", maxima_.epollWatches);
    maximaRead_ = true;
  }
  runmemory::Tally tally(maxima_);
  processes_.clear();
  addChildren(self_, 1, processes_);
  for (std::size_t next = 0; next < processes_.size(); ++next) {
    const pid_t pid = processes_[next];
    addChildren(pid, addProcess(pid, proportional, tally), processes_);
  }
  for (const std::string& folder : scratchFolders_) {
    struct statfs room {};
    if (statfs(folder.c_str(), &room) == 0) {
      tally.addScratch(static_cast<long long>(room.f_blocks - room.f_bfree) * room.f_bsize,
                       static_cast<long long>(room.f_files - room.f_ffree));
    }
  }
  return tally.bytes();
}

int Watchdog::addProcess(pid_t pid, bool proportional, runmemory::Tally& tally) {
  if (!readFile(processPath(pid, "status").c_str(), text_, kStatusBytes)) return 0;
  std::optional<runmemory::ProcessPages> pages = runmemory::parseStatus(text_);
  if (!pages) {
    // Ended, not yet reaped: its task is all that is left.
    runmemory::ProcessPages task;
    task.threads = 1;
    tally.addProcess(task, 0);
    return 0;
  }
  if (proportional && readFile(processPath(pid, "smaps_rollup").c_str(), text_, kStatusBytes)) {
    if (const auto shared = runmemory::parseRollup(text_)) {
      pages->anonKib = shared->anonKib;
      pages->shmemKib = shared->shmemKib;
      pages->swapKib = shared->swapKib;
    }
  }
  tally.addProcess(*pages, countMappings(pid));
  addDescriptors(pid, tally);
  return pages->threads;
}

// The lines of the process's maps, or -1 beyond kCountedListLimit.
long long Watchdog::countMappings(pid_t pid) {
  const int fd = open(processPath(pid, "maps").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  long long lines = 0;
  for (;;) {
    const ssize_t got = read(fd, chunk_.data(), chunk_.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    for (ssize_t i = 0; i < got; ++i) lines += chunk_[static_cast<std::size_t>(i)] == '\n';
    if (lines > runmemory::kCountedListLimit) {
      lines = -1;
      break;
    }
  }
  close(fd);
  return lines;
}

void Watchdog::addDescriptors(pid_t pid, runmemory::Tally& tally) {
  const std::string fds = processPath(pid, "fd");
  const int folder = open(fds.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return;
  char target[256];
  forEachEntry(folder, entries_, [&](const char* name) {
    const ssize_t length = readlinkat(folder, name, target, sizeof target - 1);
    if (length < 0) return;
    const runmemory::Descriptor descriptor =
        runmemory::classifyDescriptor(std::string_view(target, static_cast<std::size_t>(length)));
    if (descriptor.kind == runmemory::DescriptorKind::Epoll) {
      tally.addDescriptor(descriptor, countEpollWatches(pid, name));
    } else {
      tally.addDescriptor(descriptor);
    }
  });
}

// The watches of an epoll instance, read as a stream: a mark cut in two by
// the end of a chunk is found whole at the start of the next.
long long Watchdog::countEpollWatches(pid_t pid, const char* descriptor) {
  const int fd = open((processPath(pid, "fdinfo/") + descriptor).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  const std::size_t carry = runmemory::kEpollWatchMark.size() - 1;
  std::size_t kept = 0;
  long long watches = 0;
  for (;;) {
    const ssize_t got = read(fd, chunk_.data() + kept, chunk_.size() - kept);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    const std::size_t filled = kept + static_cast<std::size_t>(got);
    watches += runmemory::countEpollWatches(std::string_view(chunk_.data(), filled));
    if (watches > runmemory::kCountedListLimit) {
      watches = -1;
      break;
    }
    kept = std::min(carry, filled);
    std::memmove(chunk_.data(), chunk_.data() + filled - kept, kept);
  }
  close(fd);
  return watches;
}

}  // namespace judgesandbox
