#include "package.h"

#include <map>
#include <stdexcept>

#include "contest_run.h"
#include "name_uuid.h"
#include "statement.h"

namespace herdpack {
namespace {

// The namespace of herdpack's problem UUIDs, which are made from the short
// name: packing the same problem again keeps its UUID.
const char kProblemNamespace[] = "69287d87-d309-4de9-a06f-b9e59308122f";

std::string filledStatement(const PackOptions& options) {
  return fillTemplate(options.statementTemplate,
                      {{"title", options.title},
                       {"name", options.shortName},
                       {"time_limit", std::to_string(options.timeLimitSeconds)},
                       {"memory_limit", std::to_string(options.memoryLimitMb)},
                       {"full_score", std::to_string(kFullScore)}});
}

// A YAML string in double quotes, so that a title with ':' or '#' stays a
// string; a control character is escaped, as a line break inside the quotes
// would be folded into a blank.
std::string yamlString(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    unsigned char u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20 || u == 0x7F) {
      const char hex[] = "0123456789ABCDEF";
      out += "\\x";
      out += hex[u >> 4];
      out += hex[u & 0x0F];
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string answerText(const HerdTest& test) { return std::to_string(test.optimum) + "\n"; }

std::string points(std::size_t herds) { return std::to_string(kFullScore * herds); }

// .in and .ans of each herd in `folder`; samples also show the exchange.
void addTestData(Package& package, const std::string& folder, const std::vector<HerdTest>& tests,
                 bool withInteraction) {
  for (const HerdTest& test : tests) {
    std::string base = folder + "/" + test.name;
    package.push_back({base + ".in", test.text});
    package.push_back({base + ".ans", answerText(test)});
    if (withInteraction) package.push_back({base + ".interaction", test.interaction});
  }
}

// problemtools' test groups: every herd scores by itself, a rejected one
// counting 0 without stopping the judging; a group is accepted with the sum
// of its points when any herd was; the samples' points do not count. The
// range is each group's full score, against which problemtools checks the
// submissions' scores (a partially accepted one must fall short of it).
std::string kattisTestdata(const char* graderFlags, std::size_t herds) {
  return std::string("on_reject: continue\ngrader_flags: ") + graderFlags + "\nrange: 0 " + points(herds) + "\n";
}

// DOMjudge's: the problem's score is the sum of the herds' points; the
// parent group is set from data/testdata.yaml alone, and a group that is
// not told to continue stops at its first rejected herd. Samples belong to
// no group and do not count.
const char kDomjudgeTestdata[] = "on_reject: continue\ngrader_flags: sum\n";

// problem.yaml of the legacy format, which Kattis and DOMjudge read with
// their own words for the problem's type and validation.
std::string problemYaml(const PackOptions& options, const char* type, const char* validation) {
  std::string yaml = "# Made by herdpack.\nname: " + yamlString(options.title) +
                     "\nuuid: " + nameBasedUuid(kProblemNamespace, options.shortName) + "\ntype: " + type +
                     "\nvalidation: " + validation + "\n";
  if (!options.license.empty()) yaml += "license: " + options.license + "\n";
  if (!options.rightsOwner.empty()) yaml += "rights_owner: " + yamlString(options.rightsOwner) + "\n";
  return yaml + "limits:\n  memory: " + std::to_string(options.memoryLimitMb) + "\n";
}

// What a shipped contestant earns on every herd, and how each system files
// it. The model always needs the optimum; asks_one_too_many one question
// more (8 points); the rest end without a correct claim.
struct Expectation {
  const char* name;
  int pointsPerHerd;
  const char* kattisFolder;
  // DOMjudge's folder and result; no folder: not shipped. A contestant that
  // dies mid-dialogue is not: DOMjudge passes its end on to the validator at
  // once, so whether the validator's wrong answer or the contestant's run
  // error comes first is a race. (problemtools holds the pipe until it has
  // reaped the contestant, so there it is always a run-time error.)
  const char* domjudgeFolder;
  const char* domjudgeResult;
};

const Expectation kExpectations[] = {
    {"model_contestant", kFullScore, "accepted", "accepted", "CORRECT"},
    {"asks_one_too_many", 8, "partially_accepted", "accepted", "CORRECT"},
    {"claims_wrong_cow", 0, "wrong_answer", "wrong_answer", "WRONG-ANSWER"},
    {"claims_too_early", 0, "wrong_answer", "wrong_answer", "WRONG-ANSWER"},
    {"sends_malformed_line", 0, "wrong_answer", "wrong_answer", "WRONG-ANSWER"},
    {"crashes_after_a_question", 0, "run_time_error", nullptr, nullptr},
    {"never_answers", 0, "time_limit_exceeded", "time_limit_exceeded", "TIMELIMIT"},
};

const Expectation& expectationOf(const Submission& submission) {
  for (const Expectation& e : kExpectations) {
    if (submission.name == e.name) return e;
  }
  throw std::logic_error("herdpack: no expected result for the submission " + submission.name);
}

std::string submissionFile(const std::string& folder, const Submission& submission) {
  return "submissions/" + folder + "/" + submission.name + ".cpp";
}

}  // namespace

const std::vector<std::string>& knownLicenses() {
  static const std::vector<std::string> licenses = {"unknown", "public domain", "cc0", "cc by",
                                                    "cc by-sa", "educational", "permission"};
  return licenses;
}

Package kattisPackage(const PackOptions& options, const std::vector<HerdTest>& samples,
                      const std::vector<HerdTest>& secret, const ShippedFiles& shipped) {
  Package p;
  p.push_back({"problem.yaml", problemYaml(options, "scoring", "custom interactive score")});
  p.push_back({".timelimit", std::to_string(options.timeLimitSeconds) + "\n"});
  p.push_back({"problem_statement/problem." + options.language + ".tex", statementLatex(filledStatement(options))});
  p.push_back({"data/testdata.yaml", kattisTestdata("ignore_sample accept_if_any_accepted", secret.size())});
  p.push_back({"data/sample/testdata.yaml", kattisTestdata("accept_if_any_accepted", samples.size())});
  addTestData(p, "data/sample", samples, true);
  p.push_back({"data/secret/testdata.yaml", kattisTestdata("accept_if_any_accepted", secret.size())});
  addTestData(p, "data/secret", secret, false);
  p.push_back({"input_validators/herd_input/herd_input.cc", shipped.inputValidator});
  p.push_back({"output_validators/herd_validator/herd_validator.cc", shipped.kattis});
  // verifyproblem runs each and checks it against its folder's verdict and,
  // through the groups' ranges, the full score.
  for (const Submission& submission : shipped.submissions)
    p.push_back({submissionFile(expectationOf(submission).kattisFolder, submission), submission.source});
  return p;
}

Package domjudgePackage(const PackOptions& options, const std::vector<HerdTest>& samples,
                        const std::vector<HerdTest>& secret, const ShippedFiles& shipped) {
  Package p;
  // "custom interactive score" is not a validation that DOMjudge knows, and
  // it reads the problem's kinds from type instead.
  p.push_back({"problem.yaml", problemYaml(options, "scoring interactive", "custom interactive")});
  p.push_back({"domjudge-problem.ini", "timelimit = " + std::to_string(options.timeLimitSeconds) + "\n"});
  p.push_back({"problem.html", statementHtml(filledStatement(options))});
  p.push_back({"data/testdata.yaml", kDomjudgeTestdata});
  addTestData(p, "data/sample", samples, false);
  p.push_back({"data/secret/testdata.yaml", kDomjudgeTestdata});
  addTestData(p, "data/secret", secret, false);
  p.push_back({"output_validators/herd_validator/herd_validator.cc", shipped.domjudge});
  // Jury submissions: the import submits each, and the judging verifier
  // compares its judging with the result and the score that it names.
  for (const Submission& submission : shipped.submissions) {
    const Expectation& expected = expectationOf(submission);
    if (expected.domjudgeFolder == nullptr) continue;
    std::string header = "// herdkit's " + submission.name + ", a jury submission. Expected:\n"
                         "// @EXPECTED_RESULTS@: " + expected.domjudgeResult + "\n"
                         "// @EXPECTED_SCORE@: " + std::to_string(expected.pointsPerHerd * secret.size()) + "\n";
    p.push_back({submissionFile(expected.domjudgeFolder, submission), header + submission.source});
  }
  return p;
}

Package cmsPackage(const PackOptions& options, const std::vector<HerdTest>& samples,
                   const std::vector<HerdTest>& secret, const ShippedFiles& shipped) {
  Package p;
  std::vector<HerdTest> tests = samples;
  tests.insert(tests.end(), secret.begin(), secret.end());
  std::string yaml = "# Made by herdpack. Each test is worth " + std::to_string(kFullScore) +
                     " points (total_value / n_input);\n"
                     "# the manager's outcome of 0.0 to 1.0 scales them.\n"
                     "name: " + yamlString(options.shortName) + "\ntitle: " + yamlString(options.title) +
                     "\nprimary_language: " + yamlString(options.language) +
                     "\nn_input: " + std::to_string(tests.size());
  if (!samples.empty()) {
    // A string even for one sample: the loader splits it at commas.
    std::string numbers;
    for (std::size_t i = 0; i < samples.size(); ++i) numbers += (i ? "," : "") + std::to_string(i);
    yaml += "\npublic_testcases: " + yamlString(numbers);
  }
  yaml += "\nscore_mode: max\ntoken_mode: disabled\ntime_limit: " +
          std::to_string(options.timeLimitSeconds) + ".0\nmemory_limit: " +
          std::to_string(options.memoryLimitMb) + "\ntotal_value: " + points(tests.size()) +
          "\nnum_processes: 1\nuser_io: std_io\n";
  p.push_back({"task.yaml", yaml});
  p.push_back({"statement/statement.pdf", statementPdf(filledStatement(options))});
  for (std::size_t i = 0; i < tests.size(); ++i) {
    p.push_back({"input/input" + std::to_string(i) + ".txt", tests[i].text});
    p.push_back({"output/output" + std::to_string(i) + ".txt", answerText(tests[i])});
  }
  p.push_back({"check/manager", shipped.cmsManagerExecutable, true});
  p.push_back({"check/manager.cpp", shipped.cms});
  // The loader imports from sol/ only graders, stubs and headers; the
  // reference solution is kept there for the judges, who submit it by hand.
  // CMS has no place that declares a submission's expected score, so the
  // faulty contestants stay out.
  for (const Submission& submission : shipped.submissions) {
    if (expectationOf(submission).pointsPerHerd == kFullScore)
      p.push_back({"sol/" + submission.name + ".cpp", submission.source});
  }
  p.push_back({"sol/README.txt",
               "Contestants read and write standard input and output (user_io: std_io);\n"
               "this task needs no stub. model_contestant.cpp is the reference solution:\n"
               "it reads the herd from standard input and scores " + std::to_string(kFullScore) +
                   " points on every test.\n"});
  return p;
}

}  // namespace herdpack
