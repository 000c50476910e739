// The validators and the manager driven as each contest system's runner
// drives them, with the model contestant and the faulty ones; and the
// packages that herdpack makes from samples/, checked against their
// formats' rules, with the sources they carry compiled as the systems do.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "e2e.h"

using namespace testsupport;
namespace fs = std::filesystem;

namespace {

const std::string kSamples = std::string(HERDKIT_SOURCE_DIR) + "/samples";
const std::string kHerd = kSamples + "/herds/10-cows-3-attributes.in";
constexpr int kLimitMs = 30000;

std::string bin(const std::string& program) { return std::string(HERDKIT_BIN_DIR) + "/" + program; }
std::string helper(const std::string& program) { return std::string(HERDKIT_HELPER_DIR) + "/" + program; }

struct Contestant {
  Contestant(std::string name, std::vector<std::string> argv, int limitMs = kLimitMs,
             std::string script = "")
      : name(std::move(name)), argv(std::move(argv)), limitMs(limitMs), script(std::move(script)) {}
  std::string name;
  std::vector<std::string> argv;
  int limitMs;
  std::string script;  // when set: written to a file whose path is the last argument
};

struct Expected {
  int score;            // of 10
  std::string message;  // the start of the judge message, as the feedback file holds it
};

struct Case {
  Contestant contestant;
  Expected expected;
};

const std::vector<Case>& cases() {
  static const std::string inputFormat = "Wrong: unexpected input format: ";
  static const std::vector<Case> all = {
      {{"model", {bin("model-contestant"), "-"}}, {10, "10\nOK"}},
      {{"asks_one_too_many", {helper("asks_one_too_many"), "-"}}, {8, "8\nOK"}},
      {{"claims_wrong_cow", {helper("claims_wrong_cow"), "-"}},
       {0, "WRONG\nYour program claims the solution is cow "}},
      {{"claims_too_early", {helper("claims_too_early"), "-"}},
       {0, "WRONG\nThe following cows are still consistent with the answers given:\n     1 2 3"}},
      {{"sends_malformed_line", {helper("sends_malformed_line"), "-"}}, {0, inputFormat + "Q 1 x\n"}},
      {{"crashes_after_a_question", {helper("crashes_after_a_question"), "-"}}, {0, inputFormat + "\n"}},
      {{"never_answers", {helper("never_answers")}, 1000}, {0, inputFormat + "\n"}},
      // Control bytes and a backslash reach the judge only escaped.
      {{"sends_control_bytes", {helper("plays_script")}, kLimitMs, "Q\x01\x1b[31m 1 x\\\n"},
       {0, inputFormat + "Q\\x01\\x1B[31m 1 x\\x5C\n"}},
  };
  return all;
}

std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The runner's report ("validator: exit 42" ...) is its standard output.
RunResult runPair(const std::string& runner, const std::vector<std::string>& first,
                  const Contestant& contestant, const TempDir& dir, const fs::path& workDir) {
  std::vector<std::string> argv = {helper(runner), std::to_string(contestant.limitMs)};
  argv = joined(joined(joined(argv, first), {"--"}), contestant.argv);
  if (!contestant.script.empty()) {
    fs::path script = dir / "script.txt";
    writeFile(script, contestant.script);
    argv.push_back(script.string());
  }
  RunOptions options;
  options.workDir = workDir;
  options.timeoutMs = 3 * kLimitMs;
  return run(argv, options);
}

std::set<std::string> entries(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
  return names;
}

// problemtools: validator input answer feedback_dir/ [extra] < team > team,
// in a working folder that is not the validator's.
RunResult runLikeProblemtools(const std::string& validator, const std::string& herd,
                              const Contestant& contestant, const TempDir& dir) {
  fs::create_directories(dir / "feedback");
  fs::create_directories(dir / "work");
  return runPair("runs_validator_against_contestant",
                 {validator, herd, herd, (dir / "feedback").string() + "/", "extra_flag"}, contestant,
                 dir, dir / "work");
}

// DOMjudge's runpipe: runjury testin testout feedbackdir, no separator at
// the end and no further arguments.
RunResult runLikeDomjudge(const std::string& validator, const std::string& herd,
                          const Contestant& contestant, const TempDir& dir) {
  fs::create_directories(dir / "feedback");
  fs::create_directories(dir / "work");
  return runPair("runs_validator_against_contestant",
                 {validator, herd, herd, (dir / "feedback").string()}, contestant, dir,
                 dir / "work");
}

RunResult runLikeCms(const std::string& manager, const std::string& herd, const Contestant& contestant,
                     const TempDir& dir) {
  return runPair("runs_cms_communication", {manager, herd}, contestant, dir, dir.path());
}

std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

std::string oneLine(std::string text) {
  while (!text.empty() && text.back() == '\n') text.pop_back();
  std::string out;
  for (char c : text) out += c == '\n' ? std::string(" / ") : std::string(1, c);
  return out;
}

class PosixContestSystemsTest : public testing::TestWithParam<int> {
 protected:
  const Case& testCase() { return cases()[GetParam()]; }
  // The entries that a run may leave in the test's folder.
  std::set<std::string> expectedEntries(const Case& c, std::set<std::string> folders) {
    if (!c.contestant.script.empty()) folders.insert("script.txt");
    return folders;
  }
  TempDir dir_;
};

TEST_P(PosixContestSystemsTest, ProblemtoolsGetsTheVerdictAndAScoreOnlyWhenAccepted) {
  const Case& c = testCase();
  RunResult r = runLikeProblemtools(bin("herd-kattis-validator"), kHerd, c.contestant, dir_);
  bool accepted = c.expected.score > 0;
  EXPECT_EQ(firstLine(r.out), accepted ? "validator: exit 42" : "validator: exit 43") << r.out;
  EXPECT_EQ(readFile(dir_ / "feedback/judgemessage.txt").rfind(c.expected.message, 0), 0u)
      << readFile(dir_ / "feedback/judgemessage.txt");
  std::set<std::string> files = {"judgemessage.txt"};
  if (accepted) files.insert("score.txt");
  EXPECT_EQ(entries(dir_ / "feedback"), files);
  if (accepted) {
    EXPECT_EQ(readFile(dir_ / "feedback/score.txt"), std::to_string(c.expected.score) + "\n");
  }
  // Nothing lands in the working folder or beside the feedback folder.
  EXPECT_TRUE(entries(dir_ / "work").empty());
  EXPECT_EQ(entries(dir_.path()), expectedEntries(c, {"feedback", "work"}));
}

TEST_P(PosixContestSystemsTest, DomjudgeGetsTheVerdictAndAScoreEitherWay) {
  const Case& c = testCase();
  RunResult r = runLikeDomjudge(bin("herd-domjudge-validator"), kHerd, c.contestant, dir_);
  EXPECT_EQ(firstLine(r.out), c.expected.score > 0 ? "validator: exit 42" : "validator: exit 43") << r.out;
  EXPECT_EQ(readFile(dir_ / "feedback/score.txt"), std::to_string(c.expected.score) + "\n");
  EXPECT_EQ(readFile(dir_ / "feedback/judgemessage.txt").rfind(c.expected.message, 0), 0u);
  EXPECT_EQ(entries(dir_.path()), expectedEntries(c, {"feedback", "work"}));
}

TEST_P(PosixContestSystemsTest, CmsGetsAFractionAndAOneLineMessage) {
  const Case& c = testCase();
  RunResult r = runLikeCms(bin("herd-cms-manager"), kHerd, c.contestant, dir_);
  EXPECT_EQ(firstLine(r.out), "manager: exit 0") << r.out;
  std::string fraction = c.expected.score == 10 ? "1.0" : "0." + std::to_string(c.expected.score);
  EXPECT_EQ(readFile(dir_ / "manager.out"), fraction + "\n");
  std::string message = readFile(dir_ / "manager.err");
  ASSERT_FALSE(message.empty());
  EXPECT_EQ(message.find('\n'), message.size() - 1) << "one line: " << message;
  EXPECT_EQ(message.rfind(oneLine(c.expected.message), 0), 0u) << message;
  for (char ch : message.substr(0, message.size() - 1))
    EXPECT_TRUE(ch >= 0x20 && ch < 0x7F) << "a control character in " << message;
}

INSTANTIATE_TEST_SUITE_P(Contestants, PosixContestSystemsTest,
                         testing::Range(0, static_cast<int>(cases().size())),
                         [](const testing::TestParamInfo<int>& info) {
                           return cases()[info.param].contestant.name;
                         });

// A herd that the grader cannot judge is the judge's failure in every
// system: never 42 or 43, never an outcome, and the contestant hears nothing.
class PosixUnjudgeableHerdTest : public testing::Test {
 protected:
  void SetUp() override {
    herd_ = (dir_ / "alike.in").string();
    writeFile(herd_, "3 1\nX\nY\nX\n");
  }
  TempDir dir_;
  std::string herd_;
  // Reads the herd first, and fails when none comes.
  Contestant model_{"model", {bin("model-contestant"), "-"}};
};

TEST_F(PosixUnjudgeableHerdTest, IsAJudgeErrorForProblemtoolsAndDomjudge) {
  for (const std::string validator : {"herd-kattis-validator", "herd-domjudge-validator"}) {
    TempDir dir;
    RunResult r = runLikeProblemtools(bin(validator), herd_, model_, dir);
    EXPECT_EQ(firstLine(r.out), "validator: exit 1") << validator;
    EXPECT_NE(readFile(dir / "feedback/judgemessage.txt").find("cows 1 and 3 are alike"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "feedback/score.txt"));
  }
}

TEST_F(PosixUnjudgeableHerdTest, FailsTheEvaluationInCms) {
  RunResult r = runLikeCms(bin("herd-cms-manager"), herd_, model_, dir_);
  EXPECT_EQ(firstLine(r.out), "manager: exit 1");
  EXPECT_EQ(readFile(dir_ / "manager.out"), "");
  EXPECT_NE(readFile(dir_ / "manager.err").find("alike"), std::string::npos);
}

// ---- Packages -------------------------------------------------------------

RunResult herdpack(const std::vector<std::string>& args, const fs::path& workDir) {
  RunOptions options;
  options.workDir = workDir;
  options.timeoutMs = 120000;
  return run(joined({bin("herdpack")}, args), options);
}

std::vector<std::string> packArgs(const std::string& format, const fs::path& out) {
  return {"--format", format, "--out", out.string(), "--sample", kSamples + "/four-cows.in",
          kSamples + "/herds"};
}

// Compiles one source as DOMjudge (and problemtools) compile a validator.
fs::path compiled(const fs::path& source, const TempDir& dir) {
  fs::path program = dir / (source.stem().string() + "-built");
  RunOptions options;
  options.timeoutMs = 300000;
  RunResult r = run({"g++", "-std=gnu++20", "-O2", "-o", program.string(), source.string()}, options);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  return program;
}

std::vector<std::string> herdNames() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(kSamples + "/herds")) names.push_back(entry.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(PosixHerdpackTest, KattisPackageFollowsTheLegacyFormat) {
  TempDir dir;
  fs::path pkg = dir / "herd";
  RunResult r = herdpack(packArgs("kattis", pkg), dir.path());
  ASSERT_EQ(r.exitCode, 0) << r.err;

  std::string yaml = readFile(pkg / "problem.yaml");
  EXPECT_TRUE(contains(yaml, "\ntype: scoring\n")) << yaml;
  EXPECT_TRUE(contains(yaml, "\nvalidation: custom interactive score\n")) << yaml;
  EXPECT_TRUE(contains(readFile(pkg / "problem_statement/problem.en.tex"), "\\problemname{Find the Cow}"));
  EXPECT_TRUE(contains(readFile(pkg / "data/secret/testdata.yaml"), "on_reject: continue"));

  EXPECT_EQ(entries(pkg / "data/sample"),
            (std::set<std::string>{"four-cows.in", "four-cows.ans", "four-cows.interaction", "testdata.yaml"}));
  std::string interaction = readFile(pkg / "data/sample/four-cows.interaction");
  EXPECT_EQ(interaction.rfind(">4 2\n>X X\n>X Y\n>Y X\n>Y Y\n<Q ", 0), 0u) << interaction;
  EXPECT_TRUE(interaction.ends_with(">DONE\n"));
  for (const std::string& line : {std::string("<"), std::string(">")}) EXPECT_TRUE(contains(interaction, "\n" + line));
  std::set<std::string> secret = {"testdata.yaml"};
  for (const std::string& name : herdNames()) secret.insert({name + ".in", name + ".ans"});
  EXPECT_EQ(entries(pkg / "data/secret"), secret);
  EXPECT_EQ(readFile(pkg / "data/sample/four-cows.ans"), "2\n");  // the herd's optimum

  // One source per validator, compiled and run as problemtools does.
  EXPECT_EQ(entries(pkg / "output_validators/herd_validator"), (std::set<std::string>{"herd_validator.cc"}));
  fs::path inputValidator = compiled(pkg / "input_validators/herd_input/herd_input.cc", dir);
  for (const auto& entry : fs::recursive_directory_iterator(pkg / "data")) {
    if (entry.path().extension() != ".in") continue;
    RunOptions options;
    options.input = readFile(entry.path());
    EXPECT_EQ(run({inputValidator.string()}, options).exitCode, 42) << entry.path();
  }
  RunOptions lax;
  lax.input = "4 2 X X X Y Y X Y Y\n";
  EXPECT_EQ(run({inputValidator.string()}, lax).exitCode, 43);

  fs::path validator = compiled(pkg / "output_validators/herd_validator/herd_validator.cc", dir);
  TempDir judging;
  r = runLikeProblemtools(validator.string(), (pkg / "data/secret/50-cows-8-attributes.in").string(),
                          {"model", {bin("model-contestant"), "-"}}, judging);
  EXPECT_EQ(firstLine(r.out), "validator: exit 42");
  EXPECT_EQ(readFile(judging / "feedback/score.txt"), "10\n");
}

TEST(PosixHerdpackTest, DomjudgeZipImportsWithOneValidatorSource) {
  TempDir dir;
  fs::path zip = dir / "herd.zip";
  RunResult r = herdpack(packArgs("domjudge", zip), dir.path());
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(run({"unzip", "-tq", zip.string()}).exitCode, 0);

  RunResult listing = run({"unzip", "-Z1", zip.string()});
  ASSERT_EQ(listing.exitCode, 0) << listing.err;
  std::set<std::string> listed;
  for (std::size_t pos = 0; pos < listing.out.size();) {
    std::size_t end = listing.out.find('\n', pos);
    listed.insert(listing.out.substr(pos, end - pos));
    pos = end + 1;
  }
  std::set<std::string> expected = {"problem.yaml", "domjudge-problem.ini", "problem.html",
                                    "data/sample/four-cows.in", "data/sample/four-cows.ans",
                                    "data/secret/testdata.yaml",
                                    "output_validators/herd_validator/herd_validator.cc"};
  for (const std::string& name : herdNames()) expected.insert({"data/secret/" + name + ".in", "data/secret/" + name + ".ans"});
  EXPECT_EQ(listed, expected);

  fs::path unpacked = dir / "unpacked";
  ASSERT_EQ(run({"unzip", "-q", zip.string(), "-d", unpacked.string()}).exitCode, 0);
  std::string yaml = readFile(unpacked / "problem.yaml");
  EXPECT_TRUE(contains(yaml, "\nvalidation: custom interactive\n")) << yaml;
  EXPECT_TRUE(contains(yaml, "\ntype: scoring interactive\n")) << yaml;
  EXPECT_TRUE(contains(readFile(unpacked / "domjudge-problem.ini"), "timelimit = 2"));

  fs::path validator = compiled(unpacked / "output_validators/herd_validator/herd_validator.cc", dir);
  TempDir judging;
  r = runLikeDomjudge(validator.string(), (unpacked / "data/secret/40-cows-5-attributes.in").string(),
                      {"asks_one_too_many", {helper("asks_one_too_many"), "-"}}, judging);
  EXPECT_EQ(firstLine(r.out), "validator: exit 42");
  EXPECT_EQ(readFile(judging / "feedback/score.txt"), "8\n");
}

TEST(PosixHerdpackTest, CmsTaskFolderHasACommunicationManager) {
  TempDir dir;
  fs::path task = dir / "herd";
  RunResult r = herdpack(packArgs("cms", task), dir.path());
  ASSERT_EQ(r.exitCode, 0) << r.err;

  std::size_t tests = herdNames().size() + 1;
  std::string yaml = readFile(task / "task.yaml");
  for (const std::string& line : std::vector<std::string>{"name: \"herd\"", "n_input: " + std::to_string(tests), "public_testcases: 0",
                                  "total_value: " + std::to_string(10 * tests), "num_processes: 1",
                                  "user_io: std_io", "token_mode: disabled", "time_limit: 2.0",
                                  "memory_limit: 256"})
    EXPECT_TRUE(contains(yaml, line + "\n")) << line << " in\n" << yaml;
  for (std::size_t i = 0; i < tests; ++i) {
    EXPECT_TRUE(fs::exists(task / ("input/input" + std::to_string(i) + ".txt")));
    EXPECT_TRUE(fs::exists(task / ("output/output" + std::to_string(i) + ".txt")));
  }
  EXPECT_FALSE(fs::exists(task / ("input/input" + std::to_string(tests) + ".txt")));
  EXPECT_EQ(readFile(task / "input/input0.txt"), readFile(kSamples + "/four-cows.in"));
  std::string pdf = readFile(task / "statement/statement.pdf");
  EXPECT_EQ(pdf.rfind("%PDF-1.4\n", 0), 0u);
  EXPECT_TRUE(pdf.ends_with("%%EOF\n"));
  EXPECT_TRUE(fs::is_directory(task / "sol"));
  EXPECT_NE(fs::status(task / "check/manager").permissions() & fs::perms::owner_exec, fs::perms::none);

  TempDir judging;
  r = runLikeCms((task / "check/manager").string(), (task / "input/input8.txt").string(),
                 {"model", {bin("model-contestant"), "-"}}, judging);
  EXPECT_EQ(firstLine(r.out), "manager: exit 0");
  EXPECT_EQ(readFile(judging / "manager.out"), "1.0\n");
}

TEST(PosixHerdpackTest, RefusesAHerdThatCannotBeJudgedAndLeavesNothing) {
  TempDir dir;
  writeFile(dir / "alike.in", "3 1\nX\nY\nX\n");
  for (const std::string format : {"kattis", "domjudge", "cms"}) {
    RunResult r = herdpack({"--format", format, "--out", (dir / "out").string(), (dir / "alike.in").string()},
                           dir.path());
    EXPECT_EQ(r.exitCode, 1) << format;
    EXPECT_TRUE(contains(r.err, "cows 1 and 3 are alike")) << r.err;
    EXPECT_EQ(entries(dir.path()), (std::set<std::string>{"alike.in"}));
  }
}

TEST(PosixHerdpackTest, NeverOverwrites) {
  TempDir dir;
  fs::create_directories(dir / "taken");
  writeFile(dir / "taken/keep.txt", "mine");
  RunResult r = herdpack({"--format", "cms", "--out", (dir / "taken").string(), kSamples + "/four-cows.in"},
                         dir.path());
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(contains(r.err, "exists already")) << r.err;
  EXPECT_EQ(readFile(dir / "taken/keep.txt"), "mine");
}

}  // namespace
