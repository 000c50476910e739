// herdpack: turns herd files into a problem package for a contest system.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "contest_run.h"
#include "model_run.h"
#include "package.h"
#include "statement.h"

// Sources shipped in the package and defined outside this file: the three systems' validator or
// manager, the input validator, and one contestant for each expected verdict. run() gathers them
// into herdpack::ShippedFiles.
extern const char kattis_validator_source[];
extern const char domjudge_validator_source[];
extern const char cms_manager_source[];
extern const char input_validator_source[];
extern const char model_contestant_submission[];
extern const char asks_one_too_many_submission[];
extern const char claims_wrong_cow_submission[];
extern const char claims_too_early_submission[];
extern const char sends_malformed_line_submission[];
extern const char crashes_after_a_question_submission[];
extern const char never_answers_submission[];

namespace fs = std::filesystem;

namespace {

// Printed alone for --help or no arguments, and after the message of any UsageError.
const char kUsage[] =
    "usage: herdpack --format kattis|domjudge|cms --out PATH [options] HERD...\n"
    "  HERD               a herd file, or a folder whose *.in files are taken in name order\n"
    "  --sample HERD      a herd shown to contestants as a sample (may be repeated)\n"
    "  --name NAME        the problem's short name (default herd)\n"
    "  --title TEXT       the problem's title (default \"Find the Cow\")\n"
    "  --time-limit S     seconds per test (default 2)\n"
    "  --memory-limit MB  (default 256)\n"
    "  --statement FILE   statement template instead of the built-in one\n"
    "  --language CODE    the statement's language, as \"en\" or \"pt-BR\" (default en)\n"
    "  --license NAME     kattis, domjudge: unknown, public domain, cc0, cc by, cc by-sa,\n"
    "                     educational or permission (default: none given)\n"
    "  --rights-owner TEXT   who holds the rights; needed by a license but public domain\n"
    "  --print-statement-template   writes the built-in template and ends\n"
    "PATH is a new folder (kattis, cms) or a new .zip file (domjudge).\n";

// Any error that ends herdpack. main prints its message and exits with 1, or for a UsageError
// exits with 2 and also prints the usage.
struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// A command line that herdpack cannot follow.
struct UsageError : Failure {
  using Failure::Failure;
};

// The parsed command line. statement holds a path until run() reads the file into
// options.statementTemplate.
struct Arguments {
  std::string format;
  fs::path out;
  std::vector<fs::path> samples, herds;
  fs::path statement;
  herdpack::PackOptions options;
};

// Reads the whole file as bytes. The bad() check after the copy catches a read that fails partway,
// which the check on opening cannot see.
std::string readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw Failure("cannot read " + file.string());
  std::ostringstream content;
  content << in.rdbuf();
  if (in.bad()) throw Failure("cannot read " + file.string());
  return content.str();
}

// Digits only, with no sign: "12" gives 12, while "-3", "1.5", "" and "0" are refused. value is
// checked before each digit is added, so it stays near a million at most and the int never
// overflows; "9999999" fails on its seventh digit.
int positiveNumber(const std::string& option, const std::string& text) {
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9' || value > 100000) throw UsageError(option + " needs a whole number, found \"" + text + "\"");
    value = value * 10 + (c - '0');
  }
  if (text.empty() || value == 0) throw UsageError(option + " needs a number above 0");
  return value;
}

// Up to 100 ASCII letters, digits, '-', '_' and '.', not starting with a dot, so ".", ".." and
// hidden names are refused. Used for test names and, with no dots allowed, for the short name.
bool isSafeName(const std::string& name) {
  if (name.empty() || name[0] == '.' || name.size() > 100) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           c == '-' || c == '_' || c == '.';
  });
}

// A language code as problemtools takes it in a statement's file name.
bool isLanguageCode(const std::string& code) {
  auto lower = [](char c) { return c >= 'a' && c <= 'z'; };
  auto upper = [](char c) { return c >= 'A' && c <= 'Z'; };
  // Two or three small letters, as "en" or "fil", or five in the form "pt-BR"; any other length is
  // refused.
  if (code.size() == 2 || code.size() == 3) return std::all_of(code.begin(), code.end(), lower);
  return code.size() == 5 && lower(code[0]) && lower(code[1]) && code[2] == '-' && upper(code[3]) &&
         upper(code[4]);
}

