#include "run_memory.h"

#include <gtest/gtest.h>

namespace runmemory {
namespace {

// Part of a real status file; the process's own name comes first and may
// be anything, a line that looks like a figure included.
const char* const kStatus =
    "Name:\tRssAnon: 999999 kB\n"
    "Umask:\t0022\n"
    "VmData:\t  506644 kB\n"
    "VmRSS:\t   39412 kB\n"
    "RssAnon:\t   18436 kB\n"
    "RssFile:\t   20976 kB\n"
    "RssShmem:\t       32 kB\n"
    "VmPTE:\t     204 kB\n"
    "VmSwap:\t       0 kB\n"
    "Threads:\t19\n";

TEST(RunMemory, ReadsTheProcessFiles) {
  const auto pages = parseStatus(kStatus);
  ASSERT_TRUE(pages);
  EXPECT_EQ(pages->anonKib, 18436) << "the name line is no figure";
  EXPECT_EQ(pages->shmemKib, 32);
  EXPECT_EQ(pages->pageTableKib, 204);
  EXPECT_EQ(pages->threads, 19);
  // A process that has ended has no page figures.
  EXPECT_FALSE(parseStatus("Name:\tx\nState:\tZ (zombie)\nThreads:\t1\n"));
  EXPECT_FALSE(parseStatus(""));

  const auto shared = parseRollup("Rss:  1700 kB\nPss:  174 kB\nPss_Anon:  112 kB\nPss_File:  62 kB\n"
                                  "Pss_Shmem:  8 kB\nSwapPss:  4 kB\n");
  ASSERT_TRUE(shared);
  EXPECT_EQ(shared->pagesKib(), 124);
}

TEST(RunMemory, TellsPipesSocketsAndEpollFromOtherFiles) {
  struct Case { const char* link; DescriptorKind kind; std::uint64_t inode; };
  const Case cases[] = {
      {"pipe:[4711]", DescriptorKind::Pipe, 4711},
      {"pipe:[18446744073709551615]", DescriptorKind::Pipe, 18446744073709551615ULL},
      {"anon_inode:[eventpoll]", DescriptorKind::Epoll, 0},
      {"/home/contestant/pipe:[1]", DescriptorKind::Other, 0},
      {"pipe:[12", DescriptorKind::Other, 0},
      {"pipe:[]", DescriptorKind::Other, 0},
      {"pipe:[1x]", DescriptorKind::Other, 0},
      {"socket:[4712]", DescriptorKind::Socket, 4712},
      {"socket:4712", DescriptorKind::Other, 0},
      {"sockets:[1]", DescriptorKind::Other, 0},
      {"anon_inode:[eventfd]", DescriptorKind::Other, 0},
      {"", DescriptorKind::Other, 0},
  };
  for (const Case& c : cases) {
    const Descriptor descriptor = classifyDescriptor(c.link);
    EXPECT_EQ(descriptor.kind, c.kind) << c.link;
    EXPECT_EQ(descriptor.inode, c.inode) << c.link;
  }
  EXPECT_EQ(countEpollWatches("pos:\t0\nflags:\t02\nmnt_id:\t15\ntfd:        5 events:       19 data: 5\n"
                              "tfd:        6 events:       19 data: 6\n"),
            2);
  EXPECT_EQ(countEpollWatches("pos:\t0\n"), 0);
}

TEST(RunMemory, ChargesEachObjectOnceAndListsBeyondTheBoundAtTheSystemMaximum) {
  SystemMaxima maxima;
  maxima.mappingsPerProcess = 1000;
  maxima.epollWatches = 100;
  Tally tally(maxima);
  ProcessPages pages;
  pages.anonKib = 100, pages.shmemKib = 20, pages.swapKib = 8, pages.pageTableKib = 4, pages.threads = 2;
  tally.addProcess(pages, 10);
  long long expected = 132 * kKib + 2 * kTaskBytes + 10 * kMappingBytes;
  EXPECT_EQ(tally.bytes(), expected);
  tally.addProcess(ProcessPages{}, -1);
  expected += 1000 * kMappingBytes;
  EXPECT_EQ(tally.bytes(), expected);
  // The same pipe or socket held by several processes counts once; a
  // socket and a pipe of the same number are two.
  for (int i = 0; i < 3; ++i) tally.addDescriptor(classifyDescriptor("pipe:[7]"));
  tally.addDescriptor(classifyDescriptor("pipe:[8]"));
  tally.addDescriptor(classifyDescriptor("socket:[7]"));
  tally.addDescriptor(classifyDescriptor("socket:[7]"));
  expected += 2 * kPipeBytes + kSocketBytes;
  EXPECT_EQ(tally.bytes(), expected);
  tally.addDescriptor(classifyDescriptor("anon_inode:[eventpoll]"), 3);
  tally.addDescriptor(classifyDescriptor("anon_inode:[eventpoll]"), -1);
  tally.addDescriptor(classifyDescriptor("/usr/lib/x"));
  expected += 2 * kEpollBytes + 103 * kEpollWatchBytes + kDescriptorBytes;
  EXPECT_EQ(tally.bytes(), expected);
  tally.addUnknownDescriptors(2);
  expected += 2 * kSocketBytes;
  EXPECT_EQ(tally.bytes(), expected);
  tally.addScratch(4096, 3);
  EXPECT_EQ(tally.bytes(), expected + 4096 + 3 * kInodeBytes);
}

// The time to the next count is the time the run needs to fill its
// headroom at the fastest rate, within its bounds.
TEST(RunMemory, CountsSoonerNearTheLimit) {
  // One CPU fills 64 MiB in 15.625 ms.
  static_assert(kBytesPerSecondPerCpu == 4LL << 30);
  struct Case { std::optional<long long> headroom; int cpus; long long micros; };
  const Case cases[] = {
      {std::nullopt, 8, kLongestScanMicroseconds},
      {1LL << 40, 8, kLongestScanMicroseconds},
      {64 * kMib, 1, 15625},
      {64 * kMib, 4, 3906},
      {64 * kMib, 0, 15625},  // at least one CPU
      {0, 8, kShortestScanMicroseconds},
      {-kMib, 8, kShortestScanMicroseconds},  // already over: count again soon
  };
  for (const Case& c : cases) {
    EXPECT_EQ(nextScanMicroseconds(c.headroom, c.cpus), c.micros) << c.headroom.value_or(-1) << " " << c.cpus;
  }
}

}  // namespace
}  // namespace runmemory
