#include "e2e.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testsupport {
namespace {

std::string envOr(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  return value && *value ? value : fallback;
}

long long nowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000LL + ts.tv_nsec / 1000000;
}

void makePipe(int fds[2]) {
  if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
}

[[noreturn]] void execChild(const std::vector<std::string>& argv, const RunOptions& options,
                            int in, int out, int err) {
  dup2(in, 0);
  dup2(out, 1);
  dup2(err, 2);
  if (!options.workDir.empty() && chdir(options.workDir.c_str()) != 0) _exit(126);
  std::vector<char*> args;
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  signal(SIGPIPE, SIG_DFL);
  execvp(args[0], args.data());
  _exit(127);
}

// Feeds the input and gathers both outputs until both are closed or the
// deadline passes.
void pump(int inFd, int outFd, int errFd, const std::string& input, long long deadline,
          RunResult& result) {
  std::size_t written = 0;
  if (input.empty()) { close(inFd); inFd = -1; }
  while (outFd >= 0 || errFd >= 0) {
    long long left = deadline - nowMs();
    if (left <= 0) { result.timedOut = true; break; }
    pollfd fds[3] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}, {inFd, POLLOUT, 0}};
    if (poll(fds, 3, static_cast<int>(left)) < 0 && errno != EINTR) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buffer[65536];
      ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        (i == 0 ? result.out : result.err).append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        close(fds[i].fd);
        (i == 0 ? outFd : errFd) = -1;
      }
    }
    if (inFd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
      ssize_t n = write(inFd, input.data() + written, input.size() - written);
      if (n > 0) written += static_cast<std::size_t>(n);
      if (n < 0 || written == input.size()) { close(inFd); inFd = -1; }
    }
  }
  for (int fd : {inFd, outFd, errFd}) if (fd >= 0) close(fd);
}

}  // namespace

RunResult run(const std::vector<std::string>& argv, const RunOptions& options) {
  signal(SIGPIPE, SIG_IGN);
  int in[2], out[2], err[2];
  makePipe(in);
  makePipe(out);
  makePipe(err);
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) execChild(argv, options, in[0], out[1], err[1]);
  close(in[0]);
  close(out[1]);
  close(err[1]);

  RunResult result;
  long long deadline = nowMs() + options.timeoutMs;
  pump(in[1], out[0], err[0], options.input, deadline, result);
  if (result.timedOut) kill(pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

std::string targetPath(const std::string& program) {
  return envOr("HERDKIT_TARGET_BIN_DIR", HERDKIT_BIN_DIR) + "/" + program +
         envOr("HERDKIT_EXE_SUFFIX", "");
}

std::string helperPath(const std::string& helper) {
  return envOr("HERDKIT_TARGET_HELPER_DIR", HERDKIT_HELPER_DIR) + "/" + helper +
         envOr("HERDKIT_EXE_SUFFIX", "");
}

static std::vector<std::string> launched(const std::string& path) {
  std::string launcher = envOr("HERDKIT_LAUNCHER", "");
  if (launcher.empty()) return {path};
  return {launcher, path};
}

std::vector<std::string> targetCommand(const std::string& program) {
  return launched(targetPath(program));
}

std::vector<std::string> helperCommand(const std::string& helper) {
  return launched(helperPath(helper));
}

std::string lineEnd() {
  return envOr("HERDKIT_TARGET_NEWLINE", "lf") == "crlf" ? "\r\n" : "\n";
}

std::string withLineEnds(const std::string& text) {
  std::string result;
  for (char c : text) {
    if (c == '\n') result += lineEnd();
    else result += c;
  }
  return result;
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "herdkit-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> processesIn(const std::filesystem::path& dir) {
  std::vector<std::string> found;
  auto wanted = std::filesystem::canonical(dir);
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::error_code error;
    auto cwd = std::filesystem::read_symlink(entry.path() / "cwd", error);
    if (!error && cwd == wanted) found.push_back(entry.path().filename().string());
  }
  return found;
}

std::string readFile(const std::filesystem::path& file) {
  std::ifstream stream(file, std::ios::binary);
  std::ostringstream content;
  content << stream.rdbuf();
  return content.str();
}

void writeFile(const std::filesystem::path& file, const std::string& content) {
  std::ofstream stream(file, std::ios::binary | std::ios::trunc);
  stream << content;
}

}  // namespace testsupport
