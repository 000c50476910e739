// The table that judge-all prints and the reports that it writes.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "judging.h"
#include "result_text.h"

namespace judgeall {

struct Summary {
  std::string contestant;
  int timeLimitMs = 0;
  std::vector<HerdOutcome> herds;  // the herds judged, in their order
  int unjudgeableHerds = 0;        // of those, herds that cannot be judged
  int notJudged = 0;               // herds that an interrupt left unjudged
  int totalScore() const;
  // 10 points per herd that can be judged, judged or not.
  int maxScore() const {
    return herdkit::kFullScore * (static_cast<int>(herds.size()) - unjudgeableHerds + notJudged);
  }
  int judgeErrors() const;
};

// Aligned columns herd, cows, attributes, questions, optimum, verdict,
// score, time, memory, the total score, the herds that an interrupt left
// unjudged, and a line of detail for every herd not fully scored.
void printTable(const Summary& summary, std::ostream& out);

void writeCsv(const Summary& summary, std::ostream& out);
void writeJson(const Summary& summary, std::ostream& out);

// A field of a CSV report and a string or number of a JSON one, for every
// report: text is shown text (shown_text.h), so that each report is valid
// UTF-8 throughout; a number below 0 stands for none.
std::string csvField(const std::string& raw);
std::string csvNumber(long long value);
std::string jsonString(const std::string& raw);
std::string jsonNumber(long long value);
std::string jsonStrings(const std::vector<std::string>& texts);

// The first lines of a contestant's standard error (HerdOutcome's
// stderrLines) on one line, joined by " | ".
std::string stderrText(const std::vector<std::string>& lines);

}  // namespace judgeall
