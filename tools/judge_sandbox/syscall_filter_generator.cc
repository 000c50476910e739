// Writes the contestant's system call filter as the lines of a C array of
// BPF instructions, made with libseccomp at build time:
//
//   syscall_filter_generator syscall_filter_program.inc
//
// judge-sandbox embeds the array (syscall_filter_linux.cc) and loads it
// into the contestant's process just before it runs the contestant's
// program. Making the filter costs libseccomp some milliseconds, a good
// part of a judged run's sandbox; made once here, it costs nothing per run.
//
// The filter refuses, with EPERM and killing nothing, what a contestant
// never needs and what would hold memory outside the watchdog's count,
// reach another run or the judge, or leave the sandbox's namespaces; clone3
// fails with ENOSYS, so that the C library falls back to clone, whose
// namespace flags are then seen. Every other call is allowed. The same
// rules cover each system call ABI of the machine (on x86_64 also i386 and
// x32), so that none goes around them.
#include <errno.h>
#include <fcntl.h>
#include <linux/filter.h>
#include <sched.h>
#include <seccomp.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Calls refused whatever their arguments. Names that this libseccomp or
// this machine does not know are left out.
const char* const kRefused[] = {
    // The kernel's keyrings outlive a run and are shared by a user's runs.
    "add_key", "request_key", "keyctl",
    // New namespaces of any kind (a user namespace brings a tmpfs of its own).
    "unshare", "setns",
    // Memory outside the count: memory files, System V and POSIX message
    // queues and shared memory.
    "memfd_create", "memfd_secret", "shmget", "shmat", "shmdt", "shmctl", "semget", "semop", "semtimedop",
    "semtimedop_time64", "semctl", "msgget", "msgsnd", "msgrcv", "msgctl", "ipc", "mq_open", "mq_unlink",
    "mq_timedsend", "mq_timedsend_time64", "mq_timedreceive", "mq_timedreceive_time64", "mq_notify",
    "mq_getsetattr",
    // Sockets: no network, and no socket bound to a path (a channel to
    // whatever has one). A pair of connected sockets (socketpair, which
    // Java's file channels use) is allowed: see refuseUncountedSockets.
    "socket", "socketcall",
    // Watches and notifications that pin files, kernel programs, events.
    "inotify_init", "inotify_init1", "inotify_add_watch", "fanotify_init", "fanotify_mark", "bpf",
    "perf_event_open", "userfaultfd", "io_uring_setup", "io_uring_enter", "io_uring_register",
    // File systems and mounts, old and new.
    "mount", "umount", "umount2", "pivot_root", "chroot", "open_tree", "move_mount", "fsopen", "fsconfig",
    "fsmount", "fspick", "mount_setattr", "name_to_handle_at", "open_by_handle_at", "quotactl", "quotactl_fd",
    "swapon", "swapoff",
    // Other processes' memory and files.
    "ptrace", "process_vm_readv", "process_vm_writev", "process_madvise", "process_mrelease", "pidfd_getfd",
    "kcmp",
    // Locks on shared files are a channel between runs.
    "flock",
    // The machine itself.
    "kexec_load", "kexec_file_load", "init_module", "finit_module", "delete_module", "create_module", "reboot",
    "acct", "syslog", "vhangup", "lookup_dcookie", "nfsservctl", "uselib", "iopl", "ioperm", "vm86", "vm86old",
};

// Calls that may act on another process, allowed only on the caller
// itself (a first argument of 0): the contestant cannot lower the
// supervisor's priority or limits where both run as one user.
const char* const kOnlyOnItself[] = {"prlimit64", "sched_setaffinity", "sched_setscheduler", "sched_setparam",
                                     "sched_setattr"};

// fcntl commands refused: a larger pipe holds more than the count charges,
// and locks and leases on shared files are channels between runs.
const std::uint32_t kRefusedFcntl[] = {
    F_SETPIPE_SZ, F_GETLK, F_SETLK, F_SETLKW, 12 /* F_GETLK64 */, 13 /* F_SETLK64 */, 14 /* F_SETLKW64 */,
    F_OFD_GETLK, F_OFD_SETLK, F_OFD_SETLKW, F_SETLEASE,
};

const std::uint64_t kNewNamespaces[] = {CLONE_NEWNS, CLONE_NEWUTS, CLONE_NEWIPC, CLONE_NEWUSER,
                                        CLONE_NEWPID, CLONE_NEWNET, CLONE_NEWCGROUP};

[[noreturn]] void fail(const char* what, int error) {
  std::fprintf(stderr, "syscall_filter_generator: %s: error %d\n", what, error);
  std::exit(1);
}

void refuse(scmp_filter_ctx filter, int number, int error, std::vector<scmp_arg_cmp> when = {}) {
  const int status = seccomp_rule_add_array(filter, SCMP_ACT_ERRNO(static_cast<std::uint32_t>(error)), number,
                                            static_cast<unsigned>(when.size()), when.data());
  if (status != 0) fail("cannot add a rule", status);
}

// The number of `name` as libseccomp takes it for every architecture: the
// native number, or a number of its own for a call that only other
// architectures have; __NR_SCMP_ERROR for a name it does not know.
int numberOf(const char* name) { return seccomp_syscall_resolve_name(name); }

