// Reading judge-all's CSV report in the end-to-end scenarios.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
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

// Each number starts at -1, so a row with no data (such as the empty row that a judging with no
// report rows gets) or an empty field can be told apart from a real zero.
struct ReportRow {
  std::string herd, verdict, detail, folder, stderrStart;
  int questions = -1, optimum = -1, score = -1, timeMs = -1;
  long long memoryKib = -1;
};

// Splits one CSV line into fields: quotes switch quoted mode and are dropped, and only commas
// outside quotes open a new field; an empty line yields one empty field. Example: a,"b,""c"""
// gives a and b,"c".
inline std::vector<std::string> csvFields(const std::string& line) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    // A doubled quote inside a quoted field stands for one quote. It is checked before the plain
    // toggle, so that it is not read as the end of the field and a new start.
    if (c == '"' && quoted && i + 1 < line.size() && line[i + 1] == '"') fields.back() += '"', ++i;
    else if (c == '"') quoted = !quoted;
    else if (c == ',' && !quoted) fields.emplace_back();
    else fields.back() += c;
  }
  return fields;
}

// The rows of judge-all's CSV report, its columns found by their names.
inline std::vector<ReportRow> readReport(const std::filesystem::path& csv) {
  std::istringstream in(readFile(csv));
  std::vector<ReportRow> rows;
  std::string line;
  // The first line is the header, whose names fix each column's index for every later row.
  std::getline(in, line);
  const std::vector<std::string> header = csvFields(line);
  auto column = [&](const std::string& name) {
    const auto found = std::find(header.begin(), header.end(), name);
    EXPECT_NE(found, header.end()) << "no column " << name << " in " << line;
    return static_cast<std::size_t>(found - header.begin());
  };
  const std::size_t herd = column("herd"), verdict = column("verdict"), detail = column("detail"),
                    folder = column("folder"), questions = column("questions"), score = column("score"),
                    optimum = column("optimum"), time = column("time_ms"), memory = column("memory_kib"),
                    stderrStart = column("stderr");
  // A name missing from the header gives index header.size() after a failed expectation; returning
  // no rows then keeps every later f[...] within range.
  if (std::max({herd, verdict, detail, folder, questions, optimum, score, time, memory, stderrStart}) >= header.size())
    return rows;
  while (std::getline(in, line)) {
    const auto f = csvFields(line);
    EXPECT_EQ(f.size(), header.size()) << line;
    // A row of another width has already failed its expectation and is skipped rather than read
    // out of range.
    if (f.size() != header.size()) continue;
    auto number = [](const std::string& text) { return text.empty() ? -1LL : std::stoll(text); };
    ReportRow row;
    row.herd = f[herd], row.verdict = f[verdict], row.detail = f[detail], row.folder = f[folder];
    row.stderrStart = f[stderrStart];
    row.questions = static_cast<int>(number(f[questions]));
    row.optimum = static_cast<int>(number(f[optimum])), row.score = std::stoi(f[score]);
    row.timeMs = static_cast<int>(number(f[time])), row.memoryKib = number(f[memory]);
    rows.push_back(row);
  }
  return rows;
}

}  // namespace testsupport
