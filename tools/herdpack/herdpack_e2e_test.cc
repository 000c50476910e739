// The validators and the manager driven as each contest system's runner
// drives them, with the model contestant and the faulty ones; and the
// packages that herdpack makes from samples/, checked against their
// formats' rules, with the sources they carry compiled as the systems do.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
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

// Each system's compile command, from its public configuration, with the
// binary and the source put in for {binary} and {file}.
using CompileCommand = std::vector<std::string>;
// problemtools' languages.yaml (C++), for validators and submissions alike.
const CompileCommand kProblemtoolsCpp = {"g++", "-g", "-O2", "-std=gnu++23", "-static", "-o", "{binary}", "{file}",
                                         "-lrt", "-Wl,--whole-archive", "-lpthread", "-Wl,--no-whole-archive"};
// DOMjudge's judgehost for a validator of one C++ file.
const CompileCommand kDomjudgeValidator = {"g++", "-Wall", "-O2", "-std=gnu++20", "{file}", "-o", "{binary}"};
// DOMjudge's default C++ compile script for submissions: no -std, so the
// compiler's default (C++17 before g++ 16).
const CompileCommand kDomjudgeCpp = {"g++", "-x", "c++", "-Wall", "-O2", "-static", "-pipe", "-o", "{binary}", "{file}"};
// CMS's "C++20 / g++" language, for evaluation.
const CompileCommand kCmsCpp20 = {"g++", "-DEVAL", "-std=gnu++20", "-O2", "-pipe", "-static", "-s", "-o", "{binary}", "{file}"};

// The built program, or an empty path (and a failure) when it does not compile.
fs::path compiled(const fs::path& source, const CompileCommand& command, const TempDir& dir) {
  fs::path program = dir / (source.parent_path().filename().string() + "-" + source.stem().string());
  std::vector<std::string> argv;
  for (const std::string& arg : command) argv.push_back(arg == "{binary}" ? program.string() : arg == "{file}" ? source.string() : arg);
  RunOptions options;
  options.timeoutMs = 300000;
  RunResult r = run(argv, options);
  EXPECT_EQ(r.exitCode, 0) << source << "\n" << r.err;
  return r.exitCode == 0 ? program : fs::path();
}