// A pair of connected sockets holds at most what their send buffers allow,
// which stay at the system's default; open files sent over one (in
// flight) are held by no process: so only pairs of local sockets, no
// larger buffers, and no sendmsg, which alone carries open files.
void refuseUncountedSockets(scmp_filter_ctx filter) {
  refuse(filter, numberOf("socketpair"), EPERM, {SCMP_A0(SCMP_CMP_NE, AF_UNIX)});
  for (const char* name : {"sendmsg", "sendmmsg"}) refuse(filter, numberOf(name), EPERM);
  for (std::uint32_t option : {SO_SNDBUF, SO_RCVBUF, SO_SNDBUFFORCE, SO_RCVBUFFORCE}) {
    refuse(filter, numberOf("setsockopt"), EPERM,
           {SCMP_A1(SCMP_CMP_MASKED_EQ, 0xffffffffu, SOL_SOCKET), SCMP_A2(SCMP_CMP_MASKED_EQ, 0xffffffffu, option)});
  }
}

// mmap's flags that make memory outside the count: shared anonymous memory
// (MAP_SHARED or MAP_SHARED_VALIDATE with MAP_ANONYMOUS) and huge pages.
void refuseSharedAnonymous(scmp_filter_ctx filter, int number) {
  const std::uint64_t typeAndAnonymous = MAP_SHARED | MAP_PRIVATE | MAP_ANONYMOUS;
  for (std::uint64_t shared : {static_cast<std::uint64_t>(MAP_SHARED), static_cast<std::uint64_t>(MAP_SHARED_VALIDATE)}) {
    refuse(filter, number, EPERM, {SCMP_A3(SCMP_CMP_MASKED_EQ, typeAndAnonymous, shared | MAP_ANONYMOUS)});
  }
  refuse(filter, number, EPERM, {SCMP_A3(SCMP_CMP_MASKED_EQ, MAP_HUGETLB, MAP_HUGETLB)});
}

// The rules for one architecture.
scmp_filter_ctx filterFor(std::uint32_t architecture) {
  scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ALLOW);
  if (filter == nullptr) fail("cannot make a filter", 0);
  if (architecture != seccomp_arch_native()) {
    if (int status = seccomp_arch_remove(filter, SCMP_ARCH_NATIVE)) fail("cannot remove the native ABI", status);
    if (int status = seccomp_arch_add(filter, architecture)) fail("cannot add an ABI", status);
  }
  // A call of an ABI that the filter does not know fails too.
  seccomp_attr_set(filter, SCMP_FLTATR_ACT_BADARCH, SCMP_ACT_ERRNO(ENOSYS));
  for (const char* name : kRefused) {
    const int number = numberOf(name);
    if (number != __NR_SCMP_ERROR) refuse(filter, number, EPERM);
  }
  if (const int clone3 = numberOf("clone3"); clone3 != __NR_SCMP_ERROR) refuse(filter, clone3, ENOSYS);
  for (std::uint64_t flag : kNewNamespaces) {
    refuse(filter, numberOf("clone"), EPERM, {SCMP_A0(SCMP_CMP_MASKED_EQ, flag, flag)});
  }
  // The kernel reads these arguments as 32-bit numbers: any value of the
  // whole register other than 0 is refused.
  for (const char* name : kOnlyOnItself) {
    const int number = numberOf(name);
    if (number != __NR_SCMP_ERROR) refuse(filter, number, EPERM, {SCMP_A0(SCMP_CMP_NE, 0)});
  }
  const int setpriority = numberOf("setpriority");
  refuse(filter, setpriority, EPERM, {SCMP_A0(SCMP_CMP_NE, 0)});  // PRIO_PROCESS only
  refuse(filter, setpriority, EPERM, {SCMP_A1(SCMP_CMP_NE, 0)});  // of itself
  for (const char* name : {"fcntl", "fcntl64"}) {
    const int number = numberOf(name);
    if (number == __NR_SCMP_ERROR) continue;
    for (std::uint32_t command : kRefusedFcntl) {
      refuse(filter, number, EPERM, {SCMP_A1(SCMP_CMP_MASKED_EQ, 0xffffffffu, command)});
    }
  }
  refuseUncountedSockets(filter);
  if (architecture == SCMP_ARCH_X86) {
    // i386's old mmap takes its arguments in memory, where no filter sees
    // them; the C library uses mmap2.
    refuse(filter, numberOf("mmap"), ENOSYS);
    refuseSharedAnonymous(filter, numberOf("mmap2"));
  } else {
    refuseSharedAnonymous(filter, numberOf("mmap"));
  }
  return filter;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || std::freopen(argv[1], "w", stdout) == nullptr) fail("usage: syscall_filter_generator FILE", errno);
  std::vector<std::uint32_t> architectures = {seccomp_arch_native()};
  if (seccomp_arch_native() == SCMP_ARCH_X86_64) architectures.insert(architectures.end(), {SCMP_ARCH_X86, SCMP_ARCH_X32});
  scmp_filter_ctx filter = filterFor(architectures[0]);
  for (std::size_t i = 1; i < architectures.size(); ++i) {
    if (int status = seccomp_merge(filter, filterFor(architectures[i]))) fail("cannot merge the ABIs", status);
  }
  std::FILE* program = std::tmpfile();
  if (program == nullptr) fail("cannot make a temporary file", errno);
  if (int status = seccomp_export_bpf(filter, fileno(program))) fail("cannot export the filter", status);
  std::rewind(program);
  sock_filter instruction;
  std::printf("// The contestant's system call filter, made by syscall_filter_generator.\n");
  while (std::fread(&instruction, sizeof instruction, 1, program) == 1) {
    std::printf("{0x%04x, %u, %u, 0x%08lx},\n", instruction.code, instruction.jt, instruction.jf,
                static_cast<unsigned long>(instruction.k));
  }
  seccomp_release(filter);
  return std::fclose(stdout) == 0 ? 0 : 1;
}
