#include "runtimer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

namespace {

struct LimitCase {
  std::string text;
  std::optional<std::int32_t> limit;
};

void PrintTo(const LimitCase&, std::ostream*) {}

class ReadLimitTest : public testing::TestWithParam<LimitCase> {};

TEST_P(ReadLimitTest, ReadsLikePercentD) {
  EXPECT_EQ(runtimer::readLimit(GetParam().text), GetParam().limit) << '"' << GetParam().text << '"';
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ReadLimitTest,
    testing::Values(LimitCase{"100", 100}, LimitCase{" 100", 100}, LimitCase{"\t\n\v\f\r 7", 7},
                    LimitCase{"+100", 100}, LimitCase{"100ms", 100}, LimitCase{"1 2", 1},
                    LimitCase{"007", 7}, LimitCase{"0", 0}, LimitCase{"-1", -1},
                    LimitCase{"-0", 0},
                    // Beyond the range the value wraps modulo 2^32.
                    LimitCase{"2147483647", 2147483647}, LimitCase{"2147483648", INT32_MIN},
                    LimitCase{"-2147483648", INT32_MIN}, LimitCase{"4294967295", -1},
                    LimitCase{"4294967296", 0}, LimitCase{"99999999999", 1215752191},
                    // No digit can be read.
                    LimitCase{"", std::nullopt}, LimitCase{"   ", std::nullopt},
                    LimitCase{"+", std::nullopt}, LimitCase{"-", std::nullopt},
                    LimitCase{"+-5", std::nullopt}, LimitCase{"- 5", std::nullopt},
                    LimitCase{"abc", std::nullopt}, LimitCase{"ms100", std::nullopt}));

}  // namespace
