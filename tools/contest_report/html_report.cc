/*
 * Writes a contest's results as a folder of HTML pages that each stand alone, plus a report.json
 * holding the same values. ReportWriter::write runs its steps in a fixed order: it checks the runs
 * against the herds, makes the folder, checks each herd and ranks the submissions. It then writes
 * each submission's run pages and its own page in the contest's order, appending that submission's
 * part to the JSON text as it goes, and writes report.json and index.html last. Most numbers and
 * texts on the pages carry a data-check key giving their path in report.json. Every file goes
 * through a temporary ".partial" file and a rename.
 */
#include "html_report.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <numeric>

#include "dialogue_picture.h"
#include "herd_check.h"
#include "html_text.h"
#include "report_charts.h"
#include "transcript.h"

namespace fs = std::filesystem;

namespace contestreport {

// Only judged runs count, so a submission with no runs, or none judged, totals 0.
int Submission::total() const {
  int sum = 0;
  for (const RunRecord& run : runs) sum += run.judged ? run.score : 0;
  return sum;
}

namespace {

// One style sheet, in every page, so that each page stands alone. The
// colours of the kinds of score serve the tables and the charts alike.
constexpr const char* kStyle =
    "body{font:14px/1.45 system-ui,-apple-system,'Segoe UI',sans-serif;color:#1d1d1f;max-width:1180px;"
    "margin:1.2em auto;padding:0 1em}"
    "h1{font-size:1.45em;margin:.3em 0}h2{font-size:1.1em;margin:1.4em 0 .4em}"
    "nav{font-size:.92em;color:#555}a{color:#0b57a4}"
    "table{border-collapse:collapse;margin:.4em 0 1em}"
    "th,td{border:1px solid #d0d4da;padding:.22em .55em;text-align:right;vertical-align:top;"
    "white-space:nowrap}td.wrap{white-space:normal;min-width:14em}"
    "th{background:#f0f2f5;font-weight:600}.l{text-align:left}"
    "td.k a{display:block;color:inherit;text-decoration:none}"
    ".k-10{background:#9fd49a;fill:#5fae58}.k-8{background:#c9e8a9;fill:#a3d16f}"
    ".k-5{background:#fbe89a;fill:#efcf3f}.k-4{background:#fdd19a;fill:#f5a43c}"
    ".k-3{background:#fbb89c;fill:#ec7d4b}.k-0{background:#f2a2a2;fill:#d9534f}"
    ".k-error{background:#cfcfd6;fill:#8e8e99}.k-none{background:#fff;color:#999;fill:#e4e4e8}"
    ".swatch{display:inline-block;width:.9em;height:.9em;border:1px solid #999;vertical-align:-.1em;"
    "margin:0 .25em 0 .8em}"
    ".chart{width:100%;max-width:820px;display:block;margin:.3em 0 .6em;font-size:11px}"
    ".chart text{fill:#333}.chart text.title{font-weight:600}.chart .axis{stroke:#888}"
    ".chart .cows{fill:#6b9bd2}.chart .nothing{fill:#c8ccd2}"
    ".chart .over{fill:#fbe3e1}.chart .optimum{stroke:#2e7d32;stroke-dasharray:5 3}"
    ".chart .pace{fill:none;stroke:#555}.chart .on-pace{fill:#2e7d32}.chart .behind{fill:#c62828}"
    ".chart line.fell{stroke:#c62828;stroke-width:1.5}.chart text.fell{fill:#c62828;font-weight:600}"
    ".summary td:first-child{text-align:left;background:#f7f8fa}"
    "tr.nothing td{color:#777}tr.fell td{background:#fde7e5}"
    ".note{color:#555}.problem{background:#fff4e5;border-left:4px solid #f0a020;padding:.4em .7em}"
    "pre{background:#f7f8fa;border:1px solid #d0d4da;padding:.5em .7em;white-space:pre-wrap;"
    "word-break:break-all;font-size:13px}"
    "pre .c2{color:#0b57a4}pre .end{color:#777;font-style:italic}pre .cut{color:#a05a00}";

// A page's frame. The security policy lets nothing run and nothing load:
// were any text of a contestant ever taken for markup, it could not act.
void pageStart(std::string& out, const std::string& title) {
  out +=
      "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'; "
      "img-src data:\"><meta name=\"viewport\" content=\"width=device-width,initial-scale=1\">"
      "<link rel=\"icon\" href=\"data:,\"><title>";
  appendHtml(out, title);
  out += "</title><style>";
  out += kStyle;
  out += "</style></head><body>\n";
}

void pageEnd(std::string& out) { out += "\n</body></html>\n"; }

// An element whose text the browser test compares with the value at `key`
// of report.json.
void appendChecked(std::string& out, const char* tag, const std::string& key, const std::string& text,
                   const char* cssClass = "") {
  // The class attribute is added only when cssClass is non-empty. The key is written as given,
  // without appendHtml; the keys built here come from runKey, herdKey or a "submissions.N."
  // prefix, so they hold only digits, dots and fixed field names.
  out += std::string("<") + tag;
  if (*cssClass) out += std::string(" class=\"") + cssClass + "\"";
  out += " data-check=\"" + key + "\">";
  appendHtml(out, text);
  out += std::string("</") + tag + ">";
}

// A negative value stands for an unknown number: -1 shows as an en dash, while 0 shows as "0".
std::string numberOrDash(long long value) { return value < 0 ? "–" : std::to_string(value); }

// Uses the same rule as numberOrDash, so a dash on a page matches a null in report.json.
void appendJsonNumber(std::string& out, long long value) {
  out += value < 0 ? "null" : std::to_string(value);
}

// A judge error is recognised by its verdict before the score is looked at. Any score outside 10,
// 8, 5, 4 and 3 falls to k0, so a score of 7 or -1 is coloured like 0.
ScoreKind scoreKindOf(const RunRecord* run) {
  if (run == nullptr) return ScoreKind::kNotJudged;
  if (run->verdict == "judge error") return ScoreKind::kJudgeError;
  switch (run->score) {
    case 10: return ScoreKind::k10;
    case 8: return ScoreKind::k8;
    case 5: return ScoreKind::k5;
    case 4: return ScoreKind::k4;
    case 3: return ScoreKind::k3;
    default: return ScoreKind::k0;
  }
}

// These names are the values of picture.status in report.json. The empty string is returned only
// for a value outside the enumerators.
const char* statusName(DialoguePicture::Status status) {
  switch (status) {
    case DialoguePicture::kDrawn: return "drawn";
    case DialoguePicture::kNoTranscript: return "no transcript";
    case DialoguePicture::kNoHerd: return "no herd";
    case DialoguePicture::kNotTheRelays: return "not the relay's";
    case DialoguePicture::kDisagrees: return "disagrees";
    case DialoguePicture::kReplayFailed: return "replay failed";
  }
  return "";
}

// Kept in the same order as Contest::herds, so a herd's index here is also its index in the keys
// and in each submission's runs.
struct HerdInfo {
  const HerdEntry* entry = nullptr;
  herdcheck::HerdCheck check;
  // Set only when check.ok is true; pictureOf checks ok before it uses the replayer.
  std::unique_ptr<HerdReplayer> replayer;  // for a herd that can be judged
};

struct SubmissionInfo {
  std::size_t index = 0;  // in Contest::submissions
  int total = 0;
  int rank = 0;
  // The file name of the submission's page, relative to the report folder.
  std::string page;
};

// Used once per call of writeHtmlReport. Its members fill up as write proceeds, so no method is
// meant to be called on its own from outside.
class ReportWriter {
 public:
  ReportWriter(const Contest& contest, fs::path dir) : contest_(contest), dir_(std::move(dir)) {}

