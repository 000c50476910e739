/*
 * Installs a compiled-in seccomp BPF program on the calling thread through prctl, and reports
 * whether the kernel accepted it.
 */
#include "syscall_filter_linux.h"

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>

#include <iterator>

namespace judgesandbox {
namespace {

const sock_filter kProgram[] = {
#include "syscall_filter_program.inc"
};

}  // namespace

bool loadSyscallFilter() {
  sock_fprog program{static_cast<unsigned short>(std::size(kProgram)), const_cast<sock_filter*>(kProgram)};
  // Only a return of 0 counts as success; a refusal leaves errno set.
  return prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program, 0, 0) == 0;
}

}  // namespace judgesandbox
