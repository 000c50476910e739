/*
 * Renders ContestResults as an aligned terminal table, as CSV and as JSON. All three rank with
 * ranksOf, and the table and CSV fill each submission-by-herd cell through cellText, so they agree
 * on missing, refused and judge-error runs. The terminal output passes contestant and herd text
 * through shownText; CSV and JSON use csvField and jsonString. summaryOf pulls out the first
 * submission's runs for the one-submission form. Every loop indexes submission.runs by herd index,
 * so each submission needs one run slot per herd.
 */
#include "standings.h"

#include <algorithm>
#include <numeric>

#include "shown_text.h"

namespace fs = std::filesystem;

namespace judgeall {
namespace {

// What a score cell holds: the score, "err" for a judge error, "ref" for a
// submission refused at the start check, "-" for a run not judged or a herd
// that cannot be judged.
std::string cellText(const ContestResults& results, const SubmissionRuns& submission, std::size_t h) {
  const auto& run = submission.runs[h];
  // A herd that failed its check shows "-" even when a run exists. In the test, every submission
  // has a judge-error run on the bad herd, yet its cell is "-".
  if (!run || !results.herds[h].check.ok) return "-";
  if (run->verdict == Verdict::Refused) return "ref";
  return run->verdict == Verdict::JudgeError ? "err" : std::to_string(run->score);
}

std::string herdLine(const ContestHerd& herd) {
  const herdcheck::HerdCheck& check = herd.check;
  // The check's error is appended as is; printStandings passes the whole line through shownText.
  if (!check.ok) return "cannot be judged (left out of the maximum): " + check.error;
  return std::to_string(check.cows()) + " cows, " + std::to_string(check.attributes()) +
         (check.attributes() == 1 ? " attribute" : " attributes") + ", optimum " + std::to_string(check.optimum);
}

// The folder of a kept run, relative to the --keep folder.
std::string runFolderName(const HerdOutcome& run) {
  if (run.workDir.empty()) return "";
  // Keeps the last two path components, e.g. "/keep/alice/herd-3" gives "alice/herd-3".
  // generic_string uses forward slashes on every system.
  return (run.workDir.parent_path().filename() / run.workDir.filename()).generic_string();
}

// Pads each column to its widest cell, with two spaces between columns. The column count comes
// from rows.front(), so rows must be non-empty and no row may be longer than the header. Trailing
// spaces are trimmed.
void printAligned(const std::vector<std::vector<std::string>>& rows, const std::vector<bool>& leftAligned,
                  std::ostream& out) {
  std::vector<std::size_t> widths(rows.front().size());
  for (const auto& row : rows) {
    for (std::size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], row[c].size());
  }
  for (const auto& row : rows) {
    std::string line;
    for (std::size_t c = 0; c < row.size(); ++c) {
      const std::string pad(widths[c] - row[c].size(), ' ');
      line += (c ? "  " : "") + (leftAligned[c] ? row[c] + pad : pad + row[c]);
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out << line << '\n';
  }
}

}  // namespace

// A stable sort by total, best first, keeps the given order among ties. Each submission then takes
// its 1-based position, or the previous rank when its total ties. Totals 18, 10, 0, 0 give 1, 2,
// 3, 3; totals 18, 18, 10 give 1, 1, 3.
std::vector<int> ranksOf(const ContestResults& results) {
  const auto& submissions = results.submissions;
  std::vector<std::size_t> order(submissions.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return submissions[a].total() > submissions[b].total(); });
  std::vector<int> ranks(submissions.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    const bool tie = i > 0 && submissions[order[i]].total() == submissions[order[i - 1]].total();
    ranks[order[i]] = tie ? ranks[order[i - 1]] : static_cast<int>(i) + 1;
  }
  return ranks;
}

// Only the first submission is summarized. Herds with no run count as notJudged, while runs on
// unjudgeable herds stay as rows. With no submissions, only the time limit is set.
Summary summaryOf(const ContestResults& results) {
  Summary summary;
  summary.timeLimitMs = results.timeLimitMs;
  if (results.submissions.empty()) return summary;
  const SubmissionRuns& submission = results.submissions.front();
  summary.contestant = submission.command;
  for (std::size_t h = 0; h < results.herds.size(); ++h) {
    if (submission.runs[h]) summary.herds.push_back(*submission.runs[h]);
    else ++summary.notJudged;
  }
  summary.unjudgeableHerds = results.badHerds();
  return summary;
}