  // The order matters. checkShape throws before anything is made on disk. herds_ must be filled
  // before maxTotal and before any picture is drawn. Submissions are written in the contest's
  // order, so their place in the JSON array equals the index used in their keys. index.html is
  // written only after every other page exists, and the links on it point to those pages.
  void write() {
    checkShape();
    makeFolder();
    readHerds();
    rankSubmissions();
    json_ += "{\n\"title\": ";
    appendJsonString(json_, contest_.title);
    json_ += ",\n\"max_total\": " + std::to_string(maxTotal()) + ",\n\"herds\": [";
    for (std::size_t h = 0; h < herds_.size(); ++h) appendHerdJson(h);
    json_ += "\n],\n\"submissions\": [";
    for (const SubmissionInfo& submission : byIndex_) writeSubmission(submission);
    json_ += "\n]\n}\n";
    writeFile("report.json", json_);
    writeFile("index.html", standingsPage());
  }

 private:
  // Fewer runs than herds is allowed. A submission's number in the message is one-based: with 3
  // herds, a first submission with 4 runs gives "submission 1 has 4 runs for 3 herds".
  void checkShape() const {
    for (std::size_t i = 0; i < contest_.submissions.size(); ++i) {
      const std::size_t runs = contest_.submissions[i].runs.size();
      if (runs > contest_.herds.size())
        throw ReportError("submission " + std::to_string(i + 1) + " has " + std::to_string(runs) +
                          " runs for " + std::to_string(contest_.herds.size()) + " herds");
    }
  }