// problemtools refuses a license other than unknown and public domain
// without someone who holds the rights, and a rights owner of a problem in
// the public domain.
void checkLicense(const herdpack::PackOptions& options) {
  const std::string& license = options.license;
  // With no --license nothing is checked, so a --rights-owner given alone is accepted.
  if (license.empty()) return;
  const std::vector<std::string>& known = herdpack::knownLicenses();
  if (std::find(known.begin(), known.end(), license) == known.end()) {
    std::string names;
    for (const std::string& name : known) names += (names.empty() ? "" : ", ") + name;
    throw UsageError("--license takes one of " + names);
  }
  if (license == "public domain" && !options.rightsOwner.empty())
    throw UsageError("a problem in the public domain has no --rights-owner");
  // So "unknown" may have a rights owner or none, and every other known license needs one.
  if (license != "public domain" && license != "unknown" && options.rightsOwner.empty())
    throw UsageError("--license " + license + " needs --rights-owner");
}

Arguments parseArguments(const std::vector<std::string>& args) {
  Arguments a;
  // Set first, so the built-in template stands unless run() later reads one from --statement.
  a.options.statementTemplate = herdpack::defaultStatementTemplate();
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Takes the next argument as this option's value and moves i past it, so it is not also taken
    // as a herd. An option at the end of the line has no value and is refused.
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw UsageError(arg + " needs a value");
      return args[++i];
    };
    // A repeated option keeps its last value, while --sample and herds add up. Any other argument
    // starting with "--" is refused; the rest, even one starting with a single '-', are herds.
    if (arg == "--format") a.format = value();
    else if (arg == "--out") a.out = value();
    else if (arg == "--sample") a.samples.push_back(value());
    else if (arg == "--name") a.options.shortName = value();
    else if (arg == "--title") a.options.title = value();
    else if (arg == "--time-limit") a.options.timeLimitSeconds = positiveNumber(arg, value());
    else if (arg == "--memory-limit") a.options.memoryLimitMb = positiveNumber(arg, value());
    else if (arg == "--statement") a.statement = value();
    else if (arg == "--language") a.options.language = value();
    else if (arg == "--license") a.options.license = value();
    else if (arg == "--rights-owner") a.options.rightsOwner = value();
    else if (arg.rfind("--", 0) == 0) throw UsageError("unknown option " + arg);
    else a.herds.push_back(arg);
  }
  // Checked only after the whole line is read, so options may come in any order.
  if (a.format != "kattis" && a.format != "domjudge" && a.format != "cms")
    throw UsageError("--format must be kattis, domjudge or cms");
  if (a.out.empty()) throw UsageError("--out is missing");
  if (a.herds.empty()) throw UsageError("no herds given");
  // isSafeName lets '.' through for test names, but the short name must have none.
  if (!isSafeName(a.options.shortName) || a.options.shortName.find('.') != std::string::npos)
    throw UsageError("--name takes letters, digits, '-' and '_' only");
  if (!isLanguageCode(a.options.language))
    throw UsageError("--language takes a code of two or three small letters, or one like pt-BR");
  checkLicense(a.options);
  return a;
}

// The herd files that `given` names: itself, or a folder's *.in files.
std::vector<fs::path> herdFiles(const fs::path& given) {
  // A path that is not a folder, even one that does not exist, is taken as it is; readFile reports
  // the problem later.
  if (!fs::is_directory(given)) return {given};
  std::vector<fs::path> files;
  // Only the folder's own entries are taken, not those of subfolders, and a folder named like x.in
  // is skipped.
  for (const auto& entry : fs::directory_iterator(given)) {
    if (entry.path().extension() == ".in" && !entry.is_directory()) files.push_back(entry.path());
  }
  // Sorted as paths, so "10.in" comes before "2.in".
  std::sort(files.begin(), files.end());
  if (files.empty()) throw Failure(given.string() + ": no *.in files in this folder");
  return files;
}

std::vector<herdpack::HerdTest> loadTests(const std::vector<fs::path>& given) {
  std::vector<herdpack::HerdTest> tests;
  for (const fs::path& g : given) {
    for (const fs::path& file : herdFiles(g)) {
      // A .in file is named by its stem and any other file by its whole name: "tests/01.in" gives
      // "01", and "big.txt" gives "big.txt".
      std::string name = file.extension() == ".in" ? file.stem().string() : file.filename().string();
      if (!isSafeName(name)) throw Failure(file.string() + ": a test name takes letters, digits, '.', '-' and '_' only");
      // Names must differ across all paths given to one call, so samples and secret herds are
      // checked separately.
      for (const herdpack::HerdTest& t : tests) {
        if (t.name == name) throw Failure(file.string() + ": a second herd named " + name);
      }
      std::string given = readFile(file);
      // The model contestant must score full marks on the herd before it is packed; its run gives
      // the optimum and the exchange kept with the test.
      herdpack::ModelRun run = herdpack::runModel(file.string(), given);
      if (!run.ok) throw Failure("cannot pack this herd: " + run.error);
      herdjudge::StringSource source(given);
      // Packed as the contestant receives it: one cow per line.
      std::string text = herdjudge::herdAnnouncement(herdjudge::readHerd(source).herd);
      tests.push_back({name, text, run.optimum, run.interaction});
    }
  }
  return tests;
}

