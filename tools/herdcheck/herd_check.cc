#include "herd_check.h"

#include <cstdio>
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

}  // namespace herdcheck