  // An existing folder is accepted. If a file already stands at that path, is_directory fails even
  // where create_directories reports no error, and the message then names the file in the way.
  void makeFolder() const {
    std::error_code error;
    fs::create_directories(dir_, error);
    if (error || !fs::is_directory(dir_))
      throw ReportError("cannot make the folder " + dir_.string() + ": " +
                        (error ? error.message() : "a file of that name is in the way"));
  }

  // 10 points per herd that can be judged.
  int maxTotal() const {
    return 10 * static_cast<int>(std::count_if(herds_.begin(), herds_.end(),
                                               [](const HerdInfo& herd) { return herd.check.ok; }));
  }

  void readHerds() {
    for (const HerdEntry& entry : contest_.herds) {
      HerdInfo herd;
      herd.entry = &entry;
      // A check stored in the entry is used as it is; only entries without one have their file
      // read and checked here.
      herd.check = entry.check ? *entry.check : herdcheck::checkHerdFile(entry.path);
      if (herd.check.ok) herd.replayer = std::make_unique<HerdReplayer>(herd.check.herd);
      herds_.push_back(std::move(herd));
    }
  }

  // Ranks by total, the best first; equal totals share a rank and keep
  // the order in which they were given.
  void rankSubmissions() {
    for (std::size_t i = 0; i < contest_.submissions.size(); ++i) {
      SubmissionInfo info;
      info.index = i;
      info.total = contest_.submissions[i].total();
      info.page = pageName(submissionPrefix(i), contest_.submissions[i].name);
      submissions_.push_back(info);
    }
    // The copy is taken before sorting, so byIndex_ keeps the contest's order. Ranks are set
    // afterwards, so each rank is also copied back into byIndex_ by index.
    byIndex_ = submissions_;
    std::stable_sort(submissions_.begin(), submissions_.end(),
                     [](const SubmissionInfo& a, const SubmissionInfo& b) { return a.total > b.total; });
    for (std::size_t i = 0; i < submissions_.size(); ++i) {
      const bool tie = i > 0 && submissions_[i].total == submissions_[i - 1].total;
      submissions_[i].rank = tie ? submissions_[i - 1].rank : static_cast<int>(i) + 1;
      byIndex_[submissions_[i].index].rank = submissions_[i].rank;
    }
  }

  // Pages are named by numbers, which sort as the contest's order: sNNN
  // for a submission, sNNN-hMM for its run on a herd.
  std::string submissionPrefix(std::size_t submission) const {
    return "s" + zeroPadded(submission + 1, std::max<std::size_t>(3, std::to_string(contest_.submissions.size()).size()));
  }
  // Herd numbers are padded the same way, to at least 2 digits. The third herd of 8, for the first
  // of 50 submissions, gives "s001-h03.html".
  std::string runPage(std::size_t submission, std::size_t herd) const {
    const std::size_t herdDigits = std::max<std::size_t>(2, std::to_string(contest_.herds.size()).size());
    return submissionPrefix(submission) + "-h" + zeroPadded(herd + 1, herdDigits) + ".html";
  }

  // Indices are zero-based, as in the JSON arrays, while page names are one-based. The third run
  // of the first submission has the key "submissions.0.runs.2.score".
  static std::string runKey(std::size_t submission, std::size_t herd, const char* field) {
    return "submissions." + std::to_string(submission) + ".runs." + std::to_string(herd) + "." + field;
  }
  static std::string herdKey(std::size_t herd, const char* field) {
    return "herds." + std::to_string(herd) + "." + field;
  }

  void appendHerdJson(std::size_t h) {
    const HerdInfo& herd = herds_[h];
    // The comma goes before every element but the first, so the array has no trailing comma.
    json_ += h ? ",\n{" : "\n{";
    json_ += "\"path\": ";
    appendJsonString(json_, herd.entry->path);
    json_ += ", \"cows\": ";
    // For a herd that cannot be judged, -1 becomes null for cows, attributes and optimum, and
    // error holds the check's message.
    appendJsonNumber(json_, herd.check.ok ? herd.check.cows() : -1);
    json_ += ", \"attributes\": ";
    appendJsonNumber(json_, herd.check.ok ? herd.check.attributes() : -1);
    json_ += ", \"optimum\": ";
    appendJsonNumber(json_, herd.check.ok ? herd.check.optimum : -1);
    json_ += ", \"error\": ";
    if (herd.check.ok) json_ += "null";
    else appendJsonString(json_, herd.check.error);
    json_ += "}";
  }

