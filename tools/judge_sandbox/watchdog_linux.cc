#include "watchdog_linux.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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
// (not "." and ".."), read from its start. A read that leaves room for
// another entry has read the last.
template <typename Take>
void forEachEntry(int folder, std::vector<char>& buffer, Take take) {
  constexpr long kLargestEntry = sizeof(dirent64) + 256;
  if (lseek(folder, 0, SEEK_SET) != 0) return;
  for (;;) {
    const long got = syscall(SYS_getdents64, folder, buffer.data(), buffer.size());
    if (got <= 0) break;
    for (long at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const dirent64*>(buffer.data() + at);
      at += entry->d_reclen;
      const char* name = entry->d_name;
      if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0) take(name);
    }
    if (got + kLargestEntry < static_cast<long>(buffer.size())) break;
  }
}

int openIn(int folder, const std::string& name, int flags = 0) {
  return openat(folder, name.c_str(), O_RDONLY | O_CLOEXEC | flags);
}

void closeIfOpen(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// Reads the open file `fd` again from its start, at most `limit` bytes; an
// empty text when it cannot be read (its process has ended). `oneRead`: the
// file is made in one piece (a status file), so that a read that leaves
// room in the buffer has read it all, which spares the read that would
// return nothing; other process files come a page or so at a time.
void reread(int fd, std::string& into, std::size_t limit, bool oneRead) {
  into.clear();
  char chunk[16384];
  for (off_t offset = 0; fd >= 0 && into.size() < limit;) {
    const std::size_t asked = std::min(sizeof chunk, limit - into.size());
    const ssize_t got = pread(fd, chunk, asked, offset);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    into.append(chunk, static_cast<std::size_t>(got));
    offset += got;
    if (oneRead && static_cast<std::size_t>(got) < asked) break;
  }
}

void appendNumbers(const std::string& text, std::vector<pid_t>& into) {
  const char* at = text.c_str();
  for (char* end = nullptr;; at = end) {
    const long number = std::strtol(at, &end, 10);
    if (end == at) break;
    into.push_back(static_cast<pid_t>(number));
  }
}

}  // namespace

Watchdog::Watchdog(std::vector<std::string> scratchFolders)
    : scratchFolders_(std::move(scratchFolders)), chunk_(kChunkBytes), entries_(kChunkBytes / 4) {}

// The supervisor's list of children, opened when it is first read.
int Watchdog::ownChildren() {
  if (ownChildren_ < 0) {
    const std::string self = std::to_string(getpid());
    ownChildren_ = open(("/proc/" + self + "/task/" + self + "/children").c_str(), O_RDONLY | O_CLOEXEC);
  }
  return ownChildren_;
}

Watchdog::~Watchdog() {
  for (auto& [pid, files] : files_) closeFiles(files);
  closeIfOpen(ownChildren_);
}

void Watchdog::closeFiles(ProcessFiles& files) {
  for (int* fd : {&files.folder, &files.status, &files.maps, &files.fds, &files.children}) closeIfOpen(*fd);
}

