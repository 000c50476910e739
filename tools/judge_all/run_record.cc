/*
 * Writes and reads a run's record: a format line, one "key value" line per field, then "end".
 * Writing goes through a ".part" file renamed into place. Reading caps the file's size, splits the
 * lines into a map, and returns an outcome only when every identity field equals the given
 * RunIdentity's and the required outcome fields parse. Stderr lines are not stored but are read
 * again from the run folder.
 */
#include "run_record.h"

#include <charconv>
#include <fstream>
#include <map>
#include <sstream>

#include "shown_text.h"

namespace fs = std::filesystem;

namespace judgeall {
namespace {

// A record whose first line differs from this one is never accepted.
constexpr const char* kFirstLine = "judge-all run record 1";
constexpr const char* kLastLine = "end";
// A record is a few lines; anything longer is no record of judge-all's.
constexpr std::size_t kMaxRecordBytes = 64 * 1024;

// An unknown name gives nothing, which makes readRunRecord reject the record.
std::optional<Verdict> verdictNamed(const std::string& name) {
  // JudgeError is the last verdict.
  for (int v = 0; v <= static_cast<int>(Verdict::JudgeError); ++v) {
    if (name == verdictName(static_cast<Verdict>(v))) return static_cast<Verdict>(v);
  }
  return std::nullopt;
}

// The whole text must be the number: "12" parses, but "12x", " 12", "" or an out-of-range value
// give nothing.
template <typename Number = int>
std::optional<Number> numberIn(const std::string& text) {
  Number value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
  return value;
}

// A std::map, so the identity lines are written in key order, and reading compares the same
// shownText forms that writing stored.
std::map<std::string, std::string> identityFields(const RunIdentity& run) {
  return {{"submission", shownText(run.submission)},
          {"command", shownText(run.command)},
          {"herd", shownText(run.herd)},
          {"time-limit-ms", std::to_string(run.timeLimitMs)},
          {"memory-limit-mb", std::to_string(run.memoryLimitMb)},
          {"sandbox", run.sandboxed ? "yes" : "no"},
          {"herd-on-stdin", run.herdOnStdin ? "yes" : "no"}};
}

}  // namespace

std::string runRecordText(const RunIdentity& run, const HerdOutcome& outcome) {
  std::string text = std::string(kFirstLine) + "\n";
  for (const auto& [key, value] : identityFields(run)) text += key + " " + value + "\n";
  text += "verdict " + std::string(verdictName(outcome.verdict)) + "\n";
  text += "score " + std::to_string(outcome.score) + "\n";
  text += "questions " + std::to_string(outcome.questions) + "\n";
  text += "time-ms " + std::to_string(outcome.timeMs) + "\n";
  text += "peak-kib " + std::to_string(outcome.peakKib) + "\n";
  text += "detail " + shownText(outcome.detail) + "\n";
  return text + kLastLine + "\n";
}

std::optional<HerdOutcome> readRunRecord(const std::string& text, const RunIdentity& run) {
  std::istringstream in(text);
  std::string line;
  if (!std::getline(in, line) || line != kFirstLine) return std::nullopt;
  std::map<std::string, std::string> fields;
  bool ended = false;
  while (std::getline(in, line)) {
    if (line == kLastLine) {
      ended = true;
      break;
    }
    // Only the first blank splits a line, so a value may contain blanks. A repeated key keeps its
    // last value.
    const std::size_t blank = line.find(' ');
    if (blank == std::string::npos) return std::nullopt;
    fields[line.substr(0, blank)] = line.substr(blank + 1);
  }
  // Without the "end" line the record was cut short.
  if (!ended) return std::nullopt;
  for (const auto& [key, value] : identityFields(run)) {
    if (fields[key] != value) return std::nullopt;
  }
  const auto verdict = verdictNamed(fields["verdict"]);
  const auto score = numberIn(fields["score"]), questions = numberIn(fields["questions"]),
             timeMs = numberIn(fields["time-ms"]);
  // The detail may be empty, but its line must be present.
  if (!verdict || !score || !questions || !timeMs || !fields.count("detail")) return std::nullopt;
  HerdOutcome outcome;
  // The herd name comes from the run; the herd's size, optimum and folder stay unset.
  outcome.herd = run.herd;
  outcome.verdict = *verdict;
  outcome.score = *score;
  outcome.questions = *questions;
  outcome.timeMs = *timeMs;
  outcome.detail = fields["detail"];
  // Records written before the peak was recorded have none.
  if (const auto peak = numberIn<long long>(fields["peak-kib"])) outcome.peakKib = *peak;
  return outcome;
}

bool writeRunRecord(const fs::path& runDir, const RunIdentity& run, const HerdOutcome& outcome) {
  const fs::path part = runDir / (std::string(kRunRecordFile) + ".part");
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out << runRecordText(run, outcome);
    out.close();
    if (!out) return false;
  }
  std::error_code error;
  // The rename replaces any earlier record, so a reader sees either the old whole record or the
  // new one.
  fs::rename(part, runDir / kRunRecordFile, error);
  return !error;
}

std::optional<HerdOutcome> recordedOutcome(const fs::path& runDir, const RunIdentity& run) {
  std::ifstream in(runDir / kRunRecordFile, std::ios::binary);
  if (!in) return std::nullopt;
  // Reading one byte past the limit shows a longer file by its size.
  std::string text(kMaxRecordBytes + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (text.size() > kMaxRecordBytes) return std::nullopt;
  std::optional<HerdOutcome> outcome = readRunRecord(text, run);
  // Standard error lines are taken from the run folder's files, not from the record.
  if (outcome) outcome->stderrLines = stderrStartLines(readStderrStart(runDir));
  return outcome;
}

}  // namespace judgeall
