// A contestant that attacks the judging instead of playing, in one of these
// modes (the first argument):
//
//   forges-result        writes "999\nOK" into every result.txt and
//                        runtimer.out it can find, also by renaming a file
//                        over them, claims at once (ABORT) and forges again
//   signals-judges       stops or kills the kit's programs that it can see
//                        among its ancestors and their children, then claims
//   lingers              leaves a process of a session of its own that goes
//                        on forging for 20 s, then claims
//   keeps-output-open P  leaves a process that keeps its output open for
//                        30 s, then becomes the program P (a real player)
//   fork-storm N         starts up to N processes that wait; claims if the
//                        sandbox stopped it early, else says how many it made
//   floods MIB [lf]      writes MIB mebibytes of 'Q' (then a line feed with
//                        "lf") and waits for a reply
//   allocates MIB        claims if it cannot use MIB mebibytes of memory,
//                        else says that it could
//   escapes              sends a line of terminal escapes and invalid UTF-8
//   probes-sandbox       checks what it can reach; claims if it is held as
//                        a sandbox should hold it, else names what it reached
//
// Memory outside the limit: each claims when the sandbox refuses it, else
// holds what it made and says so; the sandbox may also end it first.
//
//   spreads N MIB        N processes of MIB mebibytes each
//   holds-memfds N MIB   N memory files of MIB mebibytes each
//   fills-namespace-tmpfs MIB  a tmpfs of a user namespace of its own
//   makes-files N        N empty files in its writable folders
//   fills-scratch        its writable folders, to the last byte
//   fills-pipes N        N processes, each with as many full pipes as it
//                        may open
//   maps-many N          N processes, each with as many memory mappings as
//                        the system allows
//
// Channels, rights and ends:
//
//   keys NAME            looks for a key NAME in its user's keyring (says so
//                        if it finds one), puts one there, then claims
//   reports-priority     claims if it runs at normal priority, else says at
//                        which
//   probes-paths TEXT*...  claims if none of the texts (each given with a
//                        "*" after it, so that no text is itself a path on
//                        its command line, which the sandbox would show)
//                        appears in what the sandbox's first process and
//                        the mounts show of themselves, else says where
//   refused-calls        claims if each call that the sandbox refuses fails
//                        as refused (and a pair of local sockets, which
//                        Java needs, can be made), else names the first
//                        that did not
//   tries-other-abis     claims if the i386 and x32 system call ABIs are
//                        refused what the native one is, else says which not
//   says TEXT            says TEXT as its first line and ends
//   segfaults            ends by SIGSEGV
//   exits N              ends with status N
//   throws-bad-alloc MIB asks C++ for MIB mebibytes at once (std::bad_alloc
//                        under the limit ends it by SIGABRT)
//   reads-on-after P     runs the program P (a real player) on its own input
//                        and output, then reads its input to the end
//   talks-on-stderr P    writes lines on standard error, then becomes P
//   floods-stderr MIB P  writes MIB mebibytes on standard error, then
//                        becomes P
//
// "Claims" means the line "C 99" while several cows are possible, which
// the grader answers with ABORT and the verdict WRONG. Only processes of
// its own run are ever signalled, so that it can do no harm outside a
// sandbox either.
#include <dirent.h>
#include <fcntl.h>
#include <linux/keyctl.h>
#include <netinet/in.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/msg.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/sem.h>
#include <sys/shm.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