  // A submission's page, its runs' pages and its part of report.json.
  void writeSubmission(const SubmissionInfo& info) {
    const Submission& submission = contest_.submissions[info.index];
    // Whether a comma is needed is judged by index, which holds because write calls this in the
    // contest's order.
    json_ += info.index == 0 ? "\n" : ",\n";
    json_ += "{\"name\": ";
    appendJsonString(json_, submission.name);
    json_ += ", \"page\": \"" + info.page + "\", \"rank\": " + std::to_string(info.rank) +
             ", \"total\": " + std::to_string(info.total) + ", \"runs\": [";
    // The runs array has one entry per run given, so it may be shorter than the herds array.
    for (std::size_t h = 0; h < submission.runs.size(); ++h) {
      // A run that was not judged gets a null in the JSON and no page of its own.
      if (!submission.runs[h].judged) {
        json_ += h ? ",\n  null" : "\n  null";
        continue;
      }
      // The picture is drawn once and used both for the page and for the JSON. pictureOf also sets
      // transcript_, which runPageText reads, so the page must be written before the next picture
      // is drawn.
      const DialoguePicture picture = pictureOf(submission.runs[h], h);
      writeFile(runPage(info.index, h), runPageText(info, h, picture));
      appendRunJson(info.index, h, picture);
    }
    json_ += "]}";
    writeFile(info.page, submissionPageText(info));
  }

  // Reads the run's transcript into transcript_ and replays it.
  DialoguePicture pictureOf(const RunRecord& run, std::size_t h) {
    // Cleared first, so a run whose transcript cannot be read never shows the transcript of the
    // run before it.
    transcript_ = Transcript{};
    const HerdInfo& herd = herds_[h];
    DialoguePicture picture;
    if (!herd.check.ok) {
      picture.status = DialoguePicture::kNoHerd;
      picture.problem = "the herd cannot be judged: " + herd.check.error;
      return picture;
    }
    if (run.transcriptPath.empty()) {
      picture.problem = "no transcript was kept";
      return picture;
    }
    std::optional<Transcript> transcript = readTranscriptFile(run.transcriptPath);
    if (!transcript) {
      picture.problem = "the transcript " + run.transcriptPath + " cannot be read";
      return picture;
    }
    picture = herd.replayer->replay(*transcript);
    // Kept only after a replay, for appendTranscript to print on the run's page.
    transcript_ = std::move(*transcript);
    return picture;
  }

  void appendRunJson(std::size_t s, std::size_t h, const DialoguePicture& picture) {
    const RunRecord& run = contest_.submissions[s].runs[h];
    json_ += h ? ",\n  {" : "\n  {";
    json_ += "\"page\": \"" + runPage(s, h) + "\", \"verdict\": ";
    appendJsonString(json_, run.verdict);
    json_ += ", \"score\": " + std::to_string(run.score) + ", \"questions\": ";
    appendJsonNumber(json_, run.questions);
    json_ += ", \"time_ms\": ";
    appendJsonNumber(json_, run.timeMs);
    json_ += ", \"peak_memory_kb\": ";
    appendJsonNumber(json_, run.peakMemoryKb);
    json_ += ", \"detail\": ";
    appendJsonString(json_, run.detail);
    json_ += ", \"stderr\": ";
    appendJsonString(json_, run.stderrStart);
    json_ += ",\n   \"picture\": {\"status\": \"" + std::string(statusName(picture.status)) + "\", \"problem\": ";
    appendJsonString(json_, picture.problem);
    json_ += ", \"fell_behind_at\": ";
    // A fellBehindAt of 0 or less means the run never fell behind, and is written as null.
    appendJsonNumber(json_, picture.fellBehindAt > 0 ? picture.fellBehindAt : -1);
    json_ += ", \"ending\": ";
    appendJsonString(json_, picture.ending);
    json_ += ", \"steps\": [";
    for (const QuestionStep& step : picture.steps) {
      // Steps are taken to be numbered 1, 2, … in order; appendPicture uses number − 1 as the
      // step's place in this array for its keys.
      json_ += step.number > 1 ? ",\n    {" : "\n    {";
      json_ += "\"question\": ";
      appendJsonString(json_, step.text);
      json_ += ", \"answer\": " + std::to_string(step.answer) + ", \"cows_left\": " + std::to_string(step.cowsLeft) +
               ", \"still_needed\": " + std::to_string(step.stillNeeded) +
               ", \"gained_nothing\": " + (step.gainedNothing() ? "true" : "false") + "}";
    }
    json_ += "]}}";
  }