std::vector<std::string> herdNames() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(kSamples + "/herds")) names.push_back(entry.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The files of `folder` whose names end in `extension`, in name order.
std::vector<fs::path> filesIn(const fs::path& folder, const std::string& extension) {
  std::vector<fs::path> files;
  if (!fs::is_directory(folder)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file() && entry.path().extension() == extension) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::string secondLine(const std::string& text) {
  std::size_t start = text.find('\n') + 1;
  return text.substr(start, text.find('\n', start) - start);
}

// One judged run, as problemtools and DOMjudge decide it when the contestant
// ends first: an odd validator end is the judge's error, then the
// contestant's time limit, then its crash or non-zero exit, then the
// validator's verdict with its score.
struct Judged {
  std::string verdict;  // AC, WA, TLE, RTE or JE
  int score = 0;        // of an AC, or of a WA that has a score.txt
};

Judged judged(const RunResult& run, const fs::path& feedback) {
  std::string validator = firstLine(run.out), contestant = secondLine(run.out);
  Judged j;
  if (validator != "validator: exit 42" && validator != "validator: exit 43") {
    j.verdict = "JE";
  } else if (contestant == "contestant: killed at the limit") {
    j.verdict = "TLE";
  } else if (contestant != "contestant: exit 0") {
    j.verdict = "RTE";
  } else {
    j.verdict = validator == "validator: exit 42" ? "AC" : "WA";
  }
  if (fs::exists(feedback / "score.txt")) j.score = std::stoi(readFile(feedback / "score.txt"));
  return j;
}

using SystemRun = RunResult (*)(const std::string&, const std::string&, const Contestant&, const TempDir&);

// Every test of data/ (samples first) judged with the submission.
std::vector<std::pair<fs::path, Judged>> judgeEveryTest(SystemRun runLikeSystem, const fs::path& validator,
                                                        const fs::path& data, const fs::path& program,
                                                        bool expectTimeLimit) {
  std::vector<std::pair<fs::path, Judged>> results;
  Contestant contestant{program.filename().string(), {program.string()}, expectTimeLimit ? 1000 : kLimitMs};
  for (const char* group : {"sample", "secret"}) {
    for (const fs::path& test : filesIn(data / group, ".in")) {
      TempDir judging;
      RunResult r = runLikeSystem(validator.string(), test.string(), contestant, judging);
      results.push_back({test, judged(r, judging / "feedback")});
    }
  }
  return results;
}

bool isSecret(const fs::path& test) { return test.parent_path().filename() == "secret"; }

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
  fs::path inputValidator = compiled(pkg / "input_validators/herd_input/herd_input.cc", kProblemtoolsCpp, dir);
  ASSERT_FALSE(inputValidator.empty());
  for (const auto& entry : fs::recursive_directory_iterator(pkg / "data")) {
    if (entry.path().extension() != ".in") continue;
    RunOptions options;
    options.input = readFile(entry.path());
    EXPECT_EQ(run({inputValidator.string()}, options).exitCode, 42) << entry.path();
  }
  RunOptions lax;
  lax.input = "4 2 X X X Y Y X Y Y\n";
  EXPECT_EQ(run({inputValidator.string()}, lax).exitCode, 43);

  // Every verdict folder that problemtools checks has a submission.
  EXPECT_EQ(entries(pkg / "submissions"), (std::set<std::string>{"accepted", "partially_accepted", "wrong_answer",
                                                                  "run_time_error", "time_limit_exceeded"}));
}

// A folder of submissions/ and the verdict of each herd that it wants.
struct SubmissionFolder {
  const char* folder;
  const char* verdict;
};

std::string folderName(const testing::TestParamInfo<SubmissionFolder>& info) { return info.param.folder; }

// problemtools' verifyproblem judges every submission of submissions/ and
// wants its folder's verdict, and (through the groups' range) the full score
// from an accepted one and less from a partially accepted one. A test per
// folder, so that their compilations run side by side.
class PosixKattisSubmissionsTest : public testing::TestWithParam<SubmissionFolder> {};

TEST_P(PosixKattisSubmissionsTest, EarnTheirFoldersVerdict) {
  const SubmissionFolder& expected = GetParam();
  TempDir dir;
  fs::path pkg = dir / "herd";
  ASSERT_EQ(herdpack(packArgs("kattis", pkg), dir.path()).exitCode, 0);
  std::vector<fs::path> sources = filesIn(pkg / "submissions" / expected.folder, ".cpp");
  ASSERT_FALSE(sources.empty());
  fs::path validator = compiled(pkg / "output_validators/herd_validator/herd_validator.cc", kProblemtoolsCpp, dir);
  ASSERT_FALSE(validator.empty());
  const std::string folder = expected.folder;
  const int fullScore = 10 * static_cast<int>(herdNames().size());
  for (const fs::path& source : sources) {
    fs::path program = compiled(source, kProblemtoolsCpp, dir);
    if (program.empty()) continue;
    int secretScore = 0;
    for (const auto& [test, result] : judgeEveryTest(runLikeProblemtools, validator, pkg / "data", program,
                                                     folder == "time_limit_exceeded")) {
      EXPECT_EQ(result.verdict, expected.verdict) << source.filename() << " on " << test.filename();
      if (isSecret(test) && result.verdict == "AC") secretScore += result.score;
    }
    if (folder == "accepted") {
      EXPECT_EQ(secretScore, fullScore) << source.filename();
    } else if (folder == "partially_accepted") {
      EXPECT_GT(secretScore, 0) << source.filename();
      EXPECT_LT(secretScore, fullScore) << source.filename();
    }
  }
}

const SubmissionFolder kKattisFolders[] = {{"accepted", "AC"},
                                           {"partially_accepted", "AC"},
                                           {"wrong_answer", "WA"},
                                           {"run_time_error", "RTE"},
                                           {"time_limit_exceeded", "TLE"}};
INSTANTIATE_TEST_SUITE_P(Folders, PosixKattisSubmissionsTest, testing::ValuesIn(kKattisFolders), folderName);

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
                                    "data/testdata.yaml", "data/sample/four-cows.in", "data/sample/four-cows.ans",
                                    "data/secret/testdata.yaml",
                                    "output_validators/herd_validator/herd_validator.cc"};
  for (const std::string& name : herdNames()) expected.insert({"data/secret/" + name + ".in", "data/secret/" + name + ".ans"});
  for (const std::string submission :
       {"accepted/model_contestant", "accepted/asks_one_too_many", "wrong_answer/claims_wrong_cow",
        "wrong_answer/claims_too_early", "wrong_answer/sends_malformed_line", "time_limit_exceeded/never_answers"})
    expected.insert("submissions/" + submission + ".cpp");
  EXPECT_EQ(listed, expected);

  fs::path unpacked = dir / "unpacked";
  ASSERT_EQ(run({"unzip", "-q", zip.string(), "-d", unpacked.string()}).exitCode, 0);
  std::string yaml = readFile(unpacked / "problem.yaml");
  EXPECT_TRUE(contains(yaml, "\nvalidation: custom interactive\n")) << yaml;
  EXPECT_TRUE(contains(yaml, "\ntype: scoring interactive\n")) << yaml;
  EXPECT_TRUE(contains(readFile(unpacked / "domjudge-problem.ini"), "timelimit = 2"));
}

