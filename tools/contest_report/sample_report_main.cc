// Writes the report of a made-up contest, for the browser test and the
// screenshots: sample_report OUT_DIR RUNS_DIR SUBMISSIONS HERD...
#include <iostream>
#include <string>

#include "html_report.h"
#include "sample_contest.h"

int main(int argc, char** argv) {
  if (argc < 5) {
    std::cerr << "usage: sample_report OUT_DIR RUNS_DIR SUBMISSIONS HERD...\n";
    return 2;
  }
  try {
    const std::vector<std::string> herds(argv + 4, argv + argc);
    const contestreport::Contest contest = contestreport::sample::makeContest(herds, std::stoi(argv[3]), argv[2]);
    contestreport::writeHtmlReport(contest, argv[1]);
  } catch (const std::exception& error) {
    std::cerr << "sample_report: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
