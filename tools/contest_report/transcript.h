// A run's transcript as relay writes it (logfile.log): "1: LINE" for each
// line of the contestant, "2: LINE" for each reply of the grader, in turns,
// then "1 terminated" or "2 terminated"; entries end in LF, or CR LF on
// Windows. The file is the contestant's doing as much as the grader's, so
// it is read with bounds: a line keeps only its start, and reading stops
// after more entries or bytes than any dialogue of the grader can leave.
#pragma once

#include <cstddef>
#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace contestreport {

inline constexpr std::size_t kKeptLineBytes = 1024;
// A dialogue has at most 101 questions and a claim, each with a reply, and
// a contestant's line holds at most 1 MiB; the bounds leave room above that.
inline constexpr std::size_t kMaxTranscriptEntries = 1000;
inline constexpr std::size_t kMaxTranscriptBytes = 4 << 20;

struct TranscriptEntry {
  enum Kind { kContestantLine, kGraderLine, kContestantEnded, kGraderEnded };
  Kind kind = kContestantLine;
  std::string text;        // the line, cut after kKeptLineBytes; empty for the end entries
  std::size_t length = 0;  // the line's whole length in bytes

  bool isLine() const { return kind == kContestantLine || kind == kGraderLine; }
  bool cut() const { return length > text.size(); }
};

struct Transcript {
  std::vector<TranscriptEntry> entries;
  bool cut = false;  // entries beyond the bounds were not read
  // The first line that breaks the relay's form (no entry of its kinds, a
  // line out of turn, anything after the end entry), counted from 1; 0
  // for none. Reading stops there.
  std::size_t faultLine = 0;
  std::string faultText;  // that line's start
};

Transcript readTranscript(std::istream& in);
// Nothing when the file cannot be opened.
std::optional<Transcript> readTranscriptFile(const std::string& path);

}  // namespace contestreport
