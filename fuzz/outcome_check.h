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

// Eats a decimal number of one or more digits from the front of `text`.
inline bool eatNumber(std::string_view& text) {
  std::size_t n = 0;
  while (n < text.size() && text[n] >= '0' && text[n] <= '9') ++n;
  text.remove_prefix(n);
  return n > 0;
}
inline bool eat(std::string_view& text, std::string_view prefix) {
  if (!startsWith(text, prefix)) return false;
  text.remove_prefix(prefix.size());
  return true;
}

// The result text of a judged end (exit status 0), and whether it grants
// the claim (DONE) or not (ABORT).
inline bool isJudgedResult(std::string_view r, bool& granted) {
  granted = false;
  for (const char* score : {"10\n", "8\n", "5\n", "4\n", "3\n"}) {
    if (r == std::string(score) + "OK") return granted = true;
  }
  if (r == "10\nOKStudent is better than us.\n") return granted = true;
  if (r == "WRONG\nYour program asked more than 100 questions.\n") return true;
  std::string_view rest = r;
  if (eat(rest, "WRONG\nThe following cows are still consistent with the answers given:\n    ")) {
    int cows = 0;
    while (eat(rest, " ")) {
      if (!eatNumber(rest)) return false;
      ++cows;
    }
    return cows >= 2 && rest == "\n";
  }
  rest = r;
  if (!eat(rest, "WRONG\nYour program claims the solution is cow ") || !eatNumber(rest) ||
      !eat(rest, ",\nbut cow ") || !eatNumber(rest))
    return false;
  if (rest == " is not in the herd.\n") return true;
  // " was eliminated by query #J (LINE) with response A.\n"
  if (!eat(rest, " was eliminated by query #") || !eatNumber(rest) || !eat(rest, " (")) return false;
  return endsWith(rest, ") with response 0.\n") || endsWith(rest, ") with response 1.\n");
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
  if (o.status == herdjudge::kExitJudged) {
    bool granted = false;
    require(isJudgedResult(o.result, granted), "result.txt of an unknown form", o);
    const char* last = granted ? "DONE\n" : "ABORT\n";
    require(verbose ? endsWith(o.out, last) : isReplySequence(o.out, last),
            "replies do not match the verdict", o);
    return;
  }
  require(o.status == herdjudge::kExitFormatFault, "unknown exit status", o);
  require(startsWith(o.result, "Wrong: unexpected input format: "),
          "a format fault without its verdict", o);
  require(verbose || isReplySequence(o.out, ""), "a format fault sent a last reply", o);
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
