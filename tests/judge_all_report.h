// Reading judge-all's CSV report in the end-to-end scenarios.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "e2e.h"

namespace testsupport {

// judge-all's options that every scenario passes: programs built with
// AddressSanitizer reserve terabytes of address space at start, so in that
// build they are judged without a memory limit.
inline std::vector<std::string> judgeAllBaseOptions(bool sanitized) {
  if (sanitized) return {"--memory-limit", "0"};
  return {};
}

struct ReportRow {
  std::string herd, verdict, detail, folder;
  int questions = -1, optimum = -1, score = -1, timeMs = -1;
};

inline std::vector<std::string> csvFields(const std::string& line) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"' && quoted && i + 1 < line.size() && line[i + 1] == '"') fields.back() += '"', ++i;
    else if (c == '"') quoted = !quoted;
    else if (c == ',' && !quoted) fields.emplace_back();
    else fields.back() += c;
  }
  return fields;
}

inline std::vector<ReportRow> readReport(const std::filesystem::path& csv) {
  std::istringstream in(readFile(csv));
  std::vector<ReportRow> rows;
  std::string line;
  std::getline(in, line);  // header
  while (std::getline(in, line)) {
    const auto f = csvFields(line);
    EXPECT_EQ(f.size(), 10u) << line;
    if (f.size() != 10) continue;
    auto number = [](const std::string& text) { return text.empty() ? -1 : std::stoi(text); };
    rows.push_back({f[0], f[5], f[8], f[9], number(f[3]), number(f[4]), std::stoi(f[6]), number(f[7])});
  }
  return rows;
}

}  // namespace testsupport
