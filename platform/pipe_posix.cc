// Pipes on POSIX systems.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "process.h"
#include "process_posix.h"

namespace platform {
namespace {

bool isPipe(int fd) {
  struct stat info {};
  return fstat(fd, &info) == 0 && S_ISFIFO(info.st_mode);
}

}  // namespace

void ignoreBrokenPipeSignal() {
  // A write into a pipe without readers raises SIGPIPE, which would end the
  // writer; with the signal ignored the write fails with EPIPE instead.
  // Children get the default action back before they run their program.
  static const bool ignored = [] {
    signal(SIGPIPE, SIG_IGN);
    return true;
  }();
  (void)ignored;
}

bool makePipe(Handle& readEnd, Handle& writeEnd) {
  readEnd = kNoHandle;
  writeEnd = kNoHandle;
  ignoreBrokenPipeSignal();
  // Close-on-exec: a child gets an end only as one of its standard handles.
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  readEnd = fds[0];
  writeEnd = fds[1];
  return true;
}

bool readBytes(Handle handle, void* buffer, std::size_t capacity, std::size_t& bytesRead) {
  bytesRead = 0;
  ssize_t n;
  do {
    n = read(static_cast<int>(handle), buffer, capacity);
  } while (n < 0 && errno == EINTR);
  if (n < 0) return false;
  // A pipe reads as empty once all its writers have gone: that is a broken
  // pipe, not an end of data.
  if (n == 0 && capacity > 0 && isPipe(static_cast<int>(handle))) return false;
  bytesRead = static_cast<std::size_t>(n);
  return true;
}

bool writeBytes(Handle handle, const void* data, std::size_t size) {
  ignoreBrokenPipeSignal();
  ssize_t n;
  do {
    n = write(static_cast<int>(handle), data, size);
  } while (n < 0 && errno == EINTR);
  return n >= 0;
}

void closeHandle(Handle handle) {
  if (handle != kNoHandle) close(static_cast<int>(handle));
}

}  // namespace platform
