#include "report_file.h"

#include <gtest/gtest.h>

#include <sstream>

#include "e2e.h"
#include "placed_file.h"
#include "report.h"

namespace judgeall {
namespace {

namespace fs = std::filesystem;
using testsupport::readFile;

Summary someSummary() {
  HerdOutcome herd;
  herd.herd = "a, \"b\".in";
  herd.cows = 4;
  herd.detail = "what went wrong";
  return Summary{"./solution", 2000, {herd, herd}};
}

bool writeSummary(const fs::path& file) {
  return writeReportFile(file, [](std::ostream& out, bool json) {
    if (json) writeJson(someSummary(), out);
    else writeCsv(someSummary(), out);
  });
}

TEST(ReportFile, FormatFollowsTheNameAndAnOldReportIsReplaced) {
  testsupport::TempDir dir;
  std::ostringstream csv, json;
  writeCsv(someSummary(), csv);
  writeJson(someSummary(), json);
  struct Case { const char* name; std::string content; };
  const Case cases[] = {{"report.json", json.str()}, {"report.csv", csv.str()},
                        {"report.txt", csv.str()}, {"report", csv.str()}, {"report.json.csv", csv.str()}};
  for (const Case& c : cases) {
    placeFile(dir / c.name, "an old report");
    EXPECT_TRUE(writeSummary(dir / c.name)) << c.name;
    EXPECT_EQ(readFile(dir / c.name), c.content) << c.name;
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 5);
}

TEST(ReportFile, NoReportLeavesNothingBehind) {
  testsupport::TempDir dir;
  placeFile(dir / "taken" / "inside", "mine");
  for (const fs::path& file : {dir / "missing" / "report.csv", dir / "taken"}) {
    EXPECT_FALSE(writeSummary(file)) << file;
  }
  EXPECT_EQ(readFile(dir / "taken" / "inside"), "mine");
  EXPECT_FALSE(fs::exists(dir / "missing"));
  EXPECT_FALSE(fs::exists(dir / "taken.part"));
}

// The same failures, found before any herd is judged, each with its
// reason; the trial leaves nothing behind.
TEST(ReportFile, PathIsTriedBeforeJudging) {
  testsupport::TempDir dir;
  placeFile(dir / "taken" / "inside", "mine");
  placeFile(dir / "old.csv", "an old report");
  struct Case { fs::path file; std::string why; };
  const Case cases[] = {
      {dir / "missing" / "report.csv", "there is no folder " + (dir / "missing").string()},
      {dir / "taken", "it is a folder"},
      {dir / "old.csv", ""},
      {dir / "new.json", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(whyReportCannotBeWritten(c.file), c.why) << c.file;
  EXPECT_EQ(readFile(dir / "old.csv"), "an old report");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

}  // namespace
}  // namespace judgeall
