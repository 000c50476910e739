/*
 * start forks a child that takes the given descriptors as its standard streams and then execs the
 * program, await polls that child against a monotonic deadline and describes how it ended, and
 * splitAtDashes divides a command line at its first "--". A caller starts a child and then awaits
 * it with a deadline built from nowMs.
 */
#include "pair_runner.h"

#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

namespace pairrunner {

long long nowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000LL + ts.tv_nsec / 1000000;
}

int start(const std::vector<std::string>& argv, int in, int out, int err) {
  pid_t pid = fork();
  // The parent returns at once with the child's pid, or with -1 when fork failed.
  if (pid != 0) return pid;
  if (in >= 0) dup2(in, 0);
  if (out >= 0) dup2(out, 1);
  if (err >= 0) dup2(err, 2);
  // Closes the inherited descriptors above 2, up to 1023, so the child keeps no pipe ends of the
  // parent.
  for (int fd = 3; fd < 1024; ++fd) close(fd);
  signal(SIGPIPE, SIG_DFL);
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  execv(args[0], args.data());
  _exit(127);
}

std::string await(int pid, long long deadlineMs) {
  int status = 0;
  for (;;) {
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    // EINTR only retries the poll.
    if (done < 0 && errno != EINTR) return "lost";
    if (nowMs() >= deadlineMs) {
      // The blocking waitpid after the kill reaps the child.
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return "killed at the limit";
    }
    usleep(2000);
  }
  if (WIFEXITED(status)) return "exit " + std::to_string(WEXITSTATUS(status));
  return "signal " + std::to_string(WTERMSIG(status));
}

bool splitAtDashes(const std::vector<std::string>& args, std::vector<std::string>& first,
                   std::vector<std::string>& second) {
  bool seen = false;
  for (const std::string& arg : args) {
    if (!seen && arg == "--") {
      seen = true;
    } else {
      (seen ? second : first).push_back(arg);
    }
  }
  // Only the first "--" splits, so later ones go into the second part. Both parts must be
  // non-empty.
  return seen && !first.empty() && !second.empty();
}

}  // namespace pairrunner
