// herdgen: writes random valid herd files.
//
//   herdgen [--cows N|A-B] [--attributes N|A-B] [--values N|A-B] [--seed S] [--out FILE]
//   herdgen --dir DIR --count N [same options]
//
// Without --dir one herd goes to standard output or to FILE; with --dir,
// N herds go to DIR/herd-001.in and on. Missing folders are made. Ranges are picked from per herd.
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <stdexcept>
#include <string>
#include <system_error>

#include "herd_generator.h"

namespace {

// Printed on --help or -h. Every other error only points to it.
constexpr const char* kUsage =
    "usage: herdgen [--cows N|A-B] [--attributes N|A-B] [--values N|A-B] [--seed S] [--out FILE]\n"
    "       herdgen --dir DIR --count N [--cows ...] [--attributes ...] [--values ...] [--seed S]\n"
    "  --cows        number of cows, 2 to 50 (default 2-50)\n"
    "  --attributes  number of attributes, 1 to 8 (default 1-8)\n"
    "  --values      how many of the values X, Y, Z are used, 1 to 3 (default 3)\n"
    "  --seed        seed of the random choices (default 1); the same seed gives the same herds\n"
    "  --out         write the herd to FILE instead of standard output\n"
    "  --dir/--count write COUNT herds into DIR as herd-001.in, herd-002.in, ...\n"
    "Missing folders are made; existing files are never overwritten.\n";

// The four defaults are filled in, so run can call at() on them without a check. --out, --dir and
// --count are present only when given.
struct Options {
  std::map<std::string, std::string> values{
      {"--cows", "2-50"}, {"--attributes", "1-8"}, {"--values", "3"}, {"--seed", "1"}};
};

// Each known option takes the next argument as its value, and a repeated option keeps its last
// one. --help exits at once with 0, even when later arguments are bad. An unknown option, or one
// with no value, throws invalid_argument, which main turns into exit status 2.
Options parseArguments(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string name = argv[i];
    if (name == "--help" || name == "-h") {
      std::cout << kUsage;
      std::exit(0);
    }
    static const char* known[] = {"--cows", "--attributes", "--values", "--seed", "--out", "--dir", "--count"};
    if (std::find(std::begin(known), std::end(known), name) == std::end(known)) {
      throw std::invalid_argument("unknown option \"" + name + "\"");
    }
    if (i + 1 == argc) throw std::invalid_argument(name + " wants a value");
    options.values[name] = argv[++i];
  }
  return options;
}

// from_chars takes no sign and stops at the first non-digit, so "12x" fails the end check. A value
// above the largest uint64 fails with result_out_of_range.
std::uint64_t parseSeed(const std::string& text) {
  std::uint64_t seed = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seed);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
    throw std::invalid_argument("--seed wants a non-negative number, not \"" + text + "\"");
  }
  return seed;
}

// Makes FOLDER and the folders above it that are missing, like --dir does.
void makeFolder(const std::filesystem::path& folder) {
  std::error_code error;
  // A bare file name such as "herd.in" has an empty parent path, so there is nothing to make. An
  // existing folder also returns early.
  if (folder.empty() || std::filesystem::is_directory(folder, error)) return;
  std::filesystem::create_directories(folder, error);
  if (error) throw std::runtime_error("cannot make the folder " + folder.string() + ": " + error.message());
}

void writeNewFile(const std::filesystem::path& file, const std::string& text) {
  // This check comes before makeFolder, so a refused file leaves no new folders behind.
  if (std::filesystem::exists(file)) {
    throw std::runtime_error(file.string() + " already exists; herdgen does not overwrite files");
  }
  makeFolder(file.parent_path());
  // The reason comes from errno as opening left it. When opening set nothing, the message has no
  // reason.
  errno = 0;
  std::ofstream out(file, std::ios::binary);
  const int openError = errno;
  out << text;
  out.close();
  if (!out) {
    const std::string why = openError ? ": " + std::generic_category().message(openError) : "";
    throw std::runtime_error("cannot write " + file.string() + why);
  }
}

// All ranges, the seed and the count are checked before anything is written. invalid_argument
// means misuse (exit 2); runtime_error means a file problem (exit 1).
int run(int argc, char** argv) {
  const Options options = parseArguments(argc, argv);
  const auto& v = options.values;
  const herdgen::Range cows = herdgen::parseRange(v.at("--cows"), "--cows");
  const herdgen::Range attributes = herdgen::parseRange(v.at("--attributes"), "--attributes");
  const herdgen::Range values = herdgen::parseRange(v.at("--values"), "--values");
  herdgen::Random random(parseSeed(v.at("--seed")));

  // Either option alone switches to batch mode, and the next check then demands both.
  const bool batch = v.count("--dir") || v.count("--count");
  if (!batch) {
    const std::string herd = herdgen::generateHerd(herdgen::pickShape(cows, attributes, values, random), random);
    if (v.count("--out")) {
      writeNewFile(v.at("--out"), herd);
    } else {
      std::cout << herd;
    }
    return 0;
  }
  if (!v.count("--dir") || !v.count("--count")) throw std::invalid_argument("--dir and --count go together");
  if (v.count("--out")) throw std::invalid_argument("--out and --dir exclude each other");
  const herdgen::Range count = herdgen::parseRange(v.at("--count"), "--count");
  // The count must be a single number: "3-5" parses with low != high and is refused.
  if (count.low != count.high || count.low < 1 || count.low > 100000) {
    throw std::invalid_argument("--count wants a number from 1 to 100000");
  }
  // Check the ranges once before anything is written.
  herdgen::Random probe(0);
  // A throwaway generator does the check, so `random` is not advanced and the same seed still
  // gives the same herds.
  herdgen::pickShape(cows, attributes, values, probe);

  const std::filesystem::path dir = v.at("--dir");
  makeFolder(dir);
  // The width is at least three digits and grows with the count: a count of 1000 gives width 4, so
  // the files run herd-0001.in to herd-1000.in.
  const int width = std::max<int>(3, static_cast<int>(std::to_string(count.low).size()));
  auto fileName = [&](int i) {
    std::string number = std::to_string(i);
    // Zeros are added on the left: i = 7 at width 3 gives "007".
    number.insert(0, static_cast<std::size_t>(width) - number.size(), '0');
    return dir / ("herd-" + number + ".in");
  };
  // Refuse before writing anything, so a refused run leaves the folder as it was.
  for (int i = 1; i <= count.low; ++i) {
    if (std::filesystem::exists(fileName(i))) {
      throw std::runtime_error(fileName(i).string() + " already exists; herdgen does not overwrite files");
    }
  }
  for (int i = 1; i <= count.low; ++i) {
    // Shape and herd come from one generator in file order, so each herd depends on all the herds
    // before it.
    const herdgen::HerdShape shape = herdgen::pickShape(cows, attributes, values, random);
    writeNewFile(fileName(i), herdgen::generateHerd(shape, random));
  }
  return 0;
}

}  // namespace

// invalid_argument derives from exception, so it must be caught first to get exit status 2 and the
// hint.
int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::invalid_argument& error) {
    std::cerr << "herdgen: " << error.what() << "\n(herdgen --help lists the options)\n";
    return 2;
  } catch (const std::exception& error) {
    std::cerr << "herdgen: " << error.what() << "\n";
    return 1;
  }
}