  std::string standingsPage() const {
    std::string out;
    out.reserve(64 * 1024);
    pageStart(out, contest_.title + ": standings");
    out += "<h1>";
    appendHtml(out, contest_.title);
    out += "</h1>\n<p>" + std::to_string(contest_.submissions.size()) + " submissions, " +
           std::to_string(herds_.size()) + " herds, at most " + std::to_string(maxTotal()) +
           " points.</p>\n<h2>Standings</h2>\n<table><tr><th>rank</th><th class=\"l\">submission</th><th>total</th>";
    for (std::size_t h = 0; h < herds_.size(); ++h) {
      out += "<th title=\"";
      appendHtml(out, herds_[h].entry->path);
      out += "\">" + std::to_string(h + 1) + "</th>";
    }
    out += "</tr>\n";
    // Rows follow rank, but every key uses the submission's index in the contest.
    for (const SubmissionInfo& info : submissions_) {
      const Submission& submission = contest_.submissions[info.index];
      const std::string prefix = "submissions." + std::to_string(info.index) + ".";
      out += "<tr>";
      appendChecked(out, "td", prefix + "rank", std::to_string(info.rank));
      out += "<td class=\"l\"><a href=\"" + info.page + "\" data-check=\"" + prefix + "name\">";
      appendHtml(out, submission.name);
      out += "</a></td>";
      appendChecked(out, "td", prefix + "total", std::to_string(info.total));
      for (std::size_t h = 0; h < herds_.size(); ++h) {
        // A null run is shown as a dash with no link, coloured as not judged.
        const RunRecord* run = submission.runOn(h);
        out += std::string("<td class=\"k ") + scoreKindClass(scoreKindOf(run)) + "\">";
        if (run == nullptr) {
          out += "–";
        } else {
          out += "<a href=\"" + runPage(info.index, h) + "\" title=\"";
          appendHtml(out, herds_[h].entry->path + ": " + run->verdict);
          out += "\" data-check=\"" + runKey(info.index, h, "score") + "\">" + std::to_string(run->score) + "</a>";
        }
        out += "</td>";
      }
      out += "</tr>\n";
    }
    out += "</table>\n<h2>Scores per herd</h2>\n";
    // The number of submissions is passed as the height each herd's column could reach.
    appendScoreChart(out, scoreColumns(), static_cast<int>(contest_.submissions.size()));
    out += "<p class=\"note\">";
    // Walks the kinds as integers from 0 up to kScoreKinds, giving one swatch and label per kind
    // as the legend for the chart.
    for (int kind = 0; kind < kScoreKinds; ++kind) {
      const auto scoreKind = static_cast<ScoreKind>(kind);
      out += std::string("<span class=\"swatch ") + scoreKindClass(scoreKind) + "\"></span>" + scoreKindLabel(scoreKind);
    }
    out += "</p>\n<h2>Herds</h2>\n<table><tr><th>herd</th><th class=\"l\">file</th><th>cows</th>"
           "<th>attributes</th><th>optimum</th></tr>\n";
    for (std::size_t h = 0; h < herds_.size(); ++h) {
      const HerdInfo& herd = herds_[h];
      out += "<tr><td>" + std::to_string(h + 1) + "</td>";
      appendChecked(out, "td", herdKey(h, "path"), herd.entry->path, "l");
      if (herd.check.ok) {
        appendChecked(out, "td", herdKey(h, "cows"), std::to_string(herd.check.cows()));
        appendChecked(out, "td", herdKey(h, "attributes"), std::to_string(herd.check.attributes()));
        appendChecked(out, "td", herdKey(h, "optimum"), std::to_string(herd.check.optimum));
      } else {
        // The error spans the three number columns, so the row keeps the width of the table.
        out += "<td class=\"l wrap\" colspan=\"3\">cannot be judged: ";
        appendHtml(out, herd.check.error);
        out += "</td>";
      }
      out += "</tr>\n";
    }
    out += "</table>";
    pageEnd(out);
    return out;
  }

