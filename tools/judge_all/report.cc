/*
 * Turns a Summary of judged herds into an aligned text table, a CSV report and a JSON report.
 * Every text passes through shownText first, and then through csvField or jsonString for quoting.
 * Numbers go through helpers that turn a negative value into "-", an empty CSV field or JSON null.
 * printTable builds every row as strings before printing, so each column's width is known in
 * advance.
 */
#include "report.h"

#include <algorithm>
#include <cstdio>

#include "shown_text.h"

namespace judgeall {
namespace {

// A negative value, meaning none, prints as "-".
std::string numberOrBlank(int value) { return value < 0 ? "-" : std::to_string(value); }

// A time-limit verdict shows "Time limit" whatever time was measured.
std::string timeText(const HerdOutcome& herd) {
  if (herd.verdict == Verdict::TimeLimit) return "Time limit";
  return herd.timeMs < 0 ? "-" : std::to_string(herd.timeMs) + " ms";
}

std::string memoryText(const HerdOutcome& herd) { return herd.peakKib < 0 ? "-" : megabytesText(herd.peakKib); }

}  // namespace

// Quotes only text holding a comma, quote, newline or carriage return, doubling each quote inside:
// a, "b".in becomes "a, ""b"".in".
std::string csvField(const std::string& raw) {
  const std::string text = shownText(raw);
  if (text.find_first_of(",\"\n\r") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

// A negative value becomes an empty field.
std::string csvNumber(long long value) { return value < 0 ? "" : std::to_string(value); }

std::string jsonString(const std::string& raw) {
  const std::string text = shownText(raw);
  std::string quoted = "\"";
  // unsigned char keeps bytes from 0x80 up positive, so they never fall into the below-0x20
  // branch.
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += static_cast<char>(c);
    } else if (c < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      quoted += escape;
    } else {
      quoted += static_cast<char>(c);
    }
  }
  return quoted + "\"";
}

// A negative value, meaning none, becomes null.
std::string jsonNumber(long long value) { return value < 0 ? "null" : std::to_string(value); }

std::string jsonStrings(const std::vector<std::string>& texts) {
  std::string list = "[";
  for (std::size_t i = 0; i < texts.size(); ++i) list += (i ? ", " : "") + jsonString(texts[i]);
  return list + "]";
}

std::string stderrText(const std::vector<std::string>& lines) {
  std::string text;
  // Lines are joined with " | ", and an empty list gives an empty string.
  for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? " | " : "") + lines[i];
  return text;
}

int Summary::totalScore() const {
  int total = 0;
  for (const auto& herd : herds) total += herd.score;
  return total;
}

int Summary::judgeErrors() const {
  return static_cast<int>(std::count_if(herds.begin(), herds.end(), [](const HerdOutcome& herd) {
    return herd.verdict == Verdict::JudgeError;
  }));
}

void printTable(const Summary& summary, std::ostream& out) {
  const std::vector<std::string> header = {"herd",    "cows",  "attributes", "questions", "optimum",
                                           "verdict", "score", "time",       "memory"};
  std::vector<std::vector<std::string>> rows;
  for (const auto& herd : summary.herds) {
    rows.push_back({shownText(herd.herd), numberOrBlank(herd.cows), numberOrBlank(herd.attributes),
                    numberOrBlank(herd.questions), numberOrBlank(herd.optimum), verdictName(herd.verdict),
                    std::to_string(herd.score), timeText(herd), memoryText(herd)});
  }
  // Each column's width is the longest of its header and every cell, so the padding below never
  // goes negative.
  std::vector<std::size_t> widths(header.size());
  for (std::size_t c = 0; c < header.size(); ++c) {
    widths[c] = header[c].size();
    for (const auto& row : rows) widths[c] = std::max(widths[c], row[c].size());
  }
  auto printRow = [&](const std::vector<std::string>& row) {
    std::string line;
    for (std::size_t c = 0; c < row.size(); ++c) {
      // The herd and verdict columns are text; the others are numbers.
      const bool left = c == 0 || c == 5;
      const std::string pad(widths[c] - row[c].size(), ' ');
      line += (c ? "  " : "") + (left ? row[c] + pad : pad + row[c]);
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out << line << '\n';
  };
  printRow(header);
  for (const auto& row : rows) printRow(row);
  out << "Total score: " << summary.totalScore() << " of " << summary.maxScore() << '\n';
  // The total counts judged and unjudged herds: 7 judged and 3 left give "3 of 10".
  if (summary.notJudged > 0) {
    out << "Interrupted: " << summary.notJudged << " of " << summary.herds.size() + summary.notJudged
        << " herds were not judged\n";
  }
  for (const auto& herd : summary.herds) {
    // Detail lines appear only for herds below full score that have a detail.
    if (herd.score == herdkit::kFullScore || herd.detail.empty()) continue;
    out << "  " << shownText(herd.herd) << ": " << verdictName(herd.verdict) << ": " << shownText(herd.detail) << '\n';
    if (!herd.stderrLines.empty()) out << "    its standard error began: " << stderrText(herd.stderrLines) << '\n';
  }
}

void writeCsv(const Summary& summary, std::ostream& out) {
  // The header's column order must match the field order written for each row below.
  out << "herd,cows,attributes,questions,optimum,verdict,score,time_ms,memory_kib,detail,folder,stderr\n";
  for (const auto& herd : summary.herds) {
    out << csvField(herd.herd) << ',' << csvNumber(herd.cows) << ',' << csvNumber(herd.attributes) << ','
        << csvNumber(herd.questions) << ',' << csvNumber(herd.optimum) << ',' << verdictName(herd.verdict) << ','
        << herd.score << ',' << csvNumber(herd.timeMs) << ',' << csvNumber(herd.peakKib) << ','
        << csvField(herd.detail) << ','
        << csvField(herd.workDir.filename().string()) << ',' << csvField(stderrText(herd.stderrLines)) << '\n';
  }
}

void writeJson(const Summary& summary, std::ostream& out) {
  out << "{\n  \"contestant\": " << jsonString(summary.contestant)
      << ",\n  \"time_limit_ms\": " << summary.timeLimitMs
      << ",\n  \"total_score\": " << summary.totalScore()
      << ",\n  \"max_score\": " << summary.maxScore()
      << ",\n  \"herds_not_judged\": " << summary.notJudged << ",\n  \"herds\": [";
  for (std::size_t i = 0; i < summary.herds.size(); ++i) {
    const HerdOutcome& herd = summary.herds[i];
    // The first herd follows "[" on a new line, and every later herd is preceded by a comma.
    out << (i ? ",\n" : "\n") << "    {\"herd\": " << jsonString(herd.herd)
        << ", \"cows\": " << jsonNumber(herd.cows) << ", \"attributes\": " << jsonNumber(herd.attributes)
        << ", \"questions\": " << jsonNumber(herd.questions) << ", \"optimum\": " << jsonNumber(herd.optimum)
        << ", \"verdict\": " << jsonString(verdictName(herd.verdict)) << ", \"score\": " << herd.score
        << ", \"time_ms\": " << jsonNumber(herd.timeMs) << ", \"memory_kib\": " << jsonNumber(herd.peakKib)
        << ", \"detail\": " << jsonString(herd.detail) << ", \"stderr\": " << jsonStrings(herd.stderrLines)
        << ", \"folder\": " << jsonString(herd.workDir.filename().string()) << "}";
  }
  out << "\n  ]\n}\n";
}

}  // namespace judgeall
