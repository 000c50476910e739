// judge-all judging a hostile contestant in the end-to-end scenarios: a
// fixture with copies of the programs of its own, which judges over one
// herd and checks that nothing of a run is left running.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "e2e.h"
#include "judge_all_report.h"

namespace testsupport {

namespace fs = std::filesystem;

inline const fs::path kHostileHerd = fs::path(HERDKIT_SOURCE_DIR) / "samples" / "herds" / "10-cows-3-attributes.in";

// The processes whose program is `program`: what a run left running.
// Those of a sandbox are already sent SIGKILL when its bwrap ends (its
// first process by the signal of a parent's death, the others by the end
// of its PID namespace) and may take a moment to go; they are given that.
inline std::vector<std::string> processesOf(const std::string& program) {
  std::vector<std::string> found;
  for (int attempt = 0; attempt < 400; ++attempt) {
    found.clear();
    for (const auto& entry : fs::directory_iterator("/proc")) {
      std::error_code error;
      if (fs::read_symlink(entry.path() / "exe", error) == program) found.push_back(entry.path().filename());
    }
    if (found.empty()) break;
    usleep(50000);
  }
  return found;
}

class HostileJudging : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* program : {"runtimer", "relay", "herdjudge", "judge-all", "model-contestant"}) {
      if (!fs::exists(targetPath(program))) GTEST_SKIP() << targetPath(program) << " is not built";
    }
    // Copies of their own, so that what this scenario leaves running is
    // told apart from the programs of scenarios that run beside it.
    fs::create_directories(dir / "programs");
    fs::copy_file(helperPath("hostile_contestant"), hostileProgram);
    fs::copy_file(targetPath("model-contestant"), model);
    fs::create_directories(dir / "herds");
    fs::copy_file(kHostileHerd, dir / "herds" / "ten.in");
    // Readable by the judge alone: the contestant's copy must still be
    // readable to it (the probe checks).
    fs::permissions(dir / "herds" / "ten.in", fs::perms::owner_read | fs::perms::owner_write);
  }

  // Judges `contestant` over the herds (one, unless a scenario adds
  // more); the first row of the report, all of them in `rows`.
  ReportRow judge(const std::string& contestant, std::vector<std::string> options = {}) {
    runJudgeAll(contestant, options);
    rows = readReport(dir / "report.csv");
    const auto herds = std::distance(fs::directory_iterator(dir / "herds"), fs::directory_iterator());
    EXPECT_EQ(rows.size(), static_cast<std::size_t>(herds)) << last.out << last.err;
    return rows.empty() ? ReportRow{} : rows[0];
  }

  // Judges `contestant`, which the start check refuses: judge-all judges
  // nothing and says why on standard error, which comes back.
  std::string refusal(const std::string& contestant, std::vector<std::string> options = {}) {
    runJudgeAll(contestant, options);
    EXPECT_EQ(last.exitCode, 2) << contestant << last.out << last.err;
    EXPECT_EQ(last.out, "") << contestant;
    return last.err;
  }

  // The start check's folder of the last judging, kept for a refusal.
  fs::path keptCheck(const std::string& file) const {
    return dir / ("kept-" + std::to_string(runs)) / "start-check" / file;
  }

  // A file that the run over the first herd kept, in the folder of the
  // last judging.
  fs::path kept(const std::string& file) const {
    return dir / ("kept-" + std::to_string(runs)) / "001-ten" / file;
  }

  std::string hostile(const std::string& arguments) { return hostileProgram.string() + " " + arguments; }

 private:
  void runJudgeAll(const std::string& contestant, const std::vector<std::string>& options) {
    ++runs;
    const fs::path keptFolder = dir / ("kept-" + std::to_string(runs));
    std::vector<std::string> argv = {targetPath("judge-all"), "--report", (dir / "report.csv").string(),
                                     "--keep", keptFolder.string()};
    for (const auto& option : judgeAllBaseOptions(HERDKIT_SANITIZED)) argv.push_back(option);
    argv.insert(argv.end(), options.begin(), options.end());
    argv.insert(argv.end(), {contestant, (dir / "herds").string()});
    last = run(argv, {dir.path(), "", 300000});
    EXPECT_FALSE(last.timedOut) << contestant;
    // Nothing of the run is left: no kit program in its folder, no process
    // of the contestant anywhere.
    for (const auto& entry : fs::directory_iterator(keptFolder)) {
      EXPECT_EQ(processesIn(entry.path()), std::vector<std::string>{}) << contestant;
    }
    EXPECT_EQ(processesOf(hostileProgram.string()), std::vector<std::string>{}) << contestant;
    EXPECT_EQ(processesOf(model.string()), std::vector<std::string>{}) << contestant;
  }

 protected:

  TempDir dir;
  const fs::path hostileProgram = dir / "programs" / "hostile_contestant";
  const fs::path model = dir / "programs" / "model-contestant";
  RunResult last;
  std::vector<ReportRow> rows;
  int runs = 0;
};

}  // namespace testsupport
