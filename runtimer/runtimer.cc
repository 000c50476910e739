#include "runtimer.h"

#include <cstdio>

#include "process.h"

namespace runtimer {
namespace {

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

int report(const char* line, int status) {
  std::fputs(line, stdout);
  std::fflush(stdout);
  return status;
}

}  // namespace

std::optional<std::int32_t> readLimit(const std::string& text) {
  std::size_t pos = 0;
  while (pos < text.size() && isSpace(text[pos])) ++pos;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
  if (pos >= text.size() || !isDigit(text[pos])) return std::nullopt;
  // Unsigned arithmetic wraps where a signed overflow would be undefined.
  std::uint32_t value = 0;
  while (pos < text.size() && isDigit(text[pos])) {
    value = value * 10u + static_cast<std::uint32_t>(text[pos++] - '0');
  }
  if (negative) value = 0u - value;
  return static_cast<std::int32_t>(value);
}

int runTimerMain(int argc, char** argv) {
  platform::raiseOwnPriority();
  if (argc < 3) return report("Not enough parameters\n", 1);
  std::optional<std::int32_t> limit = readLimit(argv[2]);
  if (!limit) return report("Error getting time\n", 1);

  // Whatever the child starts stays within reach, so that a time limit ends
  // the whole tree and not the child alone.
  platform::trackDescendants();
  platform::Process child;
  if (!platform::startSuspended(argv[1], child)) return report("Error creating process\n", 1);
  platform::raisePriority(child);

  std::uint32_t start = platform::tickMilliseconds();
  platform::resume(child);
  // The signed limit taken as unsigned: a negative n waits 2^32 + n ms, and
  // -1 waits without limit.
  bool ended = platform::waitForExit(child, static_cast<std::uint32_t>(*limit));
  std::uint32_t end = platform::tickMilliseconds();

  if (!ended) {
    platform::terminateTree(child, 1);
    return report("Time limit\n", 1);
  }
  std::printf("%d milliseconds\n", static_cast<std::int32_t>(end - start));
  std::fflush(stdout);
  platform::release(child);
  return 0;
}

}  // namespace runtimer
