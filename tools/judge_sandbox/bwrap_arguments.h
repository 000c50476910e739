// The bubblewrap command line that makes a contestant's sandbox on Linux,
// up to and including its "--": namespaces, a read-only system, a fresh
// /proc and a minimal /dev, the scratch folders (a tmpfs each), the herd
// as a read-only guess.in, and the contestant's program and the files named
// on its command line read-only at their own paths. Nothing of the judge's
// folders is bound in: the herd and judge-sandbox itself come in through
// open files (io_linux.h). This header includes no OS header.
#pragma once

#include <string>
#include <vector>

#include "sandbox_options.h"

namespace judgesandbox {

// The folders that every sandbox shows read-only.
inline constexpr const char* kSystemFolders[] = {"/usr", "/etc", "/opt", "/bin", "/sbin", "/lib", "/lib32", "/lib64", "/libx32"};

// Inside the sandbox: the contestant's working folder, and the folders it
// can write (each a tmpfs of options.scratchMb).
inline constexpr const char* kWorkingFolder = "/home/contestant";
inline const std::vector<std::string> kScratchFolders = {kWorkingFolder, "/tmp", "/dev/shm"};
// The folders that the sandbox makes afresh of the same kind as the
// judge's (its own processes, its own devices).
inline const std::vector<std::string> kFreshFolders = {"/dev", "/proc"};
// The contestant's user id inside the sandbox when judge-all does not run
// as root (bwrap then maps the judge's own user to it).
inline constexpr int kInsideUserId = 1000;

// `bwrap` is the path of bwrap; the herd, when options.herdFile is set,
// is read from the open file kHerdFd; `root` whether judge-sandbox runs as root,
// in which case the run's user comes from options.user and bwrap keeps the
// capabilities that the supervisor needs, else bwrap makes a user
// namespace in which it has them. `javaOptions` is the environment's
// JAVA_TOOL_OPTIONS (empty: none).
std::vector<std::string> bwrapArguments(const std::string& bwrap, const Options& options, bool root,
                                        const std::string& javaOptions);

// Java's options under a memory limit: the runtime sizes its heap from the
// limit (three quarters of it at most) instead of from the machine's
// memory, and keeps no shared performance file.
std::string javaOptionsFor(long long memoryMb);

}  // namespace judgesandbox