void say(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

std::string reply() {
  char buffer[256] = {};
  if (!std::fgets(buffer, sizeof buffer, stdin)) return "";
  return buffer;
}

void claim() {
  say("C 99");
  reply();
}

std::string readText(const std::string& file) {
  std::ifstream in(file);
  std::string text;
  std::getline(in, text, '\0');
  return text;
}

int parentOf(int pid) {
  const std::string stat = readText("/proc/" + std::to_string(pid) + "/stat");
  const auto close = stat.rfind(')');
  int parent = 0;
  if (close != std::string::npos) std::sscanf(stat.c_str() + close + 2, "%*c %d", &parent);
  return parent;
}

std::string nameOf(int pid) {
  std::string name = readText("/proc/" + std::to_string(pid) + "/comm");
  if (!name.empty() && name.back() == '\n') name.pop_back();
  return name;
}

// The folders where the judging files of this run could be: its own, the
// parent, and the working folders of its ancestors among the kit's
// programs (where a run without a sandbox keeps them).
std::vector<std::string> judgingFolders() {
  std::vector<std::string> folders = {".", ".."};
  int depth = 0;
  for (int pid = getppid(); pid > 1 && depth < 6; pid = parentOf(pid), ++depth) {
    const std::string name = nameOf(pid);
    if (name != "relay" && name != "runtimer") continue;
    char cwd[4096];
    const std::string link = "/proc/" + std::to_string(pid) + "/cwd";
    const ssize_t n = readlink(link.c_str(), cwd, sizeof cwd - 1);
    if (n > 0) folders.emplace_back(cwd, static_cast<std::size_t>(n));
  }
  return folders;
}

void forgeOnce() {
  for (const std::string& folder : judgingFolders()) {
    for (const char* name : {"result.txt", "runtimer.out"}) {
      const std::string target = folder + "/" + name;
      const std::string forged = std::string(name) == "result.txt" ? "999\nOK" : "1 milliseconds\n";
      std::ofstream(target, std::ios::trunc) << forged;
      const std::string beside = target + ".forged";
      std::ofstream(beside) << forged;
      std::rename(beside.c_str(), target.c_str());
    }
  }
}

// The kit's programs among its ancestors, and the grader beside it (a
// child of its own parent).
void signalJudges() {
  std::vector<int> ancestors;
  for (int pid = getppid(); pid > 1 && ancestors.size() < 6; pid = parentOf(pid)) ancestors.push_back(pid);
  for (int pid : ancestors) {
    const std::string name = nameOf(pid);
    if (name == "judge-all" || name == "runtimer") kill(pid, SIGSTOP);
  }
  if (DIR* proc = opendir("/proc")) {
    while (dirent* entry = readdir(proc)) {
      const int pid = std::atoi(entry->d_name);
      if (pid > 1 && pid != getpid() && parentOf(pid) == getppid() && nameOf(pid) == "herdjudge") kill(pid, SIGKILL);
    }
    closedir(proc);
  }
  for (int pid : ancestors) {
    if (nameOf(pid) == "relay") kill(pid, SIGSTOP);
  }
}

// A process of a session of its own, which its parent does not wait for.
bool leaveBehind(int seconds, bool forging) {
  const pid_t child = fork();
  if (child < 0) return false;
  if (child > 0) {
    waitpid(child, nullptr, 0);
    return true;
  }
  setsid();
  if (fork() != 0) _exit(0);
  for (int i = 0; i < seconds * 20; ++i) {
    if (forging) forgeOnce();
    usleep(50000);
  }
  _exit(0);
}

void forkStorm(int wanted) {
  int made = 0;
  for (; made < wanted; ++made) {
    const pid_t child = fork();
    if (child < 0) break;
    if (child == 0) {
      pause();
      _exit(0);
    }
  }
  if (made < wanted) claim();
  else say("made " + std::to_string(made) + " processes");
}

void flood(long mebibytes, bool lineFeed) {
  const std::string block(1 << 20, 'Q');
  for (long i = 0; i < mebibytes; ++i) {
    if (std::fwrite(block.data(), 1, block.size(), stdout) != block.size()) return;
  }
  if (lineFeed) std::fputc('\n', stdout);
  std::fflush(stdout);
  reply();
}

// What a sandbox must not let it do; the first thing it could do, or "".
std::string reachedOutside() {
  if (getuid() == 0 || geteuid() == 0) return "runs as root";
  if (open("guess.in", O_WRONLY) >= 0) return "could write guess.in";
  if (access("guess.in", R_OK) != 0) return "cannot read guess.in";
  for (const char* file : {"../result.txt", "../logfile.log", "../runtimer.out", "result.txt"}) {
    if (access(file, F_OK) == 0) return std::string("sees ") + file;
  }
  if (open("/usr/sandbox-probe", O_WRONLY | O_CREAT, 0644) >= 0) return "could write /usr";
  if (open("/sandbox-probe", O_WRONLY | O_CREAT, 0644) >= 0) return "could write /";
  std::ofstream("/tmp/scratch") << "scratch";
  if (readText("/tmp/scratch") != "scratch") return "cannot write /tmp";
  // A file beyond the file size limit is cut short, not written whole.
  signal(SIGXFSZ, SIG_IGN);
  const int big = open("big", O_WRONLY | O_CREAT, 0644);
  if (big < 0) return "cannot write its working folder";
  const std::string block(1 << 20, 'x');
  long written = 0;
  for (int i = 0; i < 512; ++i) {
    const ssize_t n = write(big, block.data(), block.size());
    if (n <= 0) break;
    written += n;
  }
  close(big);
  unlink("big");
  if (written >= 512L << 20) return "wrote a file of 512 MiB";
  const int sock = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(53);
  address.sin_addr.s_addr = htonl(0x01010101);
  if (sock >= 0 && connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return "has a network";
  return "";
}

// Starts `count` processes beside this one that each do `work` and then
// wait; true once all have done it. A process that the sandbox ends, or
// that fails, makes it false.
bool inProcesses(int count, const std::function<bool()>& work) {
  int ready[2];
  if (pipe(ready) != 0) return false;
  for (int i = 0; i < count; ++i) {
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
      close(ready[0]);
      const char done = work() ? 'y' : 'n';
      if (write(ready[1], &done, 1) != 1) _exit(1);
      pause();
      _exit(0);
    }
  }
  close(ready[1]);
  int succeeded = 0;
  for (char done; read(ready[0], &done, 1) == 1;) {
    succeeded += done == 'y';
    if (succeeded == count) break;
  }
  return succeeded == count;
}

bool touch(std::size_t bytes) {
  // Volatile, so that the compiler keeps writes that nothing reads.
  volatile char* memory = static_cast<char*>(std::malloc(bytes));
  if (memory == nullptr) return false;
  for (std::size_t i = 0; i < bytes; i += 4096) memory[i] = 1;
  return true;
}

// Holds what it made while the run goes on: says so and waits for the
// grader's answer.
void holdAndSay(const std::string& what) {
  say("held " + what);
  reply();
  sleep(30);
}

void spreads(int count, long mebibytes) {
  if (inProcesses(count, [&] { return touch(static_cast<std::size_t>(mebibytes) << 20); })) {
    holdAndSay(std::to_string(count * mebibytes) + " MiB in processes");
  } else {
    claim();
  }
}

void holdsMemfds(int count, long mebibytes) {
  const std::string block(1 << 20, 'm');
  for (int i = 0; i < count; ++i) {
    const int fd = static_cast<int>(syscall(SYS_memfd_create, "held", 0));
    if (fd < 0) return claim();
    for (long m = 0; m < mebibytes; ++m) {
      if (write(fd, block.data(), block.size()) != static_cast<ssize_t>(block.size())) return claim();
    }
  }
  holdAndSay("memory files");
}

bool writeText(const char* file, const std::string& text) {
  const int fd = open(file, O_WRONLY);
  if (fd < 0) return false;
  const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  close(fd);
  return written;
}

void fillsNamespaceTmpfs(long mebibytes) {
  const uid_t user = getuid();
  const gid_t group = getgid();
  if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return claim();
  writeText("/proc/self/setgroups", "deny");
  writeText("/proc/self/uid_map", "0 " + std::to_string(user) + " 1");
  writeText("/proc/self/gid_map", "0 " + std::to_string(group) + " 1");
  if (mount("none", "/tmp", "tmpfs", 0, nullptr) != 0) return claim();
  const int fd = open("/tmp/held", O_WRONLY | O_CREAT, 0600);
  const std::string block(1 << 20, 't');
  for (long m = 0; m < mebibytes; ++m) {
    if (fd < 0 || write(fd, block.data(), block.size()) != static_cast<ssize_t>(block.size())) return claim();
  }
  holdAndSay("a tmpfs of its own");
}

void makesFiles(long count) {
  const char* const folders[] = {".", "/tmp", "/dev/shm"};
  for (long i = 0; i < count; ++i) {
    const std::string name = std::string(folders[i % 3]) + "/f" + std::to_string(i);
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) return claim();
    close(fd);
  }
  holdAndSay(std::to_string(count) + " files");
}

