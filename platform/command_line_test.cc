#include "command_line.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

struct SplitCase {
  std::string line;
  std::vector<std::string> args;
};

// Test names keep the case's index; the failure message shows the line.
void PrintTo(const SplitCase&, std::ostream*) {}


class SplitCommandLineTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitCommandLineTest, GivesTheArguments) {
  EXPECT_EQ(platform::splitCommandLine(GetParam().line), GetParam().args) << GetParam().line;
}

INSTANTIATE_TEST_SUITE_P(
    Rules, SplitCommandLineTest,
    testing::Values(
        SplitCase{"", {}}, SplitCase{" \t ", {}}, SplitCase{"prog", {"prog"}},
        SplitCase{"  prog  a\tb  ", {"prog", "a", "b"}},
        // Double quotes group blanks and vanish.
        SplitCase{R"(p "a b c" d e)", {"p", "a b c", "d", "e"}},
        SplitCase{R"(p d"e f"g h)", {"p", "de fg", "h"}},
        SplitCase{R"(p "" x)", {"p", "", "x"}},
        SplitCase{R"(p "open ended)", {"p", "open ended"}},
        // Backslashes count only before a double quote.
        SplitCase{R"(p a\\\b)", {"p", R"(a\\\b)"}},
        SplitCase{R"(p "ab\"c" "\\" d)", {"p", R"(ab"c)", R"(\)", "d"}},
        SplitCase{R"(p a\\\"b c d)", {"p", R"(a\"b)", "c", "d"}},
        SplitCase{R"(p a\\\\"b c" d e)", {"p", R"(a\\b c)", "d", "e"}},
        SplitCase{R"(p tail\)", {"p", R"(tail\)"}},
        // Two quotes inside quotes give one and keep quoting on.
        SplitCase{R"(p a"b"" c d)", {"p", R"(ab" c d)"}},
        // The program name: quotes group, backslashes are plain.
        SplitCase{R"("dir with blank\" x)", {R"(dir with blank\)", "x"}},
        SplitCase{R"(pro"g name" x)", {"prog name", "x"}},
        SplitCase{R"("" x)", {"", "x"}},
        // How a relay command line is written to a runner.
        SplitCase{R"(relay "./contestant --fast" herdjudge)",
                  {"relay", "./contestant --fast", "herdjudge"}}));

}  // namespace

// Whatever the words, the joined line splits into them again.
class JoinCommandLineTest : public testing::TestWithParam<std::vector<std::string>> {};

TEST_P(JoinCommandLineTest, SplitsIntoTheSameWords) {
  const std::string line = platform::joinCommandLine(GetParam());
  EXPECT_EQ(platform::splitCommandLine(line), GetParam()) << line;
}

INSTANTIATE_TEST_SUITE_P(
    RoundTrips, JoinCommandLineTest,
    testing::Values(
        std::vector<std::string>{},
        std::vector<std::string>{"plain", "two words", "", "say \"hi\"", "ends\\", "path\\with\\backslashes",
                                 "tail \\\\\"", "\t"},
        // A program name keeps its backslashes, a last one too, where an
        // argument's would be doubled before the closing quote.
        std::vector<std::string>{R"(C:\Program Files\judge\relay.exe)", R"(dir with blank\)", "x"},
        std::vector<std::string>{R"(folder\)", R"(folder\)"},
        std::vector<std::string>{" leading blank", "\ttab"},
        std::vector<std::string>{"", ""},
        // A command line as one argument of another, as a runner gets a relay's.
        std::vector<std::string>{"relay", platform::joinCommandLine({"./my prog", "--fast", "a \"b\""}),
                                 "herdjudge"}));

TEST(JoinCommandLine, QuotesOnlyWhereNeeded) {
  EXPECT_EQ(platform::joinCommandLine({"prog", "a", "b c", ""}), R"(prog a "b c" "")");
  EXPECT_EQ(platform::joinCommandLine({"my prog\\"}), R"("my prog\")");
  EXPECT_EQ(platform::quoteArgument("plain"), "plain");
  EXPECT_EQ(platform::quoteArgument("a b"), "\"a b\"");
  EXPECT_EQ(platform::splitCommandLine("  prog   \"a b\"c  d "), (std::vector<std::string>{"prog", "a bc", "d"}));
}

// No rule carries a double quote in a program name: it is dropped, and the
// words after it stay whole.
TEST(JoinCommandLine, ProgramNameLosesItsDoubleQuotes) {
  EXPECT_EQ(platform::splitCommandLine(platform::joinCommandLine({"a\"b c", "x y"})),
            (std::vector<std::string>{"ab c", "x y"}));
}