void printStandings(const ContestResults& results, std::ostream& out) {
  const std::vector<int> ranks = ranksOf(results);
  std::vector<std::size_t> order(results.submissions.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  // Reorders by rank; the stable sort keeps tied submissions in their given order.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return ranks[a] < ranks[b]; });

  // The header names herds by number only (1, 2, ...); their paths are listed under the table.
  std::vector<std::vector<std::string>> rows{{"rank", "submission", "total"}};
  std::vector<bool> leftAligned{false, true, false};
  for (std::size_t h = 0; h < results.herds.size(); ++h) {
    rows[0].push_back(std::to_string(h + 1));
    leftAligned.push_back(false);
  }
  for (const std::size_t s : order) {
    const SubmissionRuns& submission = results.submissions[s];
    std::vector<std::string> row{std::to_string(ranks[s]), shownText(submission.name),
                                 std::to_string(submission.total())};
    for (std::size_t h = 0; h < results.herds.size(); ++h) row.push_back(cellText(results, submission, h));
    rows.push_back(std::move(row));
  }
  printAligned(rows, leftAligned, out);
  out << "Maximum: " << results.maxScore()
      << " points; a cell is the run's score, err a judge error, ref refused at the start check, - not judged\n";
  for (std::size_t h = 0; h < results.herds.size(); ++h) {
    const ContestHerd& herd = results.herds[h];
    out << "herd " << h + 1 << ": " << shownText(herd.path.string()) << ": " << shownText(herdLine(herd)) << '\n';
  }
  for (const SubmissionRuns& submission : results.submissions) {
    if (!submission.refusal.empty()) {
      out << "  " << shownText(submission.name) << ": refused, it cannot start: " << shownText(submission.refusal)
          << '\n';
    }
    for (std::size_t h = 0; h < results.herds.size(); ++h) {
      const auto& run = submission.runs[h];
      // Judge errors on unjudgeable herds are skipped; the herd line already prints that herd's
      // error.
      if (!results.herds[h].check.ok || !run || run->verdict != Verdict::JudgeError) continue;
      out << "  " << shownText(submission.name) << " on " << shownText(run->herd) << ": judge error: "
          << shownText(run->detail) << '\n';
    }
  }
  if (results.interrupted) {
    out << "Interrupted: " << results.runsPlanned() - results.runsJudged() << " of " << results.runsPlanned()
        << " runs were not judged\n";
  }
}

// CSV rows stay in the given order rather than rank order, unlike the terminal table.
void writeStandingsCsv(const ContestResults& results, std::ostream& out) {
  out << "rank,submission,total";
  for (const ContestHerd& herd : results.herds) out << ',' << csvField(herd.path.string());
  out << '\n';
  const std::vector<int> ranks = ranksOf(results);
  for (std::size_t s = 0; s < results.submissions.size(); ++s) {
    const SubmissionRuns& submission = results.submissions[s];
    out << ranks[s] << ',' << csvField(submission.name) << ',' << submission.total();
    for (std::size_t h = 0; h < results.herds.size(); ++h) {
      const std::string cell = cellText(results, submission, h);
      // cellText's short marks are spelled out: "-" becomes an empty field, "err" "judge error"
      // and "ref" "refused".
      out << ',' << (cell == "-" ? "" : cell == "err" ? "judge error" : cell == "ref" ? "refused" : cell);
    }
    out << '\n';
  }
}

void writeStandingsJson(const ContestResults& results, std::ostream& out) {
  out << "{\n\"time_limit_ms\": " << results.timeLimitMs << ",\n\"max_total\": " << results.maxScore()
      << ",\n\"interrupted\": " << (results.interrupted ? "true" : "false") << ",\n\"herds\": [";
  for (std::size_t h = 0; h < results.herds.size(); ++h) {
    const herdcheck::HerdCheck& check = results.herds[h].check;
    // Herds that failed their check pass -1 to jsonNumber; the test expects "optimum": null there.
    out << (h ? ",\n" : "\n") << "{\"path\": " << jsonString(results.herds[h].path.string())
        << ", \"cows\": " << jsonNumber(check.ok ? check.cows() : -1)
        << ", \"attributes\": " << jsonNumber(check.ok ? check.attributes() : -1)
        << ", \"optimum\": " << jsonNumber(check.ok ? check.optimum : -1)
        << ", \"error\": " << (check.ok ? "null" : jsonString(check.error)) << "}";
  }
  out << "\n],\n\"submissions\": [";
  const std::vector<int> ranks = ranksOf(results);
  for (std::size_t s = 0; s < results.submissions.size(); ++s) {
    const SubmissionRuns& submission = results.submissions[s];
    out << (s ? ",\n" : "\n") << "{\"name\": " << jsonString(submission.name)
        << ", \"command\": " << jsonString(submission.command) << ", \"rank\": " << ranks[s]
        << ", \"total\": " << submission.total()
        << ", \"refused\": " << (submission.refusal.empty() ? "null" : jsonString(submission.refusal))
        << ", \"runs\": [";
    for (std::size_t h = 0; h < results.herds.size(); ++h) {
      out << (h ? ",\n  " : "\n  ");
      const auto& run = submission.runs[h];
      // A run never made is written as null, so the runs array keeps one entry per herd.
      if (!run) {
        out << "null";
        continue;
      }
      // The score is written as is, while questions, time and memory go through jsonNumber.
      // "folder" is empty when the run has no workDir.
      out << "{\"herd\": " << jsonString(run->herd) << ", \"verdict\": " << jsonString(verdictName(run->verdict))
          << ", \"score\": " << run->score << ", \"questions\": " << jsonNumber(run->questions)
          << ", \"time_ms\": " << jsonNumber(run->timeMs) << ", \"memory_kib\": " << jsonNumber(run->peakKib)
          << ", \"detail\": " << jsonString(run->detail) << ", \"stderr\": " << jsonStrings(run->stderrLines)
          << ", \"folder\": " << jsonString(runFolderName(*run)) << "}";
    }
    out << "]}";
  }
  out << "\n]\n}\n";
}

}  // namespace judgeall
