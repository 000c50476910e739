// A run's record in its kept folder (judged.txt): what the run was (the
// submission, its command line, the herd and the limits) and its outcome.
// It is written beside and renamed into place, so that a run counts as
// done only once its outcome was recorded whole; --resume takes the runs
// whose record is whole and judges the others again.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "judging.h"

namespace judgeall {

inline constexpr const char* kRunRecordFile = "judged.txt";

// What makes two runs the same run.
struct RunIdentity {
  std::string submission, command, herd;
  int timeLimitMs = 0, memoryLimitMb = 0;
  bool sandboxed = true;
  bool herdOnStdin = false;
};

// The record's text; every text in it is shown text, one line each.
std::string runRecordText(const RunIdentity& run, const HerdOutcome& outcome);

// The outcome recorded in `text` for exactly `run` (its herd's size,
// optimum and folder are not part of the record); nothing for a record
// that is cut short, malformed, or of another run.
std::optional<HerdOutcome> readRunRecord(const std::string& text, const RunIdentity& run);

// Writes the record into `runDir` whole or not at all; false when it
// cannot be written.
bool writeRunRecord(const std::filesystem::path& runDir, const RunIdentity& run, const HerdOutcome& outcome);

// The outcome recorded whole in `runDir` for `run`, if there is one.
std::optional<HerdOutcome> recordedOutcome(const std::filesystem::path& runDir, const RunIdentity& run);

}  // namespace judgeall
