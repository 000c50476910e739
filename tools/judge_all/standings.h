// What judge-all prints and writes for a contest: the standings (rank,
// name, total, a score cell per herd) on the terminal, as CSV and as JSON;
// and the one submission's table of the one-submission form.
#pragma once

#include <ostream>
#include <vector>

#include "contest.h"
#include "report.h"

namespace judgeall {

// Each submission's rank: by total, the best first; equal totals share a
// rank ("1, 2, 2, 4").
std::vector<int> ranksOf(const ContestResults& results);

// The one-submission form's table of the first submission: a row per herd
// judged, herds that cannot be judged among them.
Summary summaryOf(const ContestResults& results);

// The standings table, a line per herd (its path, size and optimum, or why
// it cannot be judged), the judge errors with their detail, and what an
// interrupt left unjudged.
void printStandings(const ContestResults& results, std::ostream& out);

// CSV: a row per submission, rank, name, total and a cell per herd headed
// by its path. JSON: the herds, and per submission its rank, total and
// runs with their outcomes, under the keys of the HTML report's
// report.json.
void writeStandingsCsv(const ContestResults& results, std::ostream& out);
void writeStandingsJson(const ContestResults& results, std::ostream& out);

}  // namespace judgeall
