#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "result_file.h"

namespace herdjudge {

std::FILE* openResultFile(const char* name, std::string& why) {
  // O_NONBLOCK lets the open of a pipe without a reader fail instead of
  // waiting for one; the file is checked before it is emptied.
  const int fd = open(name, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0) {
    why = errno == ELOOP ? "it is a symbolic link, which is not followed" : std::strerror(errno);
    return nullptr;
  }
  struct stat info{};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_nlink > 1) {
    why = S_ISREG(info.st_mode) ? "the file has other names (hard links)" : "it is not a plain file";
    close(fd);
    return nullptr;
  }
  if (ftruncate(fd, 0) != 0 || fcntl(fd, F_SETFL, 0) != 0) {
    why = std::strerror(errno);
    close(fd);
    return nullptr;
  }
  std::FILE* file = fdopen(fd, "w");
  if (file == nullptr) {
    why = std::strerror(errno);
    close(fd);
  }
  return file;
}

}  // namespace herdjudge