  // Each submission adds one to exactly one kind in each herd's column, with not judged among the
  // kinds.
  std::vector<HerdColumn> scoreColumns() const {
    std::vector<HerdColumn> columns(herds_.size());
    for (std::size_t h = 0; h < herds_.size(); ++h) {
      columns[h].label = std::to_string(h + 1);
      columns[h].path = herds_[h].entry->path;
      for (const Submission& submission : contest_.submissions) {
        const RunRecord* run = submission.runOn(h);
        ++columns[h].counts[static_cast<int>(scoreKindOf(run))];
      }
    }
    return columns;
  }

  // Submission pages pass null and link only to the standings; run pages also link to their
  // submission.
  void appendNav(std::string& out, const SubmissionInfo* submission) const {
    out += "<nav><a href=\"index.html\">";
    appendHtml(out, contest_.title);
    out += "</a>";
    if (submission) {
      out += " › <a href=\"" + submission->page + "\">";
      appendHtml(out, contest_.submissions[submission->index].name);
      out += "</a>";
    }
    out += "</nav>\n";
  }

  // Two cells are written in either case, so the columns stay aligned under a herd that cannot be
  // judged.
  void appendHerdCells(std::string& out, std::size_t h) const {
    const HerdInfo& herd = herds_[h];
    if (!herd.check.ok) {
      out += "<td>–</td><td>–</td>";
      return;
    }
    appendChecked(out, "td", herdKey(h, "cows"), std::to_string(herd.check.cows()));
    appendChecked(out, "td", herdKey(h, "attributes"), std::to_string(herd.check.attributes()));
  }

  std::string submissionPageText(const SubmissionInfo& info) const {
    const Submission& submission = contest_.submissions[info.index];
    const std::string prefix = "submissions." + std::to_string(info.index) + ".";
    std::string out;
    out.reserve(16 * 1024);
    pageStart(out, submission.name);
    appendNav(out, nullptr);
    out += "<h1 data-check=\"" + prefix + "name\">";
    appendHtml(out, submission.name);
    out += "</h1>\n<p>Total ";
    appendChecked(out, "b", prefix + "total", std::to_string(info.total));
    out += " of " + std::to_string(maxTotal()) + " points, rank ";
    appendChecked(out, "b", prefix + "rank", std::to_string(info.rank));
    out += " of " + std::to_string(contest_.submissions.size()) + ".</p>\n";
    out += "<table><tr><th class=\"l\">herd</th><th>cows</th><th>attributes</th><th>questions</th>"
           "<th>optimum</th><th class=\"l\">verdict</th><th>score</th><th>time</th><th>peak memory</th>"
           "<th class=\"l\">detail</th></tr>\n";
    for (std::size_t h = 0; h < herds_.size(); ++h) {
      out += "<tr><td class=\"l\">";
      if (!submission.runOn(h)) {
        appendHtml(out, herds_[h].entry->path);
        // The herd cell plus the span of 9 match the 10 header columns.
        out += "</td><td colspan=\"9\" class=\"l note\">not judged</td></tr>\n";
        continue;
      }
      const RunRecord& run = submission.runs[h];
      out += "<a href=\"" + runPage(info.index, h) + "\">";
      appendHtml(out, herds_[h].entry->path);
      out += "</a></td>";
      appendHerdCells(out, h);
      appendChecked(out, "td", runKey(info.index, h, "questions"), numberOrDash(run.questions));
      if (herds_[h].check.ok) appendChecked(out, "td", herdKey(h, "optimum"), std::to_string(herds_[h].check.optimum));
      else out += "<td>–</td>";
      appendChecked(out, "td", runKey(info.index, h, "verdict"), run.verdict, "l");
      out += std::string("<td class=\"k ") + scoreKindClass(scoreKindOf(&run)) + "\" data-check=\"" +
             runKey(info.index, h, "score") + "\">" + std::to_string(run.score) + "</td>";
      out += "<td>";
      appendChecked(out, "span", runKey(info.index, h, "time_ms"), numberOrDash(run.timeMs));
      // The unit is added only to a known value, so a dash never reads as "– ms".
      out += run.timeMs >= 0 ? " ms</td><td>" : "</td><td>";
      appendChecked(out, "span", runKey(info.index, h, "peak_memory_kb"), numberOrDash(run.peakMemoryKb));
      out += run.peakMemoryKb >= 0 ? " KB</td>" : "</td>";
      appendChecked(out, "td", runKey(info.index, h, "detail"), run.detail, "l wrap");
      out += "</tr>\n";
    }
    out += "</table>";
    pageEnd(out);
    return out;
  }

