// What a run holds in memory, as judge-sandbox's watchdog counts it: the
// pages of all its processes, what the kernel keeps for them (tasks, page
// tables, mappings, pipes, epoll watches and other open files) and its
// scratch room (bytes and files). The kernel's own objects are charged at
// a worst case each, so that the count never falls short of what the run
// can make the kernel hold. Also how often to count: the closer the run is
// to its limit, the sooner.
//
// The figures come from the system's process files (run_memory_linux.cc
// reads them); the parsing and the arithmetic are here and include no OS
// header.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

namespace runmemory {

inline constexpr long long kKib = 1024;
inline constexpr long long kMib = 1024 * kKib;

// Worst-case costs of what the kernel keeps for the run.
inline constexpr long long kTaskBytes = 32 * kKib;     // a thread: kernel stack and task
inline constexpr long long kMappingBytes = 512;        // a memory mapping and its bookkeeping
// A pipe full to its default size: 16 pages (resizing it is refused), and
// its bookkeeping.
inline constexpr long long kPipeBytes = 68 * kKib;
// A socket of a connected pair: its queue holds at most what its peer's
// send buffer allows (the system's default, 208 KiB unless changed: the
// sandbox refuses larger buffers), and its bookkeeping; at least this.
inline constexpr long long kSocketBytes = 256 * kKib;
inline constexpr long long kEpollBytes = 4 * kKib;     // an epoll instance, without its watches
inline constexpr long long kEpollWatchBytes = 256;     // one watch of an epoll instance
inline constexpr long long kDescriptorBytes = 1 * kKib;  // any other open file
inline constexpr long long kInodeBytes = 1 * kKib;     // a file or folder of the scratch room

// A process's mappings are counted while there are at most this many; from
// then on it is charged the system's maximum of mappings per process, and
// an epoll instance with more watches than this is charged the system's
// maximum of watches, so that no count reads a long list and a run that
// builds such lists is charged for them early (a JVM has some 250
// mappings, a Go or Node.js program a few epoll watches).
inline constexpr long long kCountedListLimit = 1024;

// The fastest that one CPU fills memory (MAP_POPULATE measured 3 to 4.4
// GB/s on a loaded 8-core virtual machine), and the bounds of the time
// between two counts. A quick count charges every open file as the most
// that a file other than an epoll instance holds (a socket's), and leaves
// out epoll watches; a count that tells the files apart comes at least this
// often.
inline constexpr long long kBytesPerSecondPerCpu = 4LL * 1024 * kMib;
inline constexpr long long kShortestScanMicroseconds = 1000;
inline constexpr long long kLongestScanMicroseconds = 50000;
inline constexpr long long kFilesCountMicroseconds = 100000;

// One process's own figures, in KiB: /proc/PID/status (RssAnon, RssShmem,
// VmSwap, VmPTE, Threads) or, with the proportional share of pages shared
// among processes, /proc/PID/smaps_rollup (Pss_Anon, Pss_Shmem, SwapPss).
struct ProcessPages {
  long long anonKib = 0;
  long long shmemKib = 0;
  long long swapKib = 0;
  long long pageTableKib = 0;
  int threads = 0;
  long long pagesKib() const { return anonKib + shmemKib + swapKib; }
};

// The figures of a status file; nullopt when it names none of the page
// figures (a process that has just ended).
std::optional<ProcessPages> parseStatus(std::string_view text);
// The proportional pages of an smaps_rollup file (page tables and threads
// stay those of the status file).
std::optional<ProcessPages> parseRollup(std::string_view text);

// The target of a /proc/PID/fd link: "pipe:[4711]", "socket:[4712]",
// "anon_inode:[eventpoll]", a path and the like.
enum class DescriptorKind { Pipe, Socket, Epoll, Other };
struct Descriptor {
  DescriptorKind kind = DescriptorKind::Other;
  std::uint64_t inode = 0;  // of a pipe or a socket; 0 elsewhere
};
Descriptor classifyDescriptor(std::string_view linkTarget);

// The watches listed in (a piece of) an epoll instance's /proc/PID/fdinfo
// file: one "tfd:" each, which no other line of the file holds.
inline constexpr std::string_view kEpollWatchMark = "tfd:";
long long countEpollWatches(std::string_view fdinfo);

// The system's maxima that a process beyond kCountedListLimit is charged.
struct SystemMaxima {
  long long mappingsPerProcess = 65530;  // vm.max_map_count
  long long epollWatches = 1 << 22;      // fs.epoll.max_user_watches
  long long socketBytes = kSocketBytes;  // net.core.wmem_default and bookkeeping, at least kSocketBytes
};

// One count of the run. Pipes and sockets are counted once however many
// processes hold them.
class Tally {
 public:
  explicit Tally(const SystemMaxima& maxima) : maxima_(maxima) {}

  // A process with `mappings` mappings; a negative number: more than
  // kCountedListLimit.
  void addProcess(const ProcessPages& pages, long long mappings);
  // An open file; `epollWatches` counts for an epoll instance (negative:
  // more than kCountedListLimit).
  void addDescriptor(const Descriptor& descriptor, long long epollWatches = 0);
  // `count` open files not told apart, each charged as a socket (the most
  // that any file but an epoll instance holds).
  void addUnknownDescriptors(long long count);
  void addScratch(long long bytes, long long inodes);

  long long bytes() const { return bytes_; }

 private:
  SystemMaxima maxima_;
  std::set<std::pair<DescriptorKind, std::uint64_t>> counted_;  // pipes and sockets
  long long bytes_ = 0;
};

// Microseconds until the next count, given how far the run is below its
// limit (`headroomBytes`; nullopt: no limit) and how many CPUs it may use:
// the time it needs to fill the headroom at the fastest rate, within the
// shortest and the longest time between counts.
long long nextScanMicroseconds(std::optional<long long> headroomBytes, int cpus);

}  // namespace runmemory