// The value after DOMjudge's annotation `tag` in a jury submission.
std::string annotation(const std::string& source, const std::string& tag) {
  std::size_t at = source.find(tag);
  if (at == std::string::npos) return "";
  at += tag.size();
  return source.substr(at, source.find('\n', at) - at);
}

// DOMjudge judges each jury submission and checks the judging's result and
// score against the ones that the source names. The problem's result is the
// first rejected secret herd's (or CORRECT), its score the sum of the secret
// herds' score.txt of correct and wrong answers; samples are in no group.
// A test per folder, whose name the import turns into the expected result.
class PosixDomjudgeSubmissionsTest : public testing::TestWithParam<SubmissionFolder> {};

TEST_P(PosixDomjudgeSubmissionsTest, GetTheirExpectedResultAndScore) {
  TempDir dir;
  fs::path unpacked = dir / "unpacked";
  ASSERT_EQ(herdpack(packArgs("domjudge", dir / "herd.zip"), dir.path()).exitCode, 0);
  ASSERT_EQ(run({"unzip", "-q", (dir / "herd.zip").string(), "-d", unpacked.string()}).exitCode, 0);
  std::vector<fs::path> sources = filesIn(unpacked / "submissions" / GetParam().folder, ".cpp");
  ASSERT_FALSE(sources.empty());
  fs::path validator = compiled(unpacked / "output_validators/herd_validator/herd_validator.cc", kDomjudgeValidator, dir);
  ASSERT_FALSE(validator.empty());
  const std::map<std::string, std::string> resultOfVerdict = {
      {"AC", "CORRECT"}, {"WA", "WRONG-ANSWER"}, {"TLE", "TIMELIMIT"}, {"RTE", "RUN-ERROR"}, {"JE", "COMPARE-ERROR"}};
  for (const fs::path& source : sources) {
    std::string text = readFile(source);
    std::string expectedResult = annotation(text, "@EXPECTED_RESULTS@: ");
    std::string expectedScore = annotation(text, "@EXPECTED_SCORE@: ");
    EXPECT_EQ(expectedResult, GetParam().verdict) << source.filename();
    fs::path program = compiled(source, kDomjudgeCpp, dir);
    if (program.empty()) continue;
    std::string result = "CORRECT";
    int score = 0;
    for (const auto& [test, judgedRun] : judgeEveryTest(runLikeDomjudge, validator, unpacked / "data", program,
                                                        expectedResult == "TIMELIMIT")) {
      std::string runResult = resultOfVerdict.at(judgedRun.verdict);
      if (!isSecret(test)) continue;
      if (result == "CORRECT") result = runResult;
      if (runResult == "CORRECT" || runResult == "WRONG-ANSWER") score += judgedRun.score;
    }
    EXPECT_EQ(result, expectedResult) << source.filename();
    EXPECT_EQ(std::to_string(score), expectedScore) << source.filename();
  }
}

