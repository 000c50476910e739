// Checks that a run of the grader ended in one of its documented ways: a
// verdict of a known form with its exit status and last reply, or a stop on
// the judge's side with one diagnostic line and nothing else. A fuzz target
// that finds anything else aborts, so that the fuzzer keeps the input.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "exit_status.h"
#include "result_text.h"
#include "testing/grader_test_support.h"
#include "verdict.h"

namespace fuzzcheck {

using herdjudge::testing::Outcome;

inline void require(bool holds, const char* what, const Outcome& o) {
  if (holds) return;
  std::fprintf(stderr, "undocumented end of a run: %s\nstatus %d\nout [%s]\nresult [%s]\nerr [%s]\n",
               what, o.status, o.out.c_str(), o.result.c_str(), o.err.c_str());
  std::abort();
}

inline bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}
inline bool endsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Replies without the trace: one "0" or "1" line per accepted question, at
// most 100 of them, then the last reply if there is one.
inline bool isReplySequence(std::string_view out, std::string_view lastReply) {
  if (!endsWith(out, lastReply)) return false;
  out.remove_suffix(lastReply.size());
  if (out.size() % 2 != 0 || out.size() / 2 > herdjudge::kQuestionLimit) return false;
  for (std::size_t i = 0; i < out.size(); i += 2) {
    if ((out[i] != '0' && out[i] != '1') || out[i + 1] != '\n') return false;
  }
  return true;
}

// A run on a herd that the grader can judge.
inline void checkJudgedRun(const Outcome& o, bool verbose) {
  require(o.err.empty(), "a judged run wrote to standard error", o);
  const auto reading = herdkit::readResultText(o.result);
  require(reading.has_value(), "result.txt of an unknown form", o);
  const bool formatFault = reading->kind == herdkit::ResultKind::kFormatFault;
  require(o.status == (formatFault ? herdjudge::kExitFormatFault : herdjudge::kExitJudged),
          "an exit status that does not go with the verdict", o);
  const std::string last =
      formatFault ? "" : std::string(herdkit::finalReply(reading->kind)) + "\n";
  require(verbose ? endsWith(o.out, last) : isReplySequence(o.out, last),
          "replies do not match the verdict", o);
}

// A stop on the judge's side: one diagnostic line and nothing else.
inline void checkJudgeFailure(const Outcome& o) {
  require(o.status == herdkit::kExitJudgeFailure, "a stop without status 2", o);
  require(o.out.empty() && o.result.empty(), "a stop left output or a verdict", o);
  require(startsWith(o.err, "herdjudge: ") && endsWith(o.err, "\n") &&
              o.err.find('\n') == o.err.size() - 1,
          "a stop without exactly one diagnostic line", o);
}

}  // namespace fuzzcheck
