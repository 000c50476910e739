// The contestant's system call filter (made at build time by
// syscall_filter_generator.cc, which says what it refuses).
#pragma once

namespace judgesandbox {

// Loads the filter into the calling thread, for it and everything it
// starts; it needs no-new-privileges set first. False with errno set when
// the kernel refuses it.
bool loadSyscallFilter();

}  // namespace judgesandbox
