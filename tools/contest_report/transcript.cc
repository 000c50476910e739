#include "transcript.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>

#include "relay_output.h"

namespace contestreport {
namespace {

// One line of the file, its start kept, so that a line of any length
// costs no more memory than its kept start.
struct RawLine {
  std::string start;
  std::size_t length = 0;
  bool ended = false;  // a line feed closed it
  char last = 0;       // its last byte
};

// Splits a stream into lines, a buffer at a time, reading at most
// `budget` bytes of it in all.
class LineReader {
 public:
  LineReader(std::istream& in, std::size_t budget) : in_(in), budget_(budget) {}

  bool next(std::size_t limit, RawLine& line) {
    line = RawLine{};
    for (;;) {
      if (pos_ == size_ && !refill()) return line.length > 0;
      const char* begin = buffer_ + pos_;
      const auto* feed = static_cast<const char*>(std::memchr(begin, '\n', size_ - pos_));
      const std::size_t piece = feed ? static_cast<std::size_t>(feed - begin) : size_ - pos_;
      if (line.start.size() < limit) line.start.append(begin, std::min(piece, limit - line.start.size()));
      if (piece > 0) line.last = begin[piece - 1];
      line.length += piece;
      pos_ += piece;
      if (feed) {
        ++pos_;
        line.ended = true;
        return true;
      }
    }
  }

  // Bytes are left beyond the budget.
  bool exhausted() {
    return pos_ == size_ && budget_ == 0 && in_.peek() != std::char_traits<char>::eof();
  }

 private:
  bool refill() {
    if (budget_ == 0) return false;
    in_.read(buffer_, static_cast<std::streamsize>(std::min(sizeof buffer_, budget_)));
    size_ = static_cast<std::size_t>(in_.gcount());
    budget_ -= size_;
    pos_ = 0;
    return size_ > 0;
  }

  std::istream& in_;
  std::size_t budget_;
  char buffer_[64 * 1024];
  std::size_t pos_ = 0, size_ = 0;
};

// The entry that `line` holds, or nothing when it is no entry of the
// relay's kinds.
std::optional<TranscriptEntry> parseEntry(const RawLine& line) {
  TranscriptEntry entry;
  std::string_view start = line.start;
  std::size_t length = line.length;
  // On Windows the relay ends entries in CR LF; it drops every carriage
  // return of a line itself, so one at the end belongs to the line end.
  if (line.ended && line.last == '\r') {
    if (start.size() == length) start.remove_suffix(1);
    --length;
  }
  const relay::TranscriptEntry read = relay::readTranscriptEntry(start);
  if (read.kind == relay::TranscriptEntry::kEnd && length == start.size()) {
    entry.kind = read.child == 1 ? TranscriptEntry::kContestantEnded : TranscriptEntry::kGraderEnded;
    return entry;
  }
  if (read.kind != relay::TranscriptEntry::kLine) return std::nullopt;
  entry.kind = read.child == 1 ? TranscriptEntry::kContestantLine : TranscriptEntry::kGraderLine;
  entry.text = std::string(read.text);
  entry.length = length - std::strlen(relay::lineMark(read.child));
  return entry;
}

// Line entries alternate, the contestant's first, and an end entry is the
// last of all.
bool inTurn(const std::vector<TranscriptEntry>& before, const TranscriptEntry& entry) {
  if (!before.empty() && !before.back().isLine()) return false;
  if (!entry.isLine()) return true;
  const bool contestantsTurn = before.empty() || before.back().kind == TranscriptEntry::kGraderLine;
  return (entry.kind == TranscriptEntry::kContestantLine) == contestantsTurn;
}

}  // namespace

Transcript readTranscript(std::istream& in) {
  Transcript transcript;
  auto reader = std::make_unique<LineReader>(in, kMaxTranscriptBytes);
  RawLine line;
  // Three bytes of prefix and a carriage return beside the kept line.
  while (reader->next(kKeptLineBytes + 4, line)) {
    if (transcript.entries.size() == kMaxTranscriptEntries || (!line.ended && reader->exhausted())) {
      transcript.cut = true;
      break;
    }
    std::optional<TranscriptEntry> entry = parseEntry(line);
    if (!entry || !inTurn(transcript.entries, *entry)) {
      transcript.faultLine = transcript.entries.size() + 1;
      transcript.faultText = line.start.substr(0, 80);
      break;
    }
    if (entry->text.size() > kKeptLineBytes) entry->text.resize(kKeptLineBytes);
    transcript.entries.push_back(std::move(*entry));
  }
  // The budget may run out right behind a line feed.
  if (transcript.faultLine == 0 && reader->exhausted()) transcript.cut = true;
  return transcript;
}

std::optional<Transcript> readTranscriptFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return readTranscript(in);
}

}  // namespace contestreport