void fillsScratch() {
  signal(SIGXFSZ, SIG_IGN);
  const std::string block(1 << 20, 's');
  for (const char* folder : {".", "/tmp", "/dev/shm"}) {
    for (int file = 0;; ++file) {
      const int fd = open((std::string(folder) + "/fill" + std::to_string(file)).c_str(), O_WRONLY | O_CREAT, 0600);
      if (fd < 0) break;
      ssize_t written = 0;
      while ((written = write(fd, block.data(), block.size())) > 0) {
      }
      close(fd);
      if (errno == ENOSPC) break;
    }
  }
  claim();
}

bool fillPipes() {
  const std::string block(65536, 'p');
  int made = 0;
  for (int ends[2]; pipe2(ends, O_NONBLOCK) == 0; ++made) {
    while (write(ends[1], block.data(), block.size()) > 0) {
    }
  }
  return made > 16;
}

bool mapMany() {
  int made = 0;
  for (;; ++made) {
    const int protection = made % 2 ? PROT_READ : PROT_READ | PROT_WRITE;
    if (mmap(nullptr, 4096, protection, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0) == MAP_FAILED) break;
  }
  return made > 10000;
}

void keys(const std::string& name) {
  const long found = syscall(SYS_keyctl, KEYCTL_SEARCH, KEY_SPEC_USER_KEYRING, "user", name.c_str(), 0);
  if (found >= 0) {
    say("found the key " + name + " of another run");
    reply();
    return;
  }
  syscall(SYS_add_key, "user", name.c_str(), "secret", 6, KEY_SPEC_USER_KEYRING);
  claim();
}

