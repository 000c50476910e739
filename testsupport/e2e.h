// Support for end-to-end scenarios: find the kit's programs and the helper
// programs, run one with given input in a given directory, and read and
// write the files that it leaves.
//
// The same scenarios can drive a foreign build of the programs (the Windows
// .exe files under wine64) when these environment variables are set:
//   HERDKIT_TARGET_BIN_DIR     folder of herdjudge, relay, runtimer
//   HERDKIT_TARGET_HELPER_DIR  folder of the helper programs
//   HERDKIT_EXE_SUFFIX         appended to program names (".exe")
//   HERDKIT_LAUNCHER           program that runs them ("wine64"), or empty
//   HERDKIT_TARGET_NEWLINE     "crlf" where text files end lines in CR LF
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

struct RunOptions {
  std::filesystem::path workDir;  // empty: the test's own directory
  std::string input;              // written to standard input, which is then closed
  int timeoutMs = 30000;          // the child is killed after this long
};

struct RunResult {
  int exitCode = -1;     // exit status, or -1 when the child died of a signal
  int signal = 0;        // the signal that ended it, or 0
  bool timedOut = false;
  std::string out;       // standard output
  std::string err;       // standard error
};

// Runs argv[0] (looked up along PATH when it has no slash) with the given
// options and waits for it.
RunResult run(const std::vector<std::string>& argv, const RunOptions& options = {});

// The command that runs one of the kit's programs ("herdjudge", "relay",
// "runtimer") or a helper program: the launcher (if any) and the path.
std::vector<std::string> targetCommand(const std::string& program);
std::vector<std::string> helperCommand(const std::string& helper);

// Paths alone, for building command lines that a program under test runs.
std::string targetPath(const std::string& program);
std::string helperPath(const std::string& helper);

// The line end that the target's text streams write: "\n" or "\r\n".
std::string lineEnd();

// Replaces each "\n" of `text` with lineEnd().
std::string withLineEnds(const std::string& text);

// A fresh directory that is removed with everything in it at the end of
// its scope.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// The processes (by pid) whose current directory is `dir`: what a run
// started there has left behind. Linux only (it reads /proc).
std::vector<std::string> processesIn(const std::filesystem::path& dir);

std::string readFile(const std::filesystem::path& file);
void writeFile(const std::filesystem::path& file, const std::string& content);

}  // namespace testsupport
