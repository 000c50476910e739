/*
 * Turns the submission sources into named entries. A source without a folder passes its name and
 * command through unchanged, while addFolder scans a folder source. addFolder skips dot entries
 * and subfolders, notes files that are not regular or not executable, sorts the rest, checks each
 * name with whyNotSubmissionName, and uses the quoted path as the command. Afterwards, names that
 * differ only in case throw a UsageError.
 */
#include "submissions.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>

#include "command_line.h"
#include "system_facts.h"

namespace fs = std::filesystem;

namespace judgeall {
namespace {

std::string folded(std::string name) {
  // The cast to unsigned char keeps tolower defined for bytes above 127; only ASCII letters are
  // folded.
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

void addFolder(const fs::path& folder, std::vector<SubmissionEntry>& found, std::vector<std::string>& notes) {
  std::error_code error;
  if (!fs::is_directory(folder, error)) throw UsageError("--submissions " + folder.string() + ": no such folder");
  std::vector<fs::path> files;
  // The error_code overloads stop the walk at the first error, which is then reported after the
  // loop instead of thrown mid-scan.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.' || it->is_directory(error)) continue;
    if (!it->is_regular_file(error)) {
      notes.push_back(it->path().string() + " is left out: it is no regular file");
    } else if (!isRunnable(it->path())) {
      notes.push_back(it->path().string() + " is left out: it is not executable (chmod +x to judge it)");
    } else {
      files.push_back(it->path());
    }
  }
  if (error) throw UsageError("--submissions " + folder.string() + ": cannot read the folder: " + error.message());
  if (files.empty()) throw UsageError("--submissions " + folder.string() + ": no executable file in it");
  // All paths share one folder, so sorting them orders the files by name.
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    const std::string name = programName(file);
    if (const std::string why = whyNotSubmissionName(name); !why.empty())
      throw UsageError("--submissions: " + file.string() + " cannot name a submission: " + why + "; rename the file");
    found.push_back({name, platform::quoteArgument(file.string())});
  }
}

}  // namespace

std::vector<SubmissionEntry> collectSubmissions(const std::vector<SubmissionSource>& sources,
                                                std::vector<std::string>& notes) {
  std::vector<SubmissionEntry> found;
  for (const SubmissionSource& source : sources) {
    if (source.folder.empty()) found.push_back({source.name, source.command});
    else addFolder(source.folder, found, notes);
  }
  std::map<std::string, std::string> names;  // folded: as given
  for (const SubmissionEntry& entry : found) {
    // The map key is the folded name, so emplace fails on a clash and taken then points to the
    // earlier entry. For example, "Alice" followed by "alice" reports "Alice and alice".
    const auto [taken, fresh] = names.emplace(folded(entry.name), entry.name);
    if (!fresh)
      throw UsageError("two submissions are named alike: " + taken->second + " and " + entry.name +
                       " (names must differ in more than case)");
  }
  return found;
}

}  // namespace judgeall