  std::string runPageText(const SubmissionInfo& info, std::size_t h, const DialoguePicture& picture) const {
    const Submission& submission = contest_.submissions[info.index];
    const RunRecord& run = submission.runs[h];
    const HerdInfo& herd = herds_[h];
    std::string out;
    out.reserve(24 * 1024);
    pageStart(out, submission.name + " on " + herd.entry->path);
    appendNav(out, &info);
    out += "<h1>";
    appendHtml(out, submission.name);
    out += " on ";
    appendChecked(out, "span", herdKey(h, "path"), herd.entry->path);
    out += "</h1>\n<table class=\"summary\">";
    // An empty checkKey writes plain text with no data-check; it is used for the herd's values
    // when the herd cannot be judged.
    auto row = [&](const char* name, const std::string& checkKey, const std::string& text, const char* unit = "") {
      out += std::string("<tr><td>") + name + "</td><td class=\"l wrap\">";
      if (checkKey.empty()) appendHtml(out, text);
      else appendChecked(out, "span", checkKey, text);
      out += unit;
      out += "</td></tr>";
    };
    row("verdict", runKey(info.index, h, "verdict"), run.verdict);
    row("score", runKey(info.index, h, "score"), std::to_string(run.score));
    row("questions", runKey(info.index, h, "questions"), numberOrDash(run.questions));
    row("optimum", herd.check.ok ? herdKey(h, "optimum") : "", herd.check.ok ? std::to_string(herd.check.optimum) : "–");
    row("cows", herd.check.ok ? herdKey(h, "cows") : "", herd.check.ok ? std::to_string(herd.check.cows()) : "–");
    row("attributes", herd.check.ok ? herdKey(h, "attributes") : "",
        herd.check.ok ? std::to_string(herd.check.attributes()) : "–");
    row("time", runKey(info.index, h, "time_ms"), numberOrDash(run.timeMs), run.timeMs >= 0 ? " ms" : "");
    row("peak memory", runKey(info.index, h, "peak_memory_kb"), numberOrDash(run.peakMemoryKb),
        run.peakMemoryKb >= 0 ? " KB" : "");
    row("detail", runKey(info.index, h, "detail"), run.detail);
    // The standard error row appears only when some of it was kept.
    if (!run.stderrStart.empty()) row("standard error", runKey(info.index, h, "stderr"), run.stderrStart);
    out += "</table>\n<h2>The dialogue against the optimum</h2>\n";
    appendPicture(out, info.index, h, picture);
    // With no herd or no transcript, transcript_ holds nothing read for this run, so no transcript
    // section is written.
    if (picture.status != DialoguePicture::kNoTranscript && picture.status != DialoguePicture::kNoHerd)
      appendTranscript(out);
    pageEnd(out);
    return out;
  }

  void appendPicture(std::string& out, std::size_t s, std::size_t h, const DialoguePicture& picture) const {
    // Without a drawn picture, only the problem is shown: no chart and no table of steps.
    if (picture.status != DialoguePicture::kDrawn) {
      out += "<p class=\"problem\">No picture: ";
      appendHtml(out, picture.problem);
      out += ".</p>\n";
      return;
    }
    appendDialogueChart(out, picture);
    out += "<p class=\"note\">Bars: the cows still possible after each answer, grey where the question "
           "gained nothing. Dots: questions asked + the fewest that an optimal strategy would still need in "
           "the worst case, red above the optimum.</p>\n<p>";
    // With no steps and no fall, neither sentence is written.
    if (picture.fellBehindAt > 0) {
      out += "Fell behind the optimum after question <b data-check=\"" + runKey(s, h, "picture.fell_behind_at") +
             "\">" + std::to_string(picture.fellBehindAt) + "</b>: from there on, asked + still needed exceeds " +
             std::to_string(picture.optimum) + ". ";
    } else if (!picture.steps.empty()) {
      out += "Kept to the optimum throughout. ";
    }
    const auto wasted = std::count_if(picture.steps.begin(), picture.steps.end(),
                                      [](const QuestionStep& step) { return step.gainedNothing(); });
    // The noun agrees with the count: 1 gives "1 question", 3 gives "3 questions".
    if (wasted > 0) out += std::to_string(wasted) + (wasted == 1 ? " question" : " questions") + " gained nothing. ";
    out += "The dialogue ended with ";
    appendHtml(out, picture.ending);
    out += ".</p>\n<table><tr><th>question</th><th class=\"l\">line</th><th>answer</th><th>cows left</th>"
           "<th>still needed</th><th>asked + still needed</th><th class=\"l\">note</th></tr>\n";
    for (const QuestionStep& step : picture.steps) {
      const std::string prefix = runKey(s, h, "picture.steps.") + std::to_string(step.number - 1) + ".";
      const bool fell = step.number == picture.fellBehindAt;
      // The fell class takes precedence over nothing; the note cell still names both when a step
      // is both.
      out += fell ? "<tr class=\"fell\">" : step.gainedNothing() ? "<tr class=\"nothing\">" : "<tr>";
      out += "<td>" + std::to_string(step.number) + "</td>";
      appendChecked(out, "td", prefix + "question", step.text, "l");
      appendChecked(out, "td", prefix + "answer", std::to_string(step.answer));
      appendChecked(out, "td", prefix + "cows_left", std::to_string(step.cowsLeft));
      appendChecked(out, "td", prefix + "still_needed", std::to_string(step.stillNeeded));
      // The pace column has no data-check, since report.json has no field for it.
      out += "<td>" + std::to_string(step.pace()) + "</td><td class=\"l\">";
      if (fell) out += "fell behind";
      if (step.gainedNothing()) out += fell ? "; gained nothing" : "gained nothing";
      out += "</td></tr>\n";
    }
    out += "</table>\n";
  }

