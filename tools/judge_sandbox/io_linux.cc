/*
 * Thin wrappers over read, write and openat that retry when a call is interrupted; readFileAt
 * opens the file and hands the descriptor to readOpen, which reads it and closes it.
 */
#include "io_linux.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace judgesandbox {
namespace {

// Asks for at most limit + 1 bytes in all: with limit 10, a 10-byte file needs a further read that
// returns 0, so `whole` is true; an 11-byte file goes past the limit and is cut back to 10 with
// `whole` false. A read error stops reading just as the end of the file does.
bool readOpen(int fd, std::string& into, std::size_t limit, bool* whole) {
  into.clear();
  char chunk[4096];
  bool ended = false;
  while (!ended) {
    // One byte beyond the limit tells whether the file ends there.
    const std::size_t want = std::min(sizeof chunk, limit + 1 - into.size());
    const ssize_t n = read(fd, chunk, want);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ended = true;
      break;
    }
    into.append(chunk, static_cast<std::size_t>(n));
    if (into.size() > limit) break;
  }
  if (into.size() > limit) into.resize(limit);
  close(fd);
  if (whole) *whole = ended;
  return true;
}

}  // namespace

bool writeAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    // A write that returns 0 also stops the loop, so it cannot spin.
    if (n <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool readFile(const char* path, std::string& into, std::size_t limit, bool* whole) {
  return readFileAt(AT_FDCWD, path, into, limit, whole);
}

bool readFileAt(int folder, const char* name, std::string& into, std::size_t limit, bool* whole) {
  const int fd = openat(folder, name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // When the open fails, the caller is left with an empty string.
    into.clear();
    return false;
  }
  return readOpen(fd, into, limit, whole);
}

std::string errorText(int error) { return std::strerror(error); }

}  // namespace judgesandbox
