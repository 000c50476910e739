#include "command_line.h"

#include <cstddef>

namespace platform {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Reads the program name from `pos` on; quotes toggle, nothing is escaped.
std::string readProgramName(const std::string& line, std::size_t& pos) {
  std::string name;
  bool quoted = false;
  for (; pos < line.size(); ++pos) {
    char c = line[pos];
    if (c == '"') {
      quoted = !quoted;
    } else if (!quoted && isBlank(c)) {
      break;
    } else {
      name += c;
    }
  }
  return name;
}

// Reads one argument from `pos` on, with the backslash-and-quote rules.
std::string readArgument(const std::string& line, std::size_t& pos) {
  std::string arg;
  bool quoted = false;
  while (pos < line.size()) {
    std::size_t backslashes = 0;
    while (pos < line.size() && line[pos] == '\\') {
      ++backslashes;
      ++pos;
    }
    if (pos < line.size() && line[pos] == '"') {
      arg.append(backslashes / 2, '\\');
      if (backslashes % 2 == 1) {
        arg += '"';
      } else if (quoted && pos + 1 < line.size() && line[pos + 1] == '"') {
        arg += '"';
        ++pos;
      } else {
        quoted = !quoted;
      }
      ++pos;
      continue;
    }
    arg.append(backslashes, '\\');
    if (pos >= line.size() || (!quoted && isBlank(line[pos]))) break;
    arg += line[pos++];
  }
  return arg;
}

void skipBlanks(const std::string& line, std::size_t& pos) {
  while (pos < line.size() && isBlank(line[pos])) ++pos;
}

}  // namespace

std::vector<std::string> splitCommandLine(const std::string& commandLine) {
  std::vector<std::string> args;
  std::size_t pos = 0;
  skipBlanks(commandLine, pos);
  if (pos >= commandLine.size()) return args;
  args.push_back(readProgramName(commandLine, pos));
  for (;;) {
    skipBlanks(commandLine, pos);
    if (pos >= commandLine.size()) break;
    args.push_back(readArgument(commandLine, pos));
  }
  return args;
}

std::string quoteArgument(const std::string& argument) {
  if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) return argument;
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes count double before a quote, which gets one of its own.
    quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(2 * backslashes, '\\');
  return quoted + "\"";
}

namespace {

// The program name in quotes where it needs them. Its own double quotes
// are left out: splitting would take each for quoting.
std::string quoteProgramName(const std::string& name) {
  std::string unquoted;
  for (char c : name) {
    if (c != '"') unquoted += c;
  }
  if (!unquoted.empty() && unquoted.find_first_of(" \t") == std::string::npos) return unquoted;
  return "\"" + unquoted + "\"";
}

}  // namespace

std::string joinCommandLine(const std::vector<std::string>& words) {
  if (words.empty()) return "";
  std::string line = quoteProgramName(words.front());
  for (std::size_t i = 1; i < words.size(); ++i) line += " " + quoteArgument(words[i]);
  return line;
}

}  // namespace platform
