/*
 * Tests writeReportFile in a temporary folder: the format follows the last extension, an existing
 * report is replaced, and a failed write leaves neither a part file nor any change behind.
 */
#include "report_file.h"

#include <gtest/gtest.h>

#include <sstream>

#include "e2e.h"
#include "placed_file.h"

namespace judgeall {
namespace {

namespace fs = std::filesystem;
using testsupport::readFile;

Summary someSummary() {
  HerdOutcome herd;
  herd.herd = "a, \"b\".in";
  herd.cows = 4;
  herd.detail = "what went wrong";
  // The herd name holds a comma and quotes, so the CSV text exercises quoting; two equal herds
  // make a list.
  return Summary{"./solution", 2000, {herd, herd}};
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
    EXPECT_TRUE(writeReportFile(someSummary(), dir / c.name)) << c.name;
    EXPECT_EQ(readFile(dir / c.name), c.content) << c.name;
  }
  // Five names give five files, so no ".part" file remained beside any of them.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 5);
}

TEST(ReportFile, NoReportLeavesNothingBehind) {
  testsupport::TempDir dir;
  placeFile(dir / "taken" / "inside", "mine");
  // One target's parent folder is missing, and the other is an existing non-empty folder that the
  // rename cannot replace.
  for (const fs::path& file : {dir / "missing" / "report.csv", dir / "taken"}) {
    EXPECT_FALSE(writeReportFile(someSummary(), file)) << file;
  }
  EXPECT_EQ(readFile(dir / "taken" / "inside"), "mine");
  EXPECT_FALSE(fs::exists(dir / "missing"));
  EXPECT_FALSE(fs::exists(dir / "taken.part"));
}

}  // namespace
}  // namespace judgeall