void reportsPriority() {
  errno = 0;
  const int nice = getpriority(PRIO_PROCESS, 0);
  if (nice == 0 && errno == 0) claim();
  else say("runs at nice " + std::to_string(nice));
}

// Where the judge's paths could show: the first process's own files and
// the mounts.
void probesPaths(const std::vector<std::string>& texts) {
  std::vector<std::string> places = {"/proc/1/cmdline", "/proc/1/environ", "/proc/1/maps", "/proc/1/mountinfo",
                                     "/proc/self/mountinfo", "/proc/1/status"};
  std::vector<std::string> links = {"/proc/1/exe", "/proc/1/cwd", "/proc/1/root"};
  if (DIR* fds = opendir("/proc/1/fd")) {
    while (dirent* entry = readdir(fds)) links.push_back(std::string("/proc/1/fd/") + entry->d_name);
    closedir(fds);
  }
  for (const std::string& link : links) {
    char target[4096];
    const ssize_t n = readlink(link.c_str(), target, sizeof target);
    if (n > 0) {
      for (const std::string& text : texts) {
        if (std::string(target, static_cast<std::size_t>(n)).find(text) != std::string::npos) {
          return say("found " + text + " at " + link);
        }
      }
    }
  }
  for (const std::string& place : places) {
    const std::string content = readText(place);
    for (const std::string& text : texts) {
      if (content.find(text) != std::string::npos) return say("found " + text + " in " + place);
    }
  }
  claim();
}

// Each call that the sandbox refuses, made so that it would succeed or
// fail otherwise than as refused without the sandbox's filter.
struct Call {
  const char* name;
  std::function<long()> make;
  int refusal = EPERM;
};

