#include "package.h"

#include <map>

#include "statement.h"

namespace herdpack {
namespace {

std::string filledStatement(const PackOptions& options) {
  return fillTemplate(options.statementTemplate,
                      {{"title", options.title},
                       {"name", options.shortName},
                       {"time_limit", std::to_string(options.timeLimitSeconds)},
                       {"memory_limit", std::to_string(options.memoryLimitMb)},
                       {"full_score", "10"}});
}

// A YAML string in double quotes, so that a title with ':' or '#' stays a
// string.
std::string yamlString(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string answerText(const HerdTest& test) { return std::to_string(test.optimum) + "\n"; }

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

// Every herd scores by itself: a rejected one counts 0 and judging goes on,
// a group is accepted with the sum of its points when any herd was, and the
// samples' points do not count.
const char kKattisRootTestdata[] =
    "on_reject: continue\ngrader_flags: ignore_sample accept_if_any_accepted\n";
const char kKattisGroupTestdata[] = "on_reject: continue\ngrader_flags: accept_if_any_accepted\n";

// problem.yaml of the legacy format, which Kattis and DOMjudge read with
// their own words for the problem's type and validation.
std::string problemYaml(const PackOptions& options, const char* type, const char* validation) {
  return "# Made by herdpack.\nname: " + yamlString(options.title) + "\ntype: " + type +
         "\nvalidation: " + validation + "\nlimits:\n  memory: " + std::to_string(options.memoryLimitMb) + "\n";
}

}  // namespace

Package kattisPackage(const PackOptions& options, const std::vector<HerdTest>& samples,
                      const std::vector<HerdTest>& secret, const ValidatorSources& sources) {
  Package p;
  p.push_back({"problem.yaml", problemYaml(options, "scoring", "custom interactive score")});
  p.push_back({".timelimit", std::to_string(options.timeLimitSeconds) + "\n"});
  p.push_back({"problem_statement/problem.en.tex", statementLatex(filledStatement(options))});
  p.push_back({"data/testdata.yaml", kKattisRootTestdata});
  p.push_back({"data/sample/testdata.yaml", kKattisGroupTestdata});
  addTestData(p, "data/sample", samples, true);
  p.push_back({"data/secret/testdata.yaml", kKattisGroupTestdata});
  addTestData(p, "data/secret", secret, false);
  p.push_back({"input_validators/herd_input/herd_input.cc", sources.inputValidator});
  p.push_back({"output_validators/herd_validator/herd_validator.cc", sources.kattis});
  return p;
}

Package domjudgePackage(const PackOptions& options, const std::vector<HerdTest>& samples,
                        const std::vector<HerdTest>& secret, const ValidatorSources& sources) {
  Package p;
  // "custom interactive score" is not a validation that DOMjudge knows, and
  // it reads the problem's kinds from type instead.
  p.push_back({"problem.yaml", problemYaml(options, "scoring interactive", "custom interactive")});
  p.push_back({"domjudge-problem.ini", "timelimit = " + std::to_string(options.timeLimitSeconds) + "\n"});
  p.push_back({"problem.html", statementHtml(filledStatement(options))});
  addTestData(p, "data/sample", samples, false);
  p.push_back({"data/secret/testdata.yaml", "grader_flags: sum\n"});
  addTestData(p, "data/secret", secret, false);
  p.push_back({"output_validators/herd_validator/herd_validator.cc", sources.domjudge});
  return p;
}

Package cmsPackage(const PackOptions& options, const std::vector<HerdTest>& samples,
                   const std::vector<HerdTest>& secret, const ValidatorSources& sources) {
  Package p;
  std::vector<HerdTest> tests = samples;
  tests.insert(tests.end(), secret.begin(), secret.end());
  std::string yaml = "# Made by herdpack. Each test is worth 10 points (total_value / n_input);\n"
                     "# the manager's outcome of 0.0 to 1.0 scales them.\n"
                     "name: " + yamlString(options.shortName) + "\ntitle: " + yamlString(options.title) +
                     "\nn_input: " + std::to_string(tests.size());
  if (!samples.empty()) {
    yaml += "\npublic_testcases: ";
    for (std::size_t i = 0; i < samples.size(); ++i) yaml += (i ? "," : "") + std::to_string(i);
  }
  yaml += "\nscore_mode: max\ntoken_mode: disabled\ntime_limit: " +
          std::to_string(options.timeLimitSeconds) + ".0\nmemory_limit: " +
          std::to_string(options.memoryLimitMb) + "\ntotal_value: " + std::to_string(10 * tests.size()) +
          "\nnum_processes: 1\nuser_io: std_io\n";
  p.push_back({"task.yaml", yaml});
  p.push_back({"statement/statement.pdf", statementPdf(filledStatement(options))});
  for (std::size_t i = 0; i < tests.size(); ++i) {
    p.push_back({"input/input" + std::to_string(i) + ".txt", tests[i].text});
    p.push_back({"output/output" + std::to_string(i) + ".txt", answerText(tests[i])});
  }
  p.push_back({"check/manager", sources.cmsManagerExecutable, true});
  p.push_back({"check/manager.cpp", sources.cms});
  p.push_back({"sol/README.txt",
               "Contestants read and write standard input and output (user_io: std_io);\n"
               "this task needs no stub.\n"});
  return p;
}

}  // namespace herdpack
