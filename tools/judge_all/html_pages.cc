/*
 * Turns judge-all's results into the contest record of the HTML report and writes it. Before that,
 * it tries whether the report's folder can be written at all. contestOf copies each herd with its
 * check and each submission's runs in order. A run without an outcome becomes a record marked as
 * not judged.
 */
#include "html_pages.h"

#include <fstream>

#include "html_report.h"
#include "report.h"

namespace fs = std::filesystem;

namespace judgeall {
namespace {

contestreport::RunRecord runRecordOf(const std::optional<HerdOutcome>& outcome) {
  contestreport::RunRecord record;
  // A missing outcome is a run that was not judged; its record keeps only that mark and its
  // defaults.
  if (!outcome) {
    record.judged = false;
    return record;
  }
  record.verdict = verdictName(outcome->verdict);
  record.score = outcome->score;
  record.questions = outcome->questions;
  record.timeMs = outcome->timeMs;
  record.peakMemoryKb = outcome->peakKib;
  record.detail = outcome->detail;
  record.stderrStart = stderrText(outcome->stderrLines);
  // With the error_code overload a failing exists gives false, so a run whose folder is gone or
  // unreadable simply gets no transcript path.
  std::error_code error;
  if (!outcome->workDir.empty() && fs::exists(outcome->workDir / "logfile.log", error))
    record.transcriptPath = (outcome->workDir / "logfile.log").string();
  return record;
}

contestreport::Contest contestOf(const ContestResults& results) {
  contestreport::Contest contest;
  for (const ContestHerd& herd : results.herds) contest.herds.push_back({herd.path.string(), herd.check});
  for (const SubmissionRuns& submission : results.submissions) {
    contestreport::Submission page{submission.name, {}};
    for (const auto& run : submission.runs) page.runs.push_back(runRecordOf(run));
    contest.submissions.push_back(std::move(page));
  }
  return contest;
}

}  // namespace

std::string whyHtmlCannotBeWritten(const fs::path& dir) {
  std::error_code error;
  fs::create_directories(dir, error);
  if (error) return error.message();
  if (!fs::is_directory(dir, error)) return "a file is in the way";
  const fs::path trial = dir / "index.html.partial";
  // Opened for appending, so a partial file already there is not emptied; the stream's state after
  // close tells whether the file could be made.
  std::ofstream out(trial, std::ios::binary | std::ios::app);
  out.close();
  if (!out) return "no file can be written in it";
  // A trial file that cannot be removed is no reason to refuse, so this error is dropped.
  fs::remove(trial, error);
  return "";
}

std::string writeHtml(const ContestResults& results, const fs::path& dir) {
  try {
    contestreport::writeHtmlReport(contestOf(results), dir);
  } catch (const std::exception& error) {
    // A ReportError names the file; anything else (out of memory) is said as it is.
    return error.what();
  }
  return "";
}

}  // namespace judgeall
