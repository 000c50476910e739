// The run's scratch room on Linux: the folders that the contestant can
// write (its working folder, /tmp and /dev/shm), each a tmpfs that bwrap
// mounts with a bound size. bwrap cannot bound a tmpfs's files as well:
// the supervisor does, by mounting each again with that bound.
#pragma once

#include <string>
#include <vector>

namespace judgesandbox {

// One file or folder of a scratch folder per this many bytes of it.
inline constexpr long long kScratchBytesPerFile = 16 * 1024;

// Empty once each of `folders` holds at most `files` files and folders,
// else what failed.
std::string boundScratchFiles(const std::vector<std::string>& folders, long long files);

}  // namespace judgesandbox