// The folder of the running executable, found through Linux's /proc/self/exe; the CMS manager's
// executable is looked up there.
fs::path ownFolder() { return fs::read_symlink("/proc/self/exe").parent_path(); }

// Writes each file below folder, creating its parent folders first; an existing file is truncated.
void writeFolder(const fs::path& folder, const herdpack::Package& package) {
  for (const herdpack::PackageFile& file : package) {
    fs::path path = folder / file.path;
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << file.content;
    if (!out.flush()) throw Failure("cannot write " + path.string());
    out.close();
    // Adds execute permission for owner, group and others and leaves the other permission bits as
    // they are.
    if (file.executable) {
      fs::permissions(path, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                      fs::perm_options::add);
    }
  }
}

// Made beside its place under another name and renamed at the end, so that
// a failure leaves no half-made package where one is expected.
void writePackage(const Arguments& a, const herdpack::Package& package) {
  // exists follows symlinks, so is_symlink also catches a link whose target is gone.
  if (fs::exists(a.out) || fs::is_symlink(a.out)) throw Failure(a.out.string() + " exists already; herdpack never overwrites");
  // For an out of "p.zip" the partial path is "p.zip.herdpack-partial", and any existing entry of
  // that name is removed first.
  fs::path partial = a.out;
  partial += ".herdpack-partial";
  fs::remove_all(partial);
  try {
    if (a.format == "domjudge") {
      std::ofstream out(partial, std::ios::binary | std::ios::trunc);
      out << herdpack::zipArchive(package);
      if (!out.flush()) throw Failure("cannot write " + partial.string());
    } else {
      writeFolder(partial, package);
    }
    // The rename is the last step, so out appears only once every file has been written.
    fs::rename(partial, a.out);
  } catch (...) {
    // Passing an error_code keeps the cleanup from throwing over the error that the rethrow passes
    // on.
    std::error_code ignored;
    fs::remove_all(partial, ignored);
    throw;
  }
}

int run(const std::vector<std::string>& args) {
  // Taken only as the sole argument; alongside other arguments it is refused as an unknown option.
  if (args.size() == 1 && args[0] == "--print-statement-template") {
    std::cout << herdpack::defaultStatementTemplate();
    return 0;
  }
  Arguments a = parseArguments(args);
  // Read after parsing, so a missing template file is a Failure (exit 1), not a usage error.
  if (!a.statement.empty()) a.options.statementTemplate = readFile(a.statement);
  std::vector<herdpack::HerdTest> samples = loadTests(a.samples);
  std::vector<herdpack::HerdTest> secret = loadTests(a.herds);
  // Each name must match an entry of kExpectations, whose lookup throws std::logic_error for any
  // other name.
  herdpack::ShippedFiles shipped{kattis_validator_source, domjudge_validator_source, cms_manager_source, "",
                                  input_validator_source,
                                  {{"model_contestant", model_contestant_submission},
                                   {"asks_one_too_many", asks_one_too_many_submission},
                                   {"claims_wrong_cow", claims_wrong_cow_submission},
                                   {"claims_too_early", claims_too_early_submission},
                                   {"sends_malformed_line", sends_malformed_line_submission},
                                   {"crashes_after_a_question", crashes_after_a_question_submission},
                                   {"never_answers", never_answers_submission}}};
  herdpack::Package package;
  // parseArguments has already checked format, so the last branch is cms.
  if (a.format == "kattis") {
    package = herdpack::kattisPackage(a.options, samples, secret, shipped);
  } else if (a.format == "domjudge") {
    package = herdpack::domjudgePackage(a.options, samples, secret, shipped);
  } else {
    // Only the cms format needs the manager built beside herdpack; if it is missing, readFile
    // throws a Failure.
    shipped.cmsManagerExecutable = readFile(ownFolder() / "herd-cms-manager");
    package = herdpack::cmsPackage(a.options, samples, secret, shipped);
  }
  writePackage(a, package);
  std::cout << "herdpack: " << a.format << " package with " << samples.size() << " sample(s) and "
            << secret.size() << " test(s) in " << a.out.string() << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // No arguments prints the usage and exits with 2; --help as the first argument exits with 0.
  if (args.empty() || args[0] == "--help") {
    std::cout << kUsage;
    return args.empty() ? 2 : 0;
  }
  try {
    return run(args);
  } catch (const UsageError& e) {
    std::cerr << "herdpack: " << e.what() << "\n" << kUsage;
    return 2;
  } catch (const Failure& e) {
    std::cerr << "herdpack: " << e.what() << "\n";
    return 1;
  } catch (const fs::filesystem_error& e) {
    std::cerr << "herdpack: " << e.what() << "\n";
    return 1;
  }
}
