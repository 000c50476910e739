// The submissions of a contest, from --submission and --submissions.
#pragma once

#include <string>
#include <vector>

#include "options.h"

namespace judgeall {

struct SubmissionEntry {
  std::string name;
  std::string command;  // the command line as given, or the file's path quoted
};

// The submissions in the order of their sources; a folder gives its
// executable regular files (links followed) in name order, each named
// after its file. Hidden entries (a name starting with a dot) and
// subfolders are left out; so is every other file, each with a note in
// `notes` that says why. A name that cannot name a submission, two alike
// (letters compared without case, as a folder of kept runs on Windows
// would), a folder that cannot be read or gives no submission throw a
// UsageError.
std::vector<SubmissionEntry> collectSubmissions(const std::vector<SubmissionSource>& sources,
                                                std::vector<std::string>& notes);

}  // namespace judgeall
