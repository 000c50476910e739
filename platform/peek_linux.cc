// Looking into a pipe on Linux: tee(2) duplicates the waiting bytes into a
// scratch pipe without taking them from the source, and they are then read
// from the scratch pipe.
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <map>

#include "process.h"

namespace platform {
namespace {

// The scratch pipe, made on first use and kept for the process's life. It
// is empty between calls: whatever tee puts in is read out at once.
class ScratchPipe {
 public:
  ~ScratchPipe() { close(); }
  bool ready() {
    if (readEnd_ >= 0) return true;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    readEnd_ = fds[0];
    writeEnd_ = fds[1];
    return true;
  }
  // After a failure part of a copy may be left in it, so it is dropped.
  void close() {
    if (readEnd_ >= 0) ::close(readEnd_);
    if (writeEnd_ >= 0) ::close(writeEnd_);
    readEnd_ = writeEnd_ = -1;
  }
  int readEnd() const { return readEnd_; }
  int writeEnd() const { return writeEnd_; }

 private:
  int readEnd_ = -1;
  int writeEnd_ = -1;
};

ScratchPipe scratch;

bool readAll(int fd, char* buffer, std::size_t size) {
  while (size > 0) {
    ssize_t n = read(fd, buffer, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    buffer += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Before it blocks, a look tries again for a while without waiting. A
// reply that comes within that spin finds the caller still awake: the
// wake-up of a blocked reader costs two switches of context, which is more
// than the spin. A reply that comes later costs the spin in CPU time, so
// the spin adapts: it grows towards twice the time in which replies came,
// and halves after each miss, down to none; a look without a spin now and
// then tries a short one again, so that a peer that speeds up is noticed.
#ifndef HERDKIT_PEEK_SPIN_NANOSECONDS
#define HERDKIT_PEEK_SPIN_NANOSECONDS 50000  // the benchmark builds a relay with 0
#endif
constexpr std::int64_t kLongestSpin = HERDKIT_PEEK_SPIN_NANOSECONDS;
constexpr std::int64_t kShortestSpin = 1000;
constexpr int kLooksBetweenProbes = 32;

std::int64_t nowNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

class Spin {
 public:
  // How long the next look spins.
  std::int64_t budget() {
    if (kLongestSpin <= 0 || !severalProcessors()) return 0;
    if (budget_ == 0 && ++looksWithoutSpin_ >= kLooksBetweenProbes) {
      looksWithoutSpin_ = 0;
      return kLongestSpin / 4;
    }
    return budget_;
  }
  void hit(std::int64_t after) {
    budget_ = std::min(kLongestSpin, std::max(budget_, 2 * after + kShortestSpin));
  }
  void miss() {
    budget_ /= 2;
    if (budget_ < kShortestSpin) budget_ = 0;
  }

 private:
  // On one processor the writer cannot run while the reader spins.
  static bool severalProcessors() {
    static const bool several = sysconf(_SC_NPROCESSORS_ONLN) > 1;
    return several;
  }
  std::int64_t budget_ = kLongestSpin / 2;
  int looksWithoutSpin_ = 0;
};

// One spin per pipe: each peer has its own pace.
std::map<int, Spin> spins;

// tee(2) into the scratch pipe: first a spin of tries that do not wait,
// then a blocking one.
ssize_t teeWhenReady(int source, std::size_t capacity) {
  Spin& spin = spins[source];
  if (std::int64_t budget = spin.budget()) {
    std::int64_t start = nowNanoseconds();
    std::int64_t elapsed = 0;
    do {
      ssize_t n = tee(source, scratch.writeEnd(), capacity, SPLICE_F_NONBLOCK);
      if (n >= 0 || (errno != EAGAIN && errno != EINTR)) {
        spin.hit(elapsed);
        return n;
      }
      elapsed = nowNanoseconds() - start;
    } while (elapsed < budget);
    spin.miss();
  }
  ssize_t n;
  do {
    n = tee(source, scratch.writeEnd(), capacity, 0);
  } while (n < 0 && errno == EINTR);
  return n;
}

}  // namespace

bool peekBytes(Handle handle, void* buffer, std::size_t capacity, std::size_t& bytesCopied) {
  bytesCopied = 0;
  if (capacity == 0 || !scratch.ready()) return false;
  ssize_t n = teeWhenReady(static_cast<int>(handle), capacity);
  if (n < 0) return false;  // not a pipe, among others
  if (!readAll(scratch.readEnd(), static_cast<char*>(buffer), static_cast<std::size_t>(n))) {
    scratch.close();
    return false;
  }
  bytesCopied = static_cast<std::size_t>(n);
  return true;
}

}  // namespace platform
