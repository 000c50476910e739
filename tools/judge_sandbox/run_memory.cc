/*
 * Parses per-process kernel text files into ProcessPages, sorts descriptor link targets into
 * pipes, sockets, epoll instances and others, and sums a run's worst-case memory in a Tally. A
 * caller fills one Tally per count from each process's figures and descriptors. The Tally keeps
 * the pipe and socket inodes it has already charged, so an object shared by several processes
 * counts once. nextScanMicroseconds turns the remaining headroom into the wait before the next
 * count.
 */
#include "run_memory.h"

#include <algorithm>
#include <charconv>

namespace runmemory {
namespace {

// The number after "Name:" on a line of its own ("RssAnon:\t  1234 kB");
// nullopt where the line is missing or holds no number.
std::optional<long long> field(std::string_view text, std::string_view name) {
  // A line matches only where it starts with the name followed directly by a colon, so
  // "Name:\tRssAnon: 999999 kB" is skipped when looking for RssAnon.
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    if (line.size() <= name.size() || line.substr(0, name.size()) != name || line[name.size()] != ':') continue;
    line.remove_prefix(name.size() + 1);
    line.remove_prefix(std::min(line.find_first_not_of(" \t"), line.size()));
    long long value = 0;
    auto [stop, error] = std::from_chars(line.data(), line.data() + line.size(), value);
    // The first matching line decides: if it has no leading number the result is nullopt, and no
    // later line is tried. The trailing " kB" is left unread.
    if (error != std::errc() || stop == line.data()) return std::nullopt;
    return value;
  }
  return std::nullopt;
}

}  // namespace

namespace {

// The page figures of a process file, by their names there.
std::optional<ProcessPages> pagesOf(std::string_view text, std::string_view anon, std::string_view shmem,
                                    std::string_view swap) {
  const auto anonKib = field(text, anon);
  // Without the anonymous figure the file is taken to name no pages; shared memory and swap
  // default to 0 when absent.
  if (!anonKib) return std::nullopt;
  ProcessPages pages;
  pages.anonKib = *anonKib;
  pages.shmemKib = field(text, shmem).value_or(0);
  pages.swapKib = field(text, swap).value_or(0);
  return pages;
}

}  // namespace

std::optional<ProcessPages> parseStatus(std::string_view text) {
  auto pages = pagesOf(text, "RssAnon", "RssShmem", "VmSwap");
  if (pages) {
    pages->pageTableKib = field(text, "VmPTE").value_or(0);
    // A status without a Threads line still charges one task.
    pages->threads = static_cast<int>(field(text, "Threads").value_or(1));
  }
  return pages;
}

std::optional<ProcessPages> parseRollup(std::string_view text) {
  return pagesOf(text, "Pss_Anon", "Pss_Shmem", "SwapPss");
}

namespace {

// The inode of a link target "KIND:[N]" with KIND `kind`.
std::optional<std::uint64_t> inodeOf(std::string_view linkTarget, std::string_view kind) {
  if (linkTarget.size() < kind.size() + 3 || linkTarget.substr(0, kind.size()) != kind ||
      linkTarget.substr(kind.size(), 2) != ":[" || linkTarget.back() != ']') {
    return std::nullopt;
  }
  std::uint64_t inode = 0;
  const char* first = linkTarget.data() + kind.size() + 2;
  const char* last = linkTarget.data() + linkTarget.size() - 1;
  auto [stop, error] = std::from_chars(first, last, inode);
  // The whole bracketed text must be a decimal that fits in 64 bits, so "pipe:[]", "pipe:[1x]" and
  // an overflowing number are all refused.
  if (error != std::errc() || stop != last || first == last) return std::nullopt;
  return inode;
}

}  // namespace

Descriptor classifyDescriptor(std::string_view linkTarget) {
  if (linkTarget == "anon_inode:[eventpoll]") return {DescriptorKind::Epoll, 0};
  if (const auto inode = inodeOf(linkTarget, "pipe")) return {DescriptorKind::Pipe, *inode};
  if (const auto inode = inodeOf(linkTarget, "socket")) return {DescriptorKind::Socket, *inode};
  return {};
}

long long countEpollWatches(std::string_view fdinfo) {
  long long watches = 0;
  for (std::size_t at = 0; (at = fdinfo.find(kEpollWatchMark, at)) != std::string_view::npos;
       at += kEpollWatchMark.size()) {
    ++watches;
  }
  return watches;
}

void Tally::addProcess(const ProcessPages& pages, long long mappings) {
  const long long counted = mappings < 0 ? maxima_.mappingsPerProcess : mappings;
  // Example: 100+20+8 KiB of pages, 4 KiB of page tables, 2 threads and 10 mappings give 132 KiB
  // plus 2 tasks plus 10 mappings.
  bytes_ += (pages.pagesKib() + pages.pageTableKib) * kKib + pages.threads * kTaskBytes + counted * kMappingBytes;
}

void Tally::addDescriptor(const Descriptor& descriptor, long long epollWatches) {
  switch (descriptor.kind) {
    case DescriptorKind::Pipe:
      // insert reports false for a pair already charged, so a pipe held by several processes adds
      // its cost once; pipe 7 and socket 7 are different keys.
      if (counted_.insert({descriptor.kind, descriptor.inode}).second) bytes_ += kPipeBytes;
      break;
    case DescriptorKind::Socket:
      if (counted_.insert({descriptor.kind, descriptor.inode}).second) bytes_ += maxima_.socketBytes;
      break;
    case DescriptorKind::Epoll:
      // Epoll instances are charged per descriptor and never deduplicated; a negative watch count
      // is charged at the system maximum.
      bytes_ += kEpollBytes + (epollWatches < 0 ? maxima_.epollWatches : epollWatches) * kEpollWatchBytes;
      break;
    case DescriptorKind::Other:
      bytes_ += kDescriptorBytes;
      break;
  }
}

void Tally::addUnknownDescriptors(long long count) { bytes_ += count * maxima_.socketBytes; }

void Tally::addScratch(long long bytes, long long inodes) { bytes_ += bytes + inodes * kInodeBytes; }

long long nextScanMicroseconds(std::optional<long long> headroomBytes, int cpus) {
  if (!headroomBytes) return kLongestScanMicroseconds;
  const double bytesPerSecond = static_cast<double>(std::max(1, cpus)) * kBytesPerSecondPerCpu;
  // Negative headroom becomes zero, so a run already over its limit waits the shortest time.
  // Example: 64 MiB on one CPU is 2^26 / 2^32 s, which is 15625 microseconds.
  const double wait = static_cast<double>(std::max(0LL, *headroomBytes)) / bytesPerSecond * 1e6;
  // Capping at 1e12 keeps the cast within long long before the clamp is applied.
  return std::clamp(static_cast<long long>(std::min(wait, 1e12)), kShortestScanMicroseconds,
                    kLongestScanMicroseconds);
}

}  // namespace runmemory
