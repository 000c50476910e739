// Build-time tool: makes one self-contained C++ source from several, so that
// a contest system that compiles a single file gets the grader (or a
// contestant) whole.
//
//   amalgamate --out FILE --root DIR [-I DIR]... SOURCE...
//       Each source in order; every #include "..." that names a file of the
//       source's own folder or of an -I folder is replaced by that file, the
//       first time only (#pragma once is dropped). Other includes stay.
//       Markers name the files relative to --root.
//   amalgamate --embed SYMBOL --out FILE INPUT
//       A C++ source that defines `extern const char SYMBOL[]` holding
//       INPUT's bytes.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Amalgamation {
  fs::path root;
  std::vector<fs::path> includeDirs;
  std::set<fs::path> done;
  std::string text;
};

std::string readAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// The name in `#include "name"`, or empty for any other line.
std::string localInclude(const std::string& line) {
  std::size_t i = line.find_first_not_of(" \t");
  if (i == std::string::npos || line.compare(i, 8, "#include") != 0) return "";
  std::size_t open = line.find('"', i + 8);
  if (open == std::string::npos) return "";
  std::size_t close = line.find('"', open + 1);
  if (close == std::string::npos) return "";
  return line.substr(open + 1, close - open - 1);
}

bool isPragmaOnce(const std::string& line) { return line.rfind("#pragma once", 0) == 0; }

void add(Amalgamation& a, const fs::path& file);

fs::path resolve(const Amalgamation& a, const fs::path& from, const std::string& name) {
  std::vector<fs::path> dirs{from.parent_path()};
  dirs.insert(dirs.end(), a.includeDirs.begin(), a.includeDirs.end());
  for (const fs::path& dir : dirs) {
    if (fs::exists(dir / name)) return fs::canonical(dir / name);
  }
  throw std::runtime_error(from.string() + ": cannot find \"" + name + "\"");
}

void add(Amalgamation& a, const fs::path& given) {
  fs::path file = fs::canonical(given);
  if (!a.done.insert(file).second) return;
  a.text += "// ---- " + fs::relative(file, a.root).generic_string() + " ----\n";
  std::istringstream lines(readAll(file));
  std::string line;
  while (std::getline(lines, line)) {
    if (isPragmaOnce(line)) continue;
    std::string name = localInclude(line);
    if (name.empty()) {
      a.text += line + "\n";
    } else {
      add(a, resolve(a, file, name));
    }
  }
}

void writeAll(const fs::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out.flush()) throw std::runtime_error("cannot write " + file.string());
}

std::string embedded(const std::string& symbol, const std::string& bytes) {
  std::string out = "// Generated at build time; do not edit.\nextern const char " + symbol +
                    "[];\nconst char " + symbol + "[] =\n\"";
  for (unsigned char c : bytes) {
    if (c == '\n') {
      out += "\\n\"\n\"";
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7F && c != '?') {  // '?' could start a trigraph
      out += static_cast<char>(c);
    } else {
      char octal[8];
      std::snprintf(octal, sizeof octal, "\\%03o", c);
      out += octal;
    }
  }
  return out + "\";\n";
}

int run(const std::vector<std::string>& args) {
  fs::path out;
  std::string symbol;
  Amalgamation a;
  std::vector<fs::path> sources;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    bool hasValue = i + 1 < args.size();
    if (arg == "--out" && hasValue) {
      out = args[++i];
    } else if (arg == "--root" && hasValue) {
      a.root = fs::canonical(args[++i]);
    } else if (arg == "-I" && hasValue) {
      a.includeDirs.push_back(args[++i]);
    } else if (arg == "--embed" && hasValue) {
      symbol = args[++i];
    } else {
      sources.push_back(arg);
    }
  }
  if (out.empty() || sources.empty()) throw std::runtime_error("nothing to do");
  if (!symbol.empty()) {
    writeAll(out, embedded(symbol, readAll(sources.at(0))));
    return 0;
  }
  a.text = "// One self-contained source, amalgamated from herdkit's sources.\n"
           "// Build: g++ -std=gnu++20 -O2 -o run <this file>\n";
  for (const fs::path& source : sources) add(a, source);
  writeAll(out, a.text);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::exception& e) {
    std::cerr << "amalgamate: " << e.what() << "\n";
    return 1;
  }
}
