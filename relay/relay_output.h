// What the relay writes for other programs to read: the transcript's
// entries, and the line on standard output for a child's program that
// cannot be run. Written by the relay, read by judge-all. Header only and
// without OS headers, so that a reader needs nothing else of the relay.
#pragma once

#include <string_view>

namespace relay {

// The mark in front of a line of child 1 or 2: "1: " or "2: ".
constexpr const char* lineMark(int child) { return child == 1 ? "1: " : "2: "; }

// The last entry, when a read from or a write to child 1 or 2 failed.
constexpr const char* endEntry(int child) { return child == 1 ? "1 terminated" : "2 terminated"; }

// Standard output when a child's program cannot be run.
inline constexpr char kCannotRunChild[] = "CreateProcess error";

struct TranscriptEntry {
  enum Kind { kLine, kEnd, kOther };
  Kind kind = kOther;
  int child = 0;          // 1 or 2, for a line or the end entry
  std::string_view text;  // the line without its mark, for kLine
};

// Reads one entry of a transcript, given without its line end.
inline TranscriptEntry readTranscriptEntry(std::string_view entry) {
  for (int child : {1, 2}) {
    const std::string_view mark = lineMark(child);
    if (entry.substr(0, mark.size()) == mark) {
      return {TranscriptEntry::kLine, child, entry.substr(mark.size())};
    }
    if (entry == endEntry(child)) return {TranscriptEntry::kEnd, child, {}};
  }
  return {};
}

}  // namespace relay
