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
  std::vector<HerdOutcome> herds;
  int totalScore() const;
  int maxScore() const { return herdkit::kFullScore * static_cast<int>(herds.size()); }
  int judgeErrors() const;
};

// Aligned columns herd, cows, attributes, questions, verdict, score, time,
// memory, the total score, and a line of detail for every herd not fully
// scored.
void printTable(const Summary& summary, std::ostream& out);

void writeCsv(const Summary& summary, std::ostream& out);
void writeJson(const Summary& summary, std::ostream& out);

}  // namespace judgeall