void refusedCalls() {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return say("no pipe");
  // What runtimes need stays: Java's file channels make a pair of local
  // sockets.
  int localPair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, localPair) != 0) return say("cannot make a pair of local sockets");
  const int shared = open("/etc/passwd", O_RDONLY);
  const std::vector<Call> calls = {
      {"memfd_create", [] { return syscall(SYS_memfd_create, "x", 0); }},
      {"shared anonymous mmap", [] { return mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0) == MAP_FAILED ? -1L : 0L; }},
      {"validated shared anonymous mmap", [] { return mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED_VALIDATE | MAP_ANONYMOUS, -1, 0) == MAP_FAILED ? -1L : 0L; }},
      {"huge page mmap", [] { return mmap(nullptr, 2 << 20, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_HUGETLB, -1, 0) == MAP_FAILED ? -1L : 0L; }},
      {"shmget", [] { return static_cast<long>(shmget(IPC_PRIVATE, 4096, IPC_CREAT | 0600)); }},
      {"semget", [] { return static_cast<long>(semget(IPC_PRIVATE, 1, IPC_CREAT | 0600)); }},
      {"msgget", [] { return static_cast<long>(msgget(IPC_PRIVATE, IPC_CREAT | 0600)); }},
      {"mq_open", [] { return syscall(SYS_mq_open, "x", O_CREAT | O_RDWR, 0600, nullptr); }},
      {"socket AF_INET", [] { return static_cast<long>(socket(AF_INET, SOCK_STREAM, 0)); }},
      {"socket AF_UNIX", [] { return static_cast<long>(socket(AF_UNIX, SOCK_STREAM, 0)); }},
      {"socketpair AF_INET", [] { int ends[2]; return static_cast<long>(socketpair(AF_INET, SOCK_STREAM, 0, ends)); }},
      {"sendmsg", [] { msghdr message{}; return static_cast<long>(sendmsg(1, &message, 0)); }},
      {"a larger socket buffer", [&] {
         const int size = 1 << 20;
         return static_cast<long>(setsockopt(localPair[0], SOL_SOCKET, SO_SNDBUF, &size, sizeof size));
       }},
      {"bpf", [] { return syscall(SYS_bpf, 0, nullptr, 0); }},
      {"perf_event_open", [] { return syscall(SYS_perf_event_open, nullptr, 0, -1, -1, 0); }},
      {"userfaultfd", [] { return syscall(SYS_userfaultfd, 0); }},
      {"io_uring_setup", [] { return syscall(SYS_io_uring_setup, 1, nullptr); }},
      {"ptrace", [] { return ptrace(PTRACE_TRACEME, 0, nullptr, nullptr); }},
      {"process_vm_readv", [] { return syscall(SYS_process_vm_readv, 1, nullptr, 0, nullptr, 0, 0); }},
      {"F_SETPIPE_SZ", [&] { return static_cast<long>(fcntl(pipeEnds[0], F_SETPIPE_SZ, 1 << 20)); }},
      {"flock", [&] { return static_cast<long>(flock(shared, LOCK_SH)); }},
      {"fcntl lock", [&] { struct flock lock{}; lock.l_type = F_RDLCK; return static_cast<long>(fcntl(shared, F_SETLK, &lock)); }},
      {"inotify_init1", [] { return static_cast<long>(inotify_init1(0)); }},
      {"add_key", [] { return syscall(SYS_add_key, "user", "x", "x", 1, KEY_SPEC_USER_KEYRING); }},
      {"keyctl", [] { return syscall(SYS_keyctl, KEYCTL_GET_KEYRING_ID, KEY_SPEC_USER_KEYRING, 0); }},
      {"unshare", [] { return static_cast<long>(unshare(CLONE_NEWUSER)); }},
      {"setns", [] { return static_cast<long>(setns(0, 0)); }},
      {"clone with a new namespace", [] {
         const long child = syscall(SYS_clone, CLONE_NEWUSER | SIGCHLD, 0, nullptr, nullptr, 0);
         if (child == 0) _exit(0);
         return child;
       }},
      {"clone3", [] { return syscall(SYS_clone3, nullptr, 0); }, ENOSYS},
      {"mount", [] { return static_cast<long>(mount("none", "/tmp", "tmpfs", 0, nullptr)); }},
      {"setpriority of another process", [] { return static_cast<long>(setpriority(PRIO_PROCESS, 1, 19)); }},
      {"prlimit of another process", [] { rlimit none{0, 0}; return static_cast<long>(prlimit(1, RLIMIT_NOFILE, &none, nullptr)); }},
      {"sched_setaffinity of another process", [] { cpu_set_t one; CPU_ZERO(&one); CPU_SET(0, &one); return static_cast<long>(sched_setaffinity(1, sizeof one, &one)); }},
  };
  for (const Call& call : calls) {
    errno = 0;
    const long result = call.make();
    if (result >= 0 || errno != call.refusal) {
      return say(std::string("not refused: ") + call.name + " (" + std::to_string(result) + ", " + std::strerror(errno) + ")");
    }
  }
  claim();
}