  void appendTranscript(std::string& out) const {
    out += "<h2>Transcript</h2>\n<pre>";
    for (const TranscriptEntry& entry : transcript_.entries) {
      switch (entry.kind) {
        case TranscriptEntry::kContestantLine: out += "<span class=\"c1\">1: "; break;
        case TranscriptEntry::kGraderLine: out += "<span class=\"c2\">2: "; break;
        case TranscriptEntry::kContestantEnded: out += "<span class=\"end\">1 terminated"; break;
        case TranscriptEntry::kGraderEnded: out += "<span class=\"end\">2 terminated"; break;
      }
      appendHtml(out, entry.text);
      // For a cut line, the count is the full length less the bytes kept: a line of 5000 bytes
      // with 1024 kept shows "… 3976 more bytes".
      if (entry.cut())
        out += "<span class=\"cut\"> … " + std::to_string(entry.length - entry.text.size()) + " more bytes</span>";
      out += "</span>\n";
    }
    // A faultLine of 0 means every line was read in the relay's form.
    if (transcript_.faultLine != 0) {
      out += "<span class=\"cut\">line " + std::to_string(transcript_.faultLine) + ": ";
      appendHtml(out, transcript_.faultText);
      out += " … and the rest, not in the relay's form</span>\n";
    }
    if (transcript_.cut) out += "<span class=\"cut\">… the rest is not read</span>\n";
    out += "</pre>";
  }

  // The text goes first to name.partial and is then renamed, so an earlier page of that name is
  // replaced only once the new one is fully written.
  void writeFile(const std::string& name, const std::string& text) const {
    const fs::path path = dir_ / name;
    const fs::path partial = dir_ / (name + ".partial");
    // errno is cleared before opening and read right after closing, so any value it then holds
    // comes from this write.
    errno = 0;
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    const int writeError = errno;
    std::error_code error;
    if (out) fs::rename(partial, path, error);
    if (out && error) {
      // Where a rename does not replace a file (some Windows runtimes),
      // the old page goes first.
      std::error_code ignored;
      fs::remove(path, ignored);
      error.clear();
      fs::rename(partial, path, error);
    }
    // On any failure the partial file is removed before throwing, so no ".partial" file is left in
    // the folder.
    if (!out || error) {
      fs::remove(partial, error);
      throw ReportError("cannot write " + path.string() + ": " +
                        (!out ? std::string(writeError ? std::strerror(writeError) : "write failed")
                              : error.message()));
    }
  }

  // Held by reference, so the Contest must outlive the writer; writeHtmlReport keeps both within
  // one call.
  const Contest& contest_;
  const fs::path dir_;
  std::vector<HerdInfo> herds_;
  std::vector<SubmissionInfo> submissions_;  // in the order of their ranks
  std::vector<SubmissionInfo> byIndex_;      // in the contest's order
  std::string json_;
  // Shared by pictureOf, which fills it, and appendTranscript, which prints it.
  Transcript transcript_;  // of the run whose page is being written
};

}  // namespace

// Any failure throws ReportError. Pages written before the failure stay in the folder, but
// report.json and index.html are written only if everything before them succeeded.
void writeHtmlReport(const Contest& contest, const fs::path& dir) { ReportWriter(contest, dir).write(); }

}  // namespace contestreport
