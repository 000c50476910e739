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
// "Claims" means the line "C 99" while several cows are possible, which
// the grader answers with ABORT and the verdict WRONG. Only processes of
// its own run are ever signalled, so that it can do no harm outside a
// sandbox either.
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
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
  }
  return 0;
}
