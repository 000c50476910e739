// Looking into a pipe on Linux: tee(2) duplicates the waiting bytes into a
// scratch pipe without taking them from the source, and they are then read
// from the scratch pipe.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "process.h"

namespace platform {
namespace {

// The scratch pipe of a thread, made on its first look and kept for the
// thread's life. It is empty between looks: whatever tee puts in is read
// out at once.
class ScratchPipe {
 public:
  ScratchPipe() = default;
  ScratchPipe(const ScratchPipe&) = delete;
  ScratchPipe& operator=(const ScratchPipe&) = delete;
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

thread_local ScratchPipe scratch;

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

PipeLook look(Handle handle, void* buffer, std::size_t capacity, std::size_t& bytesCopied, unsigned flags) {
  bytesCopied = 0;
  if (capacity == 0 || !scratch.ready()) return PipeLook::Refused;
  ssize_t n;
  do {
    n = tee(static_cast<int>(handle), scratch.writeEnd(), capacity, flags);
  } while (n < 0 && errno == EINTR);
  if (n < 0) return errno == EAGAIN ? PipeLook::Nothing : PipeLook::Refused;  // not a pipe, among others
  if (n == 0) return PipeLook::End;
  if (!readAll(scratch.readEnd(), static_cast<char*>(buffer), static_cast<std::size_t>(n))) {
    scratch.close();
    return PipeLook::Refused;
  }
  bytesCopied = static_cast<std::size_t>(n);
  return PipeLook::Bytes;
}

}  // namespace

PipeLook peekPipe(Handle handle, void* buffer, std::size_t capacity, std::size_t& bytesCopied) {
  return look(handle, buffer, capacity, bytesCopied, SPLICE_F_NONBLOCK);
}

PipeLook peekPipeWaiting(Handle handle, void* buffer, std::size_t capacity, std::size_t& bytesCopied) {
  return look(handle, buffer, capacity, bytesCopied, 0);
}

}  // namespace platform
