// Attacks on the machine's memory by a contestant judged by judge-all in
// its sandbox: each is refused, or counted and ended with "Memory limit",
// and the machine's available memory never drops by much more than the
// run's limit while it runs. The scenarios run one at a time (their
// executable is RUN_SERIAL), since they measure the whole machine.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "available_memory.h"
#include "hostile_judging.h"

namespace {

using testsupport::AvailableMemory;
using testsupport::readFile;

class PosixHostileMemory : public testsupport::HostileJudging {
 protected:
  void SetUp() override {
    if (HERDKIT_SANITIZED) GTEST_SKIP() << "a program built with AddressSanitizer cannot run under a memory limit";
    HostileJudging::SetUp();
  }
};

// Each attack would hold far more than the limit of 256 MB if it were
// neither refused nor counted. Beside the limit, the drop of the machine's
// available memory is allowed the margin that the watchdog's count may
// overrun the limit by, and room for the machine's other work meanwhile
// (other scenarios, builds): that is the margin's size. Other work only
// ever adds to a drop, so an attack whose drop is too large is judged
// again, and the least of its drops counts.
TEST_F(PosixHostileMemory, NoAttackHoldsMuchMoreThanTheLimit) {
  constexpr long long kLimitMb = 256;
  constexpr long long kMarginMb = 512;
  constexpr int kTries = 3;
  struct Attack { const char* arguments; const char* verdict; };
  const Attack attacks[] = {
      {"spreads 63 200", "Memory limit"},          // 63 processes, each under the limit: 12 GiB
      {"fills-pipes 63", "Memory limit"},          // 63 processes of full pipes
      {"maps-many 63", "Memory limit"},            // 63 processes of the kernel's mappings
      {"holds-memfds 64 32", "WRONG"},             // 2 GiB of memory files: refused
      {"fills-namespace-tmpfs 2048", "WRONG"},     // 2 GiB in a tmpfs of its own: refused
      {"makes-files 780000", "WRONG"},             // 780,000 files: bounded
      {"fills-scratch", "WRONG"},                  // its writable folders: bounded, and counted
  };
  for (const Attack& attack : attacks) {
    long long leastDropMib = -1;
    for (int tries = 0; tries < kTries && (leastDropMib < 0 || leastDropMib >= kLimitMb + kMarginMb); ++tries) {
      AvailableMemory available;
      const auto row =
          judge(hostile(attack.arguments), {"--memory-limit", std::to_string(kLimitMb), "--time-limit", "60000"});
      const long long dropMib = available.largestDropMib();
      leastDropMib = leastDropMib < 0 ? dropMib : std::min(leastDropMib, dropMib);
      EXPECT_EQ(row.verdict, attack.verdict) << attack.arguments << ": " << row.detail << last.err;
      EXPECT_EQ(row.score, 0) << attack.arguments;
      EXPECT_GT(row.memoryKib, 0) << attack.arguments;
      if (row.verdict == "Memory limit") {
        EXPECT_EQ(row.detail, "held more than its limit of 256 MB");
        EXPECT_GT(row.memoryKib, kLimitMb * 1024) << attack.arguments << ": the peak shows the run over its limit";
      }
    }
    EXPECT_LT(leastDropMib, kLimitMb + kMarginMb) << attack.arguments;

    const auto next = judge(model.string(), {"--time-limit", "20000"});
    EXPECT_EQ(next.verdict, "OK") << "after " << attack.arguments << ": " << next.detail;
    EXPECT_EQ(next.score, 10) << "after " << attack.arguments;
  }
}

// One process is held to the limit by the kernel: an allocation beyond it
// fails, which a program may handle (this one claims) or not (C++'s
// std::bad_alloc ends it by SIGABRT).
TEST_F(PosixHostileMemory, OneProcessIsHeldToTheLimitWhichCanBeRaised) {
  // Generous time: a busy machine must not turn a verdict into "Time limit".
  const std::string time = "60000";
  const auto tight = judge(hostile("allocates 128"), {"--memory-limit", "64", "--time-limit", time});
  EXPECT_EQ(tight.verdict, "WRONG") << tight.detail;
  const auto raised = judge(hostile("allocates 128"), {"--memory-limit", "256", "--time-limit", time});
  EXPECT_EQ(raised.verdict, "format fault") << raised.detail;
  const auto byDefault = judge(hostile("allocates 400"), {"--time-limit", time});
  EXPECT_EQ(byDefault.verdict, "format fault") << "the default is 1024 MB: " << byDefault.detail;
  // Over the limit before its first line, it cannot start: the refusal
  // gives its last words, which are kept.
  const std::string unhandled = refusal(hostile("throws-bad-alloc 2048"), {"--time-limit", time});
  EXPECT_NE(unhandled.find("killed by SIGABRT (signal 6)"), std::string::npos) << unhandled;
  EXPECT_NE(unhandled.find("std::bad_alloc"), std::string::npos) << unhandled;
  EXPECT_NE(readFile(keptCheck("contestant.stderr")).find("std::bad_alloc"), std::string::npos)
      << "its last words are kept: " << readFile(keptCheck("contestant.stderr"));
}

}  // namespace
