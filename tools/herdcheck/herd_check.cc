#include "herd_check.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <new>

#include "search.h"
#include "stdio_streams.h"

namespace herdcheck {

HerdCheck checkHerd(herdjudge::ByteSource& file) {
  HerdCheck check;
  herdjudge::HerdReading reading = herdjudge::readHerd(file);
  if (!reading.ok) {
    check.error = reading.error;
    return check;
  }
  try {
    herdjudge::QuestionSearch search(herdjudge::buildAnswerMasks(reading.herd),
                                     reading.herd.attributeCount);
    check.optimum = search.optimum(herdjudge::wholeHerd(reading.herd.cowCount));
  } catch (const herdjudge::UnsplittableSet& e) {
    // The reader refuses cows alike in every attribute, so no herd that it
    // passes gets here; the grader would stop the same way.
    check.error = e.what();
    return check;
  } catch (const std::bad_alloc&) {
    check.error = "out of memory while searching the herd";
    return check;
  }
  check.herd = reading.herd;
  check.ok = true;
  return check;
}

HerdCheck checkHerdFile(const std::string& path) {
  // Opened as the grader opens its herd file, in text mode.
  std::FILE* file = std::fopen(path.c_str(), "r");
  if (file == nullptr) {
    HerdCheck check;
    check.error = "the file cannot be opened";
    return check;
  }
  herdjudge::FileSource source(file);
  HerdCheck check = checkHerd(source);
  std::fclose(file);
  return check;
}

std::vector<std::string> listHerdFiles(const std::vector<std::string>& arguments) {
  namespace fs = std::filesystem;
  std::vector<std::string> herds;
  for (const std::string& argument : arguments) {
    std::error_code error;
    const fs::path path = argument;
    if (fs::is_directory(path, error)) {
      std::vector<fs::path> found;
      for (const auto& entry : fs::directory_iterator(path, error)) {
        std::error_code entryError;
        if (entry.is_regular_file(entryError) && entry.path().extension() == ".in")
          found.push_back(entry.path());
      }
      if (error) throw HerdListError("cannot list the folder " + argument + ": " + error.message());
      if (found.empty()) throw HerdListError("no *.in herd files in " + argument);
      std::sort(found.begin(), found.end());
      for (const fs::path& herd : found) herds.push_back(herd.string());
    } else if (fs::is_regular_file(path, error)) {
      herds.push_back(argument);
    } else {
      throw HerdListError("no herd file or folder " + argument);
    }
  }
  return herds;
}

}  // namespace herdcheck
