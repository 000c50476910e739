// runtimer's report of a run that it saw to its end, the one line on
// standard output: written by runtimer, read by judge-all. Header only and
// without OS headers, so that a reader needs nothing else of runtimer.
#pragma once

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace runtimer {

// The report of a child that did not end within the limit.
inline constexpr char kTimeLimitReport[] = "Time limit";

inline constexpr std::string_view kMillisecondsSuffix = " milliseconds";

// The report of a child that ended `ms` milliseconds after it was let go:
// "<ms> milliseconds", the number as "%d" writes it.
inline std::string timeReport(std::int32_t ms) {
  return std::to_string(ms) + std::string(kMillisecondsSuffix);
}

// The milliseconds of a time report `line` (without its line end), or
// nothing for any other line.
inline std::optional<std::int32_t> reportedTime(std::string_view line) {
  if (line.size() <= kMillisecondsSuffix.size() ||
      line.substr(line.size() - kMillisecondsSuffix.size()) != kMillisecondsSuffix)
    return std::nullopt;
  const std::string_view digits = line.substr(0, line.size() - kMillisecondsSuffix.size());
  std::int32_t ms = 0;
  const auto [stop, error] = std::from_chars(digits.data(), digits.data() + digits.size(), ms);
  if (error != std::errc() || stop != digits.data() + digits.size()) return std::nullopt;
  return ms;
}

}  // namespace runtimer