const SubmissionFolder kDomjudgeFolders[] = {
    {"accepted", "CORRECT"}, {"wrong_answer", "WRONG-ANSWER"}, {"time_limit_exceeded", "TIMELIMIT"}};
INSTANTIATE_TEST_SUITE_P(Folders, PosixDomjudgeSubmissionsTest, testing::ValuesIn(kDomjudgeFolders), folderName);

TEST(PosixHerdpackTest, CmsTaskFolderHasACommunicationManager) {
  TempDir dir;
  fs::path task = dir / "herd";
  RunResult r = herdpack(packArgs("cms", task), dir.path());
  ASSERT_EQ(r.exitCode, 0) << r.err;

  std::size_t tests = herdNames().size() + 1;
  std::string yaml = readFile(task / "task.yaml");
  for (const std::string& line : std::vector<std::string>{"name: \"herd\"", "n_input: " + std::to_string(tests), "public_testcases: \"0\"",
                                  "total_value: " + std::to_string(10 * tests), "num_processes: 1",
                                  "user_io: std_io", "token_mode: disabled", "time_limit: 2.0",
                                  "memory_limit: 256", "primary_language: \"en\""})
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
  EXPECT_NE(fs::status(task / "check/manager").permissions() & fs::perms::owner_exec, fs::perms::none);

  // The reference solution in sol/, compiled as CMS compiles C++20, scores
  // every test in full against the packed manager.
  EXPECT_EQ(entries(task / "sol"), (std::set<std::string>{"README.txt", "model_contestant.cpp"}));
  fs::path model = compiled(task / "sol/model_contestant.cpp", kCmsCpp20, dir);
  ASSERT_FALSE(model.empty());
  for (const fs::path& input : filesIn(task / "input", ".txt")) {
    TempDir judging;
    r = runLikeCms((task / "check/manager").string(), input.string(), {"model", {model.string()}}, judging);
    EXPECT_EQ(firstLine(r.out), "manager: exit 0") << input.filename();
    EXPECT_EQ(readFile(judging / "manager.out"), "1.0\n") << input.filename();
  }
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

// Each of these would make a package that its system refuses or files
// wrongly, so herdpack refuses the command line and writes nothing.
TEST(PosixHerdpackTest, RefusesOptionsThatAPackageCannotCarry) {
  struct Row {
    std::vector<std::string> options;
    std::string message;
  };
  const Row rows[] = {
      {{"--license", "mit"}, "--license takes one of unknown, public domain, cc0, cc by, cc by-sa, educational, permission"},
      {{"--license", "cc by"}, "--license cc by needs --rights-owner"},
      {{"--license", "public domain", "--rights-owner", "Farmer"}, "public domain has no --rights-owner"},
      {{"--language", "EN"}, "--language takes"},
      {{"--language", "../en"}, "--language takes"},
      {{"--language", "pt_BR"}, "--language takes"},
  };
  for (const Row& row : rows) {
    TempDir dir;
    RunResult r = herdpack(joined({"--format", "kattis", "--out", (dir / "out").string(), kSamples + "/four-cows.in"},
                                  row.options),
                           dir.path());
    EXPECT_EQ(r.exitCode, 2) << row.message;
    EXPECT_TRUE(contains(r.err, row.message)) << r.err;
    EXPECT_TRUE(entries(dir.path()).empty()) << row.message;
  }
}

}  // namespace