// The open files of `pid`, opened at its first count; for a process id
// that came back (another process), opened again.
Watchdog::ProcessFiles& Watchdog::filesOf(pid_t pid, bool again) {
  ProcessFiles& files = files_[pid];
  files.seen = true;
  if (files.folder >= 0 && !again) return files;
  closeFiles(files);
  files.folder = open(("/proc/" + std::to_string(pid)).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (files.folder < 0) return files;
  files.status = openIn(files.folder, "status");
  files.maps = openIn(files.folder, "maps");
  files.fds = openIn(files.folder, "fd", O_DIRECTORY);
  files.children = openIn(files.folder, "task/" + std::to_string(pid) + "/children");
  return files;
}

// The children of a process (its folder in /proc, and the open list of its
// main task's children), appended to `into`: those of each of its tasks,
// or of its main task where it has only that one.
void Watchdog::addChildren(int folder, int mainChildren, int threads, std::vector<pid_t>& into) {
  if (threads == 1) {
    reread(mainChildren, text_, kStatusBytes, false);
    appendNumbers(text_, into);
    return;
  }
  const int tasks = openIn(folder, "task", O_DIRECTORY);
  if (tasks < 0) return;
  forEachEntry(tasks, entries_, [&](const char* task) {
    if (readFileAt(tasks, (std::string(task) + "/children").c_str(), text_, kStatusBytes)) appendNumbers(text_, into);
  });
  close(tasks);
}

void Watchdog::findProcesses() {
  processes_.clear();
  reread(ownChildren(), text_, kStatusBytes, false);
  appendNumbers(text_, processes_);
  for (std::size_t next = 0; next < processes_.size(); ++next) {
    const int folder = open(("/proc/" + std::to_string(processes_[next])).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) continue;
    addChildren(folder, -1, 0, processes_);
    close(folder);
  }
}

long long Watchdog::count(Look look, std::optional<long long> stopAbove) {
  // Read at the first count, which a short run never reaches.
  if (!maximaRead_) {
    maxima_.mappingsPerProcess = systemNumber("/proc/sys/vm/max_map_count", maxima_.mappingsPerProcess);
    maxima_.epollWatches = systemNumber("/proc/sys/fs/epoll/max_user_watches", maxima_.epollWatches);
    maxima_.socketBytes =
        std::max(runmemory::kSocketBytes, systemNumber("/proc/sys/net/core/wmem_default", 0) + 48 * runmemory::kKib);
    maximaRead_ = true;
  }
  runmemory::Tally tally(maxima_);
  for (auto& [pid, files] : files_) files.seen = false;
  processes_.clear();
  // The supervisor has one task.
  reread(ownChildren(), text_, kStatusBytes, false);
  appendNumbers(text_, processes_);
  for (std::size_t next = 0; next < processes_.size(); ++next) {
    if (stopAbove && tally.bytes() > *stopAbove) break;
    addProcess(processes_[next], look, tally);
  }
  for (const std::string& folder : scratchFolders_) {
    struct statfs room {};
    if (statfs(folder.c_str(), &room) == 0) {
      tally.addScratch(static_cast<long long>(room.f_blocks - room.f_bfree) * room.f_bsize,
                       static_cast<long long>(room.f_files - room.f_ffree));
    }
  }
  // Processes that have gone give their files back.
  for (auto it = files_.begin(); it != files_.end();) {
    if (it->second.seen) {
      ++it;
    } else {
      closeFiles(it->second);
      it = files_.erase(it);
    }
  }
  return tally.bytes();
}

void Watchdog::addProcess(pid_t pid, Look look, runmemory::Tally& tally) {
  ProcessFiles* files = &filesOf(pid, false);
  reread(files->status, text_, kStatusBytes, true);
  if (text_.empty()) {
    files = &filesOf(pid, true);
    reread(files->status, text_, kStatusBytes, true);
  }
  if (text_.empty()) return;  // gone
  std::optional<runmemory::ProcessPages> pages = runmemory::parseStatus(text_);
  if (!pages) {
    // Ended, not yet reaped: its task is all that is left.
    runmemory::ProcessPages task;
    task.threads = 1;
    tally.addProcess(task, 0);
    return;
  }
  if (look.sharedPages && readFileAt(files->folder, "smaps_rollup", text_, kStatusBytes)) {
    if (const auto shared = runmemory::parseRollup(text_)) {
      pages->anonKib = shared->anonKib;
      pages->shmemKib = shared->shmemKib;
      pages->swapKib = shared->swapKib;
    }
  }
  tally.addProcess(*pages, countMappings(*files));
  addDescriptors(*files, look, tally);
  addChildren(files->folder, files->children, pages->threads, processes_);
}

// The lines of a process's maps, or -1 beyond kCountedListLimit. An open
// maps file shows the memory of the program that the process ran when it
// was opened: after a new program (exec) it reads empty, and is opened
// again (a running program has at least its own mapping).
long long Watchdog::countMappings(ProcessFiles& files) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    long long lines = 0;
    off_t offset = 0;
    while (files.maps >= 0) {
      const ssize_t got = pread(files.maps, chunk_.data(), chunk_.size(), offset);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      offset += got;
      lines += std::count(chunk_.data(), chunk_.data() + got, '\n');
      if (lines > runmemory::kCountedListLimit) return -1;
    }
    if (offset > 0) return lines;
    closeIfOpen(files.maps);
    files.maps = openIn(files.folder, "maps");
  }
  return 0;
}

void Watchdog::addDescriptors(const ProcessFiles& files, Look look, runmemory::Tally& tally) {
  if (files.fds < 0) return;
  if (!look.files) {
    // The kernel gives the number of open files as the size of the folder
    // (Linux 6.2 on); an older one gives 0, and they are listed.
    struct stat folder {};
    long long count = fstat(files.fds, &folder) == 0 ? folder.st_size : 0;
    if (count == 0) forEachEntry(files.fds, entries_, [&](const char*) { ++count; });
    tally.addUnknownDescriptors(count);
    return;
  }
  char target[256];
  forEachEntry(files.fds, entries_, [&](const char* name) {
    const ssize_t length = readlinkat(files.fds, name, target, sizeof target - 1);
    if (length < 0) return;
    const runmemory::Descriptor descriptor =
        runmemory::classifyDescriptor(std::string_view(target, static_cast<std::size_t>(length)));
    if (descriptor.kind == runmemory::DescriptorKind::Epoll) {
      tally.addDescriptor(descriptor, countEpollWatches(files.folder, name));
    } else {
      tally.addDescriptor(descriptor);
    }
  });
}

// The watches of an epoll instance, read as a stream: a mark cut in two by
// the end of a chunk is found whole at the start of the next.
long long Watchdog::countEpollWatches(int folder, const char* descriptor) {
  const int fd = openIn(folder, std::string("fdinfo/") + descriptor);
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
