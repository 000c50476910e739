#include "scratch_linux.h"

#include <sys/mount.h>

#include <cerrno>

#include "io_linux.h"

namespace judgesandbox {

std::string boundScratchFiles(const std::vector<std::string>& folders, long long files) {
  const std::string bound = "nr_inodes=" + std::to_string(files);
  for (const std::string& folder : folders) {
    // The flags that bwrap mounts a tmpfs with, which a remount repeats.
    if (mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_NOSUID | MS_NODEV, bound.c_str()) != 0) {
      return "cannot bound the files of " + folder + ": " + errorText(errno);
    }
  }
  return "";
}

}  // namespace judgesandbox
