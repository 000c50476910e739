/*
 * Turns judge-sandbox's command line into Options and back again. Two tables bind each numeric and
 * each text option to its Options field through a member pointer. parseOptions reads through them
 * via takeValue, and optionArguments writes from them, so an option added to a table is both read
 * and written. parseOptions walks the arguments until "--", giving every other option the argument
 * after it, then checks that a program and both report files were given.
 */
#include "sandbox_options.h"

#include <charconv>
#include <stdexcept>

namespace judgesandbox {
namespace {

// Accepts only a decimal that fills the whole text, fits in long long and is at least low; "12x",
// an empty text and an overflowing number all throw, naming the option.
long long count(const std::string& option, const std::string& text, long long low) {
  long long value = 0;
  auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || stop != text.data() + text.size() || value < low) {
    throw std::invalid_argument(option + " wants a whole number of at least " + std::to_string(low) + ", not \"" +
                                text + "\"");
  }
  return value;
}

// The options that take a number: where each goes and its least value.
struct NumberOption {
  const char* name;
  long long Options::*field;
  long long low;
};
// The least values are checked on reading; optionArguments writes a number only where it differs
// from the Options default.
constexpr NumberOption kNumbers[] = {
    {"--memory-mb", &Options::memoryMb, 0},   {"--processes", &Options::processes, 1},
    {"--file-mb", &Options::fileMb, 1},       {"--scratch-mb", &Options::scratchMb, 1},
    {"--open-files", &Options::openFiles, 16}, {"--user", &Options::user, 1},
};

struct TextOption {
  const char* name;
  std::string Options::*field;
};
constexpr TextOption kTexts[] = {
    {"--report", &Options::reportFile},  {"--stderr", &Options::stderrFile},
    {"--herd", &Options::herdFile},      {"--stdin-prefix", &Options::stdinPrefixFile},
    {"--folder", &Options::folder},
};

bool takeValue(Options& options, const std::string& option, const std::string& value) {
  for (const NumberOption& number : kNumbers) {
    // The comma operator stores the value and yields true; a repeated option overwrites the
    // earlier value.
    if (option == number.name) return options.*number.field = count(option, value, number.low), true;
  }
  for (const TextOption& text : kTexts) {
    if (option == text.name) return options.*text.field = value, true;
  }
  // These two may repeat; each value is appended in the order given.
  if (option == "--expose") return options.exposed.push_back(value), true;
  if (option == "--hide") return options.hidden.push_back(value), true;
  return false;
}

}  // namespace

// The defaults printed here repeat the initial values of Options; changing one does not change the
// other.
const char* const kUsage =
    "usage: judge-sandbox [options] -- PROGRAM [ARG...]\n"
    "  --report FILE        the run's report, made afresh\n"
    "  --stderr FILE        the first 64 KiB of the contestant's standard error\n"
    "  --herd FILE          copied in as a read-only guess.in\n"
    "  --stdin-prefix FILE  bytes that come first on the contestant's standard input\n"
    "  --memory-mb N        all that the run holds at once (default 1024; 0: no limit)\n"
    "  --processes N        processes and threads at once (default 64)\n"
    "  --file-mb N          the largest file (default 64)\n"
    "  --scratch-mb N       the room of each writable folder (default 64)\n"
    "  --open-files N       open files of one process (default 256)\n"
    "  --user ID            the run's own user (Linux, as root)\n"
    "  --expose FOLDER      shown read-only\n"
    "  --hide FOLDER        shown empty where a shown folder holds it\n"
    "  --folder FOLDER      the contestant's working folder (Windows)\n"
    "  --no-isolation       the contestant runs as the caller, without limits\n"
    "relay starts it in judge-all's place; see man judge-sandbox.\n";

Options parseOptions(const std::vector<std::string>& arguments) {
  Options options;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& option = arguments[i];
    if (option == "--") {
      // Everything after the first "--" belongs to the program, including a later "--" and empty
      // arguments.
      options.program.assign(arguments.begin() + static_cast<long>(i) + 1, arguments.end());
      break;
    }
    if (option == "--no-isolation") {
      options.isolated = false;
      continue;
    }
    // Every other option takes the next argument as its value, even one beginning with "--". A
    // lone last option fails here, before its name is looked up.
    if (i + 1 == arguments.size()) throw std::invalid_argument(option + " wants a value");
    if (!takeValue(options, option, arguments[i + 1])) throw std::invalid_argument("unknown option " + option);
    ++i;
  }
  // An empty program name counts as no program.
  if (options.program.empty() || options.program[0].empty()) {
    throw std::invalid_argument("no program after \"--\"");
  }
  if (options.reportFile.empty() || options.stderrFile.empty()) {
    throw std::invalid_argument("--report and --stderr are needed");
  }
  return options;
}

std::vector<std::string> optionArguments(const Options& options) {
  std::vector<std::string> arguments;
  for (const TextOption& text : kTexts) {
    // An empty text option is left out, which reads back as its empty default.
    if (!(options.*text.field).empty()) arguments.insert(arguments.end(), {text.name, options.*text.field});
  }
  const Options defaults;
  for (const NumberOption& number : kNumbers) {
    // Defaults are left out, so the line stays short and reading it back still gives the default.
    if (options.*number.field != defaults.*number.field) {
      arguments.insert(arguments.end(), {number.name, std::to_string(options.*number.field)});
    }
  }
  for (const std::string& folder : options.exposed) arguments.insert(arguments.end(), {"--expose", folder});
  for (const std::string& folder : options.hidden) arguments.insert(arguments.end(), {"--hide", folder});
  if (!options.isolated) arguments.push_back("--no-isolation");
  // The program comes last, after "--", so its arguments are never taken as options.
  arguments.push_back("--");
  arguments.insert(arguments.end(), options.program.begin(), options.program.end());
  return arguments;
}

}  // namespace judgesandbox
