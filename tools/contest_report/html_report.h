// The contest's HTML report: static pages that work offline, with no
// script, font or anything else from outside.
//   index.html        the standings, a chart of the scores per herd, the herds
//   sNNN-NAME.html    a submission's runs, one row per herd
//   sNNN-hMM.html     one run: its outcome, the picture of its dialogue and
//                     its transcript
//   report.json       the contest as the pages show it
#pragma once

#include <filesystem>
#include <stdexcept>

#include "contest.h"

namespace contestreport {

// Something kept the report from being written: a submission with more
// runs than there are herds, or a file that cannot be written (the message
// names it). Every page already written is whole.
struct ReportError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Writes the report into `dir`, made if it is missing; pages of the same
// names are replaced, each at once. The standings page comes last. Reads
// each herd once and each kept transcript once.
void writeHtmlReport(const Contest& contest, const std::filesystem::path& dir);

}  // namespace contestreport
