// Any bytes as a herd file. The reader either takes a herd that the grader
// can judge or refuses it with a diagnostic; a whole run on the file then
// ends in a documented way.
#include <cstddef>
#include <cstdint>
#include <string>

#include "herd.h"
#include "outcome_check.h"

namespace {

// A herd this small is searched in a moment, so the fuzzer can run the
// whole grader on every one that it finds; larger herds are checked up to
// the search.
constexpr int kWholeRunCows = 16;

void checkHerd(const herdjudge::HerdReading& reading, const fuzzcheck::Outcome& none) {
  using fuzzcheck::require;
  const herdjudge::Herd& herd = reading.herd;
  require(herd.cowCount >= herdjudge::kMinCows && herd.cowCount <= herdjudge::maxCows,
          "cow count out of range", none);
  require(herd.attributeCount >= 1 && herd.attributeCount <= herdjudge::maxAttributes,
          "attribute count out of range", none);
  for (int k = 0; k < herd.cowCount; ++k) {
    for (int a = 0; a < herd.attributeCount; ++a)
      require(herd.values[k][a] >= 0 && herd.values[k][a] <= 2, "value out of range", none);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string file(reinterpret_cast<const char*>(data), size);
  herdjudge::StringSource source(file);
  herdjudge::HerdReading reading = herdjudge::readHerd(source);
  fuzzcheck::Outcome none;
  fuzzcheck::require(reading.ok == reading.error.empty(), "reading ok and error disagree", none);
  if (reading.ok) checkHerd(reading, none);
  if (reading.ok && reading.herd.cowCount > kWholeRunCows) return 0;

  fuzzcheck::Outcome o = herdjudge::testing::runGraderOn(file, "C 1\n");
  if (reading.ok) {
    fuzzcheck::checkJudgedRun(o, false);
  } else {
    fuzzcheck::checkJudgeFailure(o);
  }
  return 0;
}
