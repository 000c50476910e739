/*
 * Runs a program with pipes on all three standard streams and a deadline, and finds the programs
 * to run in folders, with a suffix and a launcher, that environment variables can set. run starts
 * the child through the platform layer and keeps only the parent's ends of the pipes. pump then
 * feeds the input and drains both outputs until they close or the deadline passes, after which run
 * kills a child that overran and reads its status. The temporary folder, the /proc scan and the
 * file helpers stand alone.
 */
#include "e2e.h"
#include "process.h"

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

// An empty value counts as unset, so HERDKIT_LAUNCHER set to "" means no launcher.
std::string envOr(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  return value && *value ? value : fallback;
}

// A monotonic clock, so a change of the wall clock cannot move the deadline; 2 s and 500,000,000
// ns give 2500.
long long nowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000LL + ts.tv_nsec / 1000000;
}

// A pipe whose ends are both the caller's; `childEnd` goes to the child.
struct Pipe {
  platform::Handle readEnd = platform::kNoHandle;
  platform::Handle writeEnd = platform::kNoHandle;
  Pipe() {
    if (!platform::makePipe(readEnd, writeEnd)) throw std::runtime_error("cannot make a pipe");
  }
};

// Feeds the input and gathers both outputs until both are closed or the
// deadline passes.
void pump(int inFd, int outFd, int errFd, const std::string& input, long long deadline,
          RunResult& result) {
  std::size_t written = 0;
  // With nothing to feed, stdin is closed at once, so a child that reads it sees end of input
  // instead of waiting for the deadline.
  if (input.empty()) { close(inFd); inFd = -1; }
  while (outFd >= 0 || errFd >= 0) {
    long long left = deadline - nowMs();
    if (left <= 0) { result.timedOut = true; break; }
    // poll ignores an entry whose fd is negative, so streams already closed stay in the array
    // unwatched.
    pollfd fds[3] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}, {inFd, POLLOUT, 0}};
    if (poll(fds, 3, static_cast<int>(left)) < 0 && errno != EINTR) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buffer[65536];
      ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        (i == 0 ? result.out : result.err).append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        // End of stream, or a read error other than an interrupted call, closes that output; the
        // loop ends once both are closed.
        close(fds[i].fd);
        (i == 0 ? outFd : errFd) = -1;
      }
    }
    if (inFd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
      ssize_t n = write(inFd, input.data() + written, input.size() - written);
      if (n > 0) written += static_cast<std::size_t>(n);
      // A failed write gives up on the rest of the input; closing after the last byte gives the
      // child its end of input.
      if (n < 0 || written == input.size()) { close(inFd); inFd = -1; }
    }
  }
  for (int fd : {inFd, outFd, errFd}) if (fd >= 0) close(fd);
}

}  // namespace

RunResult run(const std::vector<std::string>& argv, const RunOptions& options) {
  Pipe in, out, err;
  platform::StartRequest request;
  request.arguments = argv;
  request.folder = options.workDir.string();
  request.input = platform::Stream::pipeEnd(in.readEnd);
  request.output = platform::Stream::pipeEnd(out.writeEnd);
  request.error = platform::Stream::pipeEnd(err.writeEnd);
  platform::Process child;
  platform::Failure failure;
  bool started = platform::start(request, child, failure);
  // The child's ends are closed in the parent at once; while the parent held the write ends of out
  // and err, reading them would never reach end of stream.
  for (platform::Handle end : {in.readEnd, out.writeEnd, err.writeEnd}) platform::closeHandle(end);
  if (!started) {
    for (platform::Handle end : {in.writeEnd, out.readEnd, err.readEnd}) platform::closeHandle(end);
    throw std::runtime_error(failure.message);
  }

  RunResult result;
  long long deadline = nowMs() + options.timeoutMs;
  pump(static_cast<int>(in.writeEnd), static_cast<int>(out.readEnd), static_cast<int>(err.readEnd),
       options.input, deadline, result);
  // On timeout the child may still hold its outputs open, so it is killed before the wait, which
  // could otherwise block.
  if (result.timedOut) kill(static_cast<pid_t>(child.process), SIGKILL);
  siginfo_t info{};
  // WNOWAIT reads the status but leaves the child waitable for platform::release; an interrupted
  // wait is retried.
  while (waitid(P_PID, static_cast<id_t>(child.process), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
  }
  // exitCode stays -1 unless the child exited, and signal stays 0 unless it was killed or dumped
  // core.
  if (info.si_code == CLD_EXITED) result.exitCode = info.si_status;
  if (info.si_code == CLD_KILLED || info.si_code == CLD_DUMPED) result.signal = info.si_status;
  platform::release(child);
  return result;
}

std::string targetPath(const std::string& program) {
  // With no overrides this is HERDKIT_BIN_DIR plus "/relay"; with HERDKIT_EXE_SUFFIX set to .exe
  // it ends in "/relay.exe".
  return envOr("HERDKIT_TARGET_BIN_DIR", HERDKIT_BIN_DIR) + "/" + program +
         envOr("HERDKIT_EXE_SUFFIX", "");
}

std::string helperPath(const std::string& helper) {
  return envOr("HERDKIT_TARGET_HELPER_DIR", HERDKIT_HELPER_DIR) + "/" + helper +
         envOr("HERDKIT_EXE_SUFFIX", "");
}

static std::vector<std::string> launched(const std::string& path) {
  std::string launcher = envOr("HERDKIT_LAUNCHER", "");
  // With HERDKIT_LAUNCHER set to wine64 the command is {"wine64", path}.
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
  // Only the exact value "crlf" selects CR LF; any other value gives "\n".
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
  // mkdtemp replaces the X's in place, so pattern becomes the name of the folder it made.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Errors are dropped, so the destructor never throws.
  std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> processesIn(const std::filesystem::path& dir) {
  std::vector<std::string> found;
  // The cwd links of /proc hold resolved paths, so dir is made canonical first; a path through a
  // symlink would otherwise match nothing.
  auto wanted = std::filesystem::canonical(dir);
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::error_code error;
    // Entries that are no process, and processes whose cwd cannot be read, fail here and are
    // skipped.
    auto cwd = std::filesystem::read_symlink(entry.path() / "cwd", error);
    if (!error && cwd == wanted) found.push_back(entry.path().filename().string());
  }
  return found;
}

std::string readFile(const std::filesystem::path& file) {
  // Binary mode keeps CR LF as written; a file that cannot be opened reads as an empty string.
  std::ifstream stream(file, std::ios::binary);
  std::ostringstream content;
  content << stream.rdbuf();
  return content.str();
}

void writeFile(const std::filesystem::path& file, const std::string& content) {
  // Binary mode writes the text unchanged, so line ends are the caller's or those of withLineEnds.
  std::ofstream stream(file, std::ios::binary | std::ios::trunc);
  stream << content;
}

}  // namespace testsupport
