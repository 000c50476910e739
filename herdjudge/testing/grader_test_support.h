// Test helpers: run the whole grader in memory on a herd text and an input.
#pragma once

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "grader.h"
#include "stream_interfaces.h"

namespace herdjudge::testing {

// How many random herds a randomized check runs: `variable` from the
// environment if set, else `normal`, or `sanitized` in the sanitizer build,
// which runs many times slower.
inline int herdCount(const char* variable, int normal, int sanitized) {
  if (const char* n = std::getenv(variable)) return std::atoi(n);
#if defined(__SANITIZE_ADDRESS__)
  (void)normal;
  return sanitized;
#else
  (void)sanitized;
  return normal;
#endif
}

struct Outcome {
  std::string out;
  std::string result;
  std::string err;
  int status = -1;
};

// Herd files by name; a name not in the map cannot be opened.
using HerdFiles = std::map<std::string, std::string>;

inline Outcome runWithFiles(const HerdFiles& files, const std::string& input,
                            const std::vector<std::string>& args, GraderState* state = nullptr) {
  StringSource in(input);
  StringSink out, result, err;
  GraderIo io{in, out, result, err, [&files](const std::string& name) {
                std::unique_ptr<ByteSource> source;
                auto it = files.find(name);
                if (it != files.end()) source = std::make_unique<StringSource>(it->second);
                return source;
              }};
  Outcome o;
  o.status = state ? runGrader(args, io, *state) : runGrader(args, io);
  o.out = out.text();
  o.result = result.text();
  o.err = err.text();
  return o;
}

// Runs on `herd` as "guess.in" with the given arguments.
inline Outcome runGraderOn(const std::string& herd, const std::string& input,
                           const std::vector<std::string>& args = {},
                           GraderState* state = nullptr) {
  return runWithFiles({{"guess.in", herd}}, input, args, state);
}

inline const char* const kFourCows = "4 2\nX X\nX Y\nY X\nY Y\n";
inline const char* const kSixCows = "6 2\nX X\nX Y\nY X\nY Y\nZ X\nZ Y\n";

}  // namespace herdjudge::testing
