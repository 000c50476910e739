#include "scratch_linux.h"

#include <sys/mount.h>
#include <sys/statvfs.h>

#include <cerrno>

#include "io_linux.h"

namespace judgesandbox {
namespace {

// The flags of the mount at `folder`, which a new mount must repeat (in a
// user namespace the kernel refuses to drop them).
unsigned long mountFlags(const std::string& folder) {
  struct statvfs current {};
  if (statvfs(folder.c_str(), &current) != 0) return 0;
  unsigned long flags = 0;
  if (current.f_flag & ST_NOSUID) flags |= MS_NOSUID;
  if (current.f_flag & ST_NODEV) flags |= MS_NODEV;
  if (current.f_flag & ST_NOEXEC) flags |= MS_NOEXEC;
  if (current.f_flag & ST_RDONLY) flags |= MS_RDONLY;
  return flags;
}

}  // namespace

std::string boundScratchFiles(const std::vector<std::string>& folders, long long files) {
  const std::string bound = "nr_inodes=" + std::to_string(files);
  for (const std::string& folder : folders) {
    if (mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | mountFlags(folder), bound.c_str()) != 0) {
      return "cannot bound the files of " + folder + ": " + errorText(errno);
    }
  }
  return "";
}

}  // namespace judgesandbox