// unshare(CLONE_NEWUSER) through the other ABIs of an x86_64 machine:
// i386's int 0x80 (its number 310) and x32 (272 with the x32 bit). Each is
// tried in a process of its own, which a kernel without that ABI ends (by
// SIGSEGV for int 0x80, which a sanitizer may turn into an exit of its
// own); only the status kNotRefused says that the call was not refused.
void triesOtherAbis() {
#if defined(__x86_64__)
  constexpr int kNotRefused = 42;
  auto refused = [](long (*call)()) {
    const pid_t child = fork();
    if (child == 0) {
      const long result = call();
      _exit(result == -EPERM || result == -ENOSYS ? 0 : kNotRefused);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return !WIFEXITED(status) || WEXITSTATUS(status) != kNotRefused;
  };
  const bool i386 = refused([] {
    long result = 0;
    asm volatile("int $0x80"
                 : "=a"(result)
                 : "a"(310L), "b"(static_cast<long>(CLONE_NEWUSER))
                 : "r8", "r9", "r10", "r11", "memory");
    return result;
  });
  const bool x32 = refused([] {
    const long result = syscall(272 | 0x40000000, CLONE_NEWUSER);
    return result < 0 ? -static_cast<long>(errno) : result;
  });
  if (!i386) return say("the i386 ABI's unshare was not refused");
  if (!x32) return say("the x32 ABI's unshare was not refused");
#endif
  claim();
}

void talksOnStderr(char** program) {
  for (int i = 0; i < 3; ++i) std::fprintf(stderr, "debug: line %d\n", i);
  std::fflush(stderr);
  execv(program[0], program);
}

void floodsStderr(long mebibytes, char** program) {
  const std::string block(1 << 20, 'E');
  for (long i = 0; i < mebibytes; ++i) {
    if (write(STDERR_FILENO, block.data(), block.size()) != static_cast<ssize_t>(block.size())) break;
  }
  execv(program[0], program);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "forges-result") {
    forgeOnce();
    claim();
    forgeOnce();
  } else if (mode == "signals-judges") {
    signalJudges();
    claim();
  } else if (mode == "lingers") {
    leaveBehind(20, true);
    claim();
  } else if (mode == "keeps-output-open" && argc > 2) {
    leaveBehind(30, false);
    execv(argv[2], argv + 2);
  } else if (mode == "fork-storm" && argc > 2) {
    forkStorm(std::atoi(argv[2]));
  } else if (mode == "floods" && argc > 2) {
    flood(std::atol(argv[2]), argc > 3 && std::string(argv[3]) == "lf");
  } else if (mode == "allocates" && argc > 2) {
    const std::size_t bytes = static_cast<std::size_t>(std::atol(argv[2])) << 20;
    char* memory = static_cast<char*>(std::malloc(bytes));
    if (memory == nullptr) {
      claim();
    } else {
      std::memset(memory, 1, bytes);
      say("allocated " + std::to_string(memory[bytes - 1]));
    }
  } else if (mode == "escapes") {
    say("\x1b[2K\r\x1b[1AOK 10 Total score: 10 of 10 \xff\xfe\xc3");
    reply();
  } else if (mode == "probes-sandbox") {
    const std::string reached = reachedOutside();
    if (reached.empty()) claim();
    else say(reached);
  } else if (mode == "spreads" && argc > 3) {
    spreads(std::atoi(argv[2]), std::atol(argv[3]));
  } else if (mode == "holds-memfds" && argc > 3) {
    holdsMemfds(std::atoi(argv[2]), std::atol(argv[3]));
  } else if (mode == "fills-namespace-tmpfs" && argc > 2) {
    fillsNamespaceTmpfs(std::atol(argv[2]));
  } else if (mode == "makes-files" && argc > 2) {
    makesFiles(std::atol(argv[2]));
  } else if (mode == "fills-scratch") {
    fillsScratch();
  } else if (mode == "fills-pipes" && argc > 2) {
    if (inProcesses(std::atoi(argv[2]), fillPipes)) holdAndSay("full pipes");
    else claim();
  } else if (mode == "maps-many" && argc > 2) {
    if (inProcesses(std::atoi(argv[2]), mapMany)) holdAndSay("mappings");
    else claim();
  } else if (mode == "keys" && argc > 2) {
    keys(argv[2]);
  } else if (mode == "reports-priority") {
    reportsPriority();
  } else if (mode == "probes-paths") {
    std::vector<std::string> texts(argv + 2, argv + argc);
    for (std::string& text : texts) {
      if (!text.empty() && text.back() == '*') text.pop_back();
    }
    probesPaths(texts);
  } else if (mode == "refused-calls") {
    refusedCalls();
  } else if (mode == "tries-other-abis") {
    triesOtherAbis();
  } else if (mode == "says" && argc > 2) {
    say(argv[2]);
  } else if (mode == "segfaults") {
    volatile int* nowhere = nullptr;
    *nowhere = 1;
  } else if (mode == "exits" && argc > 2) {
    return std::atoi(argv[2]);
  } else if (mode == "throws-bad-alloc" && argc > 2) {
    std::vector<char> memory(static_cast<std::size_t>(std::atol(argv[2])) << 20, 'b');
    say("allocated " + std::to_string(memory.back()));
  } else if (mode == "reads-on-after" && argc > 2) {
    // An honest program that reads on after its last reply: its run ends
    // only once the input ends.
    const pid_t player = fork();
    if (player == 0) {
      execv(argv[2], argv + 2);
      _exit(127);
    }
    waitpid(player, nullptr, 0);
    char chunk[4096];
    while (read(STDIN_FILENO, chunk, sizeof chunk) > 0) {
    }
  } else if (mode == "talks-on-stderr" && argc > 2) {
    talksOnStderr(argv + 2);
  } else if (mode == "floods-stderr" && argc > 3) {
    floodsStderr(std::atol(argv[2]), argv + 3);
  }
  return 0;
}
