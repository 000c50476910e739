// Splitting a command line into arguments by the rules that Windows
// programs built with the Microsoft C runtime apply to their own command
// line, so that a command line means the same on every system.
#pragma once

#include <string>
#include <vector>

namespace platform {

// Splits `commandLine` into the program name and its arguments.
//
// The program name (the first token) runs up to the first blank or tab
// outside double quotes; a double quote there only switches quoting on or
// off, and backslashes are plain characters.
//
// Every later argument is separated from the next by blanks and tabs
// outside double quotes, and:
//   - 2n backslashes before a double quote give n backslashes, and the
//     quote switches quoting on or off;
//   - 2n+1 backslashes before a double quote give n backslashes and a
//     literal double quote;
//   - backslashes before any other character are plain characters;
//   - inside quotes, two double quotes in a row give one literal double
//     quote, and quoting stays on.
//
// Blanks and tabs before the program name are skipped. An empty or blank
// command line gives no arguments at all.
std::vector<std::string> splitCommandLine(const std::string& commandLine);

// Quotes one argument, where it needs quotes, so that splitCommandLine
// gives it back unchanged: a quote gets a backslash of its own, and the
// backslashes before a quote (or before the closing quote) are doubled.
// An argument without blanks, tabs or quotes stays as it is.
std::string quoteArgument(const std::string& argument);

// Joins words into one command line that splitCommandLine splits into the
// same words: the first by the rules of the program name (in double quotes
// where it is empty or holds a blank or a tab, its backslashes as they are),
// each later one by quoteArgument, one blank between them. No rule carries
// a double quote in a program name, where splitting takes every quote for
// quoting (no file name on Windows holds one): the name is written, and
// comes back, without it. No words give an empty line.
std::string joinCommandLine(const std::vector<std::string>& words);

}  // namespace platform
