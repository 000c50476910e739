// A herd is checked exactly as the grader judges it: the same size, the
// same optimum, the same diagnostic.
#include "herd_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "e2e.h"
#include "grader.h"
#include "grader_state.h"

namespace fs = std::filesystem;

namespace {

// The grader run in memory on `herd` as guess.in with no input: its
// optimum, or its one diagnostic line.
struct GraderView {
  int status = 0;
  int optimum = 0;
  std::string diagnostic;
};

GraderView gradeInMemory(const std::string& herd) {
  herdjudge::StringSource input("");
  herdjudge::StringSink output, result, errors;
  herdjudge::GraderIo io{input, output, result, errors, [&herd](const std::string&) {
                           return std::make_unique<herdjudge::StringSource>(herd);
                         }};
  herdjudge::GraderState state;
  GraderView view;
  view.status = herdjudge::runGrader({}, io, state);
  view.optimum = state.optimum;
  view.diagnostic = errors.text();
  return view;
}

TEST(CheckHerd, AgreesWithTheGraderOnGoodAndBadHerds) {
  const std::string herds[] = {
      "4 2\nX X\nX Y\nY X\nY Y\n",
      "2 1 X Y",
      "3 1\nXab\nY\nZ\n",
      "4 2\nX X\nX Q\nY X\nY Y\n",    // a value that is no letter of the three
      "4 2\nX X\nX Yabc\nY X\nY Y\n", // a value longer than three characters
      "3 2\nX Y\nY X\nX Y\n",         // two cows alike
      "51 1\n",                       // too many cows
      "4 0\n",                        // no attribute
      "4 2\nX X\nX Y\n",              // ends early
      "",
  };
  for (const std::string& herd : herds) {
    herdjudge::StringSource source(herd);
    const herdcheck::HerdCheck check = herdcheck::checkHerd(source);
    const GraderView grader = gradeInMemory(herd);
    if (grader.status == 2) {
      EXPECT_FALSE(check.ok) << herd;
      // The grader's line is `herdjudge: herd file "guess.in": ERROR`.
      EXPECT_EQ(grader.diagnostic, "herdjudge: herd file \"guess.in\": " + check.error + "\n");
    } else {
      EXPECT_TRUE(check.ok) << herd << check.error;
      EXPECT_EQ(check.optimum, grader.optimum) << herd;
    }
  }
}

TEST(CheckHerd, GivesTheSizeAndTheOptimumOfEverySampleHerd) {
  const fs::path samples = fs::path(HERDKIT_SOURCE_DIR) / "samples";
  const herdcheck::HerdCheck four = herdcheck::checkHerdFile((samples / "four-cows.in").string());
  ASSERT_TRUE(four.ok) << four.error;
  EXPECT_EQ(four.cows(), 4);
  EXPECT_EQ(four.attributes(), 2);
  EXPECT_EQ(four.optimum, 2);
  for (const auto& entry : fs::directory_iterator(samples / "herds")) {
    const herdcheck::HerdCheck check = herdcheck::checkHerdFile(entry.path().string());
    ASSERT_TRUE(check.ok) << entry.path() << ": " << check.error;
    EXPECT_EQ(check.optimum, gradeInMemory(testsupport::readFile(entry.path())).optimum)
        << entry.path();
  }
}

TEST(CheckHerdFile, CallsAMissingFileUnopened) {
  testsupport::TempDir dir;
  const herdcheck::HerdCheck check = herdcheck::checkHerdFile((dir / "none.in").string());
  EXPECT_FALSE(check.ok);
  EXPECT_EQ(check.error, "the file cannot be opened");
}

}  // namespace
