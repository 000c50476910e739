// A small contest written out: the pages that it makes and nothing else,
// names and transcripts shown as text, ranks with ties, each run's picture
// or the reason it has none, and bad input refused before anything is
// written.
#include "html_report.h"

#include <gtest/gtest.h>

#include <set>

#include "e2e.h"

namespace fs = std::filesystem;
using testsupport::readFile;
using testsupport::writeFile;

namespace contestreport {
namespace {

// Two herds are set up: four.in, which can be judged, and bad.in, whose cow 2, attribute 2 holds
// "Q" and which the herd check refuses. Three submissions use hostile names and transcripts, so
// that every page can be checked for escaped text, ranks and pictures.
class HtmlReport : public ::testing::Test {
 protected:
  void SetUp() override {
    writeFile(dir / "four.in", "4 2\nX X\nX Y\nY X\nY Y\n");
    writeFile(dir / "bad.in", "4 2\nX X\nX Q\nY X\nY Y\n");
    // In a transcript, "1:" lines are the contestant's and "2:" lines the grader's replies. This
    // one stays on the optimum, which the page reports as "Kept to the optimum throughout."
    writeFile(dir / "optimal.log", "1: Q 1 X\n2: 0\n1: Q 2 X\n2: 1\n1: C 3\n2: DONE\n1 terminated\n");
    // The first question draws reply 1 and narrows nothing, so the page marks question 1 as having
    // gained nothing and shows the run falling behind after it.
    writeFile(dir / "wasted.log", "1: Q 1 X Y\n2: 1\n1: Q 1 X\n2: 1\n1: Q 2 X\n2: 0\n1: C 2\n2: DONE\n1 terminated\n");
    // Reply 1 here is "1" where the grader's own is "0", so no picture is drawn; the "<script>"
    // line must appear only as text.
    writeFile(dir / "forged.log", "1: Q 1 X\n2: 1\n1: <script>\n2 terminated\n");
    contest.title = "Spring <cup>";
    contest.herds = {{(dir / "four.in").string()}, {(dir / "bad.in").string()}};
    // The third submission ties Alice at 10. Its second run names a transcript file that does not
    // exist, but that run sits on the herd that cannot be judged, so the herd's fault is what gets
    // reported.
    contest.submissions = {
        {"Alice", {run("OK", 10, 2, "optimal.log"), run("judge error", 0, -1, "")}},
        {"<img src=x onerror=alert(1)>", {run("OK", 8, 3, "wasted.log")}},
        {"../../escape", {run("OK", 10, 1, "forged.log"), run("format fault", 0, 0, "missing.log")}},
    };
  }
  // An empty `transcript` leaves transcriptPath unset, which the report shows as no transcript
  // having been kept; timeMs is fixed at 12 for every run.
  RunRecord run(const char* verdict, int score, int questions, const std::string& transcript) {
    RunRecord record;
    record.verdict = verdict;
    record.score = score;
    record.questions = questions;
    record.timeMs = 12;
    if (!transcript.empty()) record.transcriptPath = (dir / transcript).string();
    return record;
  }
  // Lists only the direct entries of `folder`, by file name, without descending into subfolders.
  std::set<std::string> filesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
  }
  testsupport::TempDir dir;
  Contest contest;
};

// The report goes into a subfolder so that any stray file written beside it would show up in
// `after`.
TEST_F(HtmlReport, WritesOnePagePerSubmissionAndRunInsideItsFolder) {
  const std::set<std::string> before = filesIn(dir.path());
  writeHtmlReport(contest, dir / "report");
  // Page names come from pageName. For example, "<img src=x onerror=alert(1)>" gives
  // "img-src-x-onerror-alert-", where the cap of 24 is reached before "1". The trailing hyphen is
  // then dropped, and "../../escape" keeps only "escape".
  EXPECT_EQ(filesIn(dir / "report"),
            (std::set<std::string>{"index.html", "report.json", "s001-alice.html", "s001-h01.html",
                                   "s001-h02.html", "s002-img-src-x-onerror-alert.html", "s002-h01.html",
                                   "s003-escape.html", "s003-h01.html", "s003-h02.html"}));
  std::set<std::string> after = filesIn(dir.path());
  after.erase("report");
  EXPECT_EQ(after, before);
}

// Totals are 10, 8 and 10. The two submissions with 10 share rank 1 and the next one gets rank 3,
// not 2.
TEST_F(HtmlReport, ShowsNamesAsTextAndRanksTiesAlike) {
  writeHtmlReport(contest, dir / "report");
  const std::string index = readFile(dir / "report" / "index.html");
  EXPECT_EQ(index.find("<img"), std::string::npos);
  EXPECT_NE(index.find("&lt;img src=x onerror=alert(1)&gt;"), std::string::npos);
  EXPECT_NE(index.find("<title>Spring &lt;cup&gt;: standings</title>"), std::string::npos);
  const std::string json = readFile(dir / "report" / "report.json");
  // The JSON keeps each name as given; only HTML escapes the markup.
  EXPECT_NE(json.find("{\"name\": \"Alice\", \"page\": \"s001-alice.html\", \"rank\": 1, \"total\": 10"),
            std::string::npos);
  EXPECT_NE(json.find("{\"name\": \"<img src=x onerror=alert(1)>\", \"page\": "
                      "\"s002-img-src-x-onerror-alert.html\", \"rank\": 3, \"total\": 8"),
            std::string::npos);
  EXPECT_NE(json.find("{\"name\": \"../../escape\", \"page\": \"s003-escape.html\", \"rank\": 1, \"total\": 10"),
            std::string::npos);
  // The standings list the tie in the given order, then the third.
  const std::size_t alice = index.find(">Alice<"), escape = index.find(">../../escape<"),
                    third = index.find(">&lt;img");
  EXPECT_LT(alice, escape);
  EXPECT_LT(escape, third);
}

TEST_F(HtmlReport, DrawsEachRunOrSaysWhyNot) {
  writeHtmlReport(contest, dir / "report");
  const struct {
    const char* page;
    std::string shown;
  } cases[] = {
      {"s001-h01.html", "Kept to the optimum throughout."},
      {"s002-h01.html", "Fell behind the optimum after question <b data-check=\"submissions.1.runs.0.picture."
                        "fell_behind_at\">1</b>"},
      {"s002-h01.html", "1 question gained nothing."},
      {"s003-h01.html", "No picture: the transcript&#39;s reply 1 is &quot;1&quot;, the grader&#39;s own is "
                        "&quot;0&quot;."},
      {"s003-h01.html", "<span class=\"c1\">1: &lt;script&gt;</span>"},
      {"s001-h02.html", "No picture: the herd cannot be judged: cow 2, attribute 2: value &quot;Q&quot; does "
                        "not begin with X, Y or Z."},
      {"s003-h02.html", "the herd cannot be judged"},
      {"s002-img-src-x-onerror-alert.html", "<td colspan=\"9\" class=\"l note\">not judged</td>"},
  };
  // On a failure, the message names the page and the text that was missing from it.
  for (const auto& c : cases) EXPECT_NE(readFile(dir / "report" / c.page).find(c.shown), std::string::npos) << c.page << ": " << c.shown;
  EXPECT_NE(readFile(dir / "report" / "s001-h01.html").find("<svg"), std::string::npos);
  // The forged transcript's "<script>" line must survive only in escaped form.
  EXPECT_EQ(readFile(dir / "report" / "s003-h01.html").find("<script"), std::string::npos);
}

// Dropping the herd that cannot be judged leaves one herd, so each submission here has exactly one
// run.
TEST_F(HtmlReport, SaysWhenNoTranscriptWasKeptOrCanBeRead) {
  contest.herds.pop_back();
  contest.submissions = {{"Carol", {run("OK", 10, 2, "")}}, {"Dave", {run("OK", 10, 2, "missing.log")}}};
  writeHtmlReport(contest, dir / "report");
  EXPECT_NE(readFile(dir / "report" / "s001-h01.html").find("No picture: no transcript was kept."), std::string::npos);
  EXPECT_NE(readFile(dir / "report" / "s002-h01.html").find("cannot be read"), std::string::npos);
}

// The submission number in the error message counts from 1, and the check must fail before the
// report folder is made.
TEST_F(HtmlReport, RefusesBadInputBeforeWritingAnything) {
  Contest tooManyRuns = contest;
  tooManyRuns.submissions[0].runs.push_back(run("OK", 10, 2, ""));
  try {
    writeHtmlReport(tooManyRuns, dir / "report");
    ADD_FAILURE() << "three runs for two herds were taken";
  } catch (const ReportError& error) {
    EXPECT_STREQ(error.what(), "submission 1 has 3 runs for 2 herds");
  }
  EXPECT_FALSE(fs::exists(dir / "report"));

  // A plain file stands where the folder should be made: writing must throw and leave the file
  // untouched.
  writeFile(dir / "in-the-way", "");
  EXPECT_THROW(writeHtmlReport(contest, dir / "in-the-way"), ReportError);
  EXPECT_EQ(readFile(dir / "in-the-way"), "");
}

}  // namespace
}  // namespace contestreport
