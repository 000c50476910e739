/*
 * Parses a herd from a stream: a cow count, an attribute count, then one X, Y or Z token for each
 * attribute of each cow, split by any white space. readCount and readValue each read one token and
 * throw std::runtime_error naming `name` and the position when it is bad. readHerd also refuses a
 * cow that equals an earlier one. loadHerd opens the file and passes its path as the name.
 */
#include "herd_file.h"

#include <fstream>
#include <stdexcept>

namespace contestant {
namespace {

[[noreturn]] void fail(const std::string& name, const std::string& what) {
  throw std::runtime_error(name + ": " + what);
}

// Reading into long long lets a number too large for int still reach the range check; a token that
// is not a number fails extraction and is reported as not an integer. The range is inclusive, so
// "51" against a high of 50 is refused.
int readCount(std::istream& in, const std::string& name, const char* what, int low, int high) {
  long long value = 0;
  if (!(in >> value)) fail(name, std::string("the ") + what + " is not an integer");
  if (value < low || value > high) {
    fail(name, std::string("the ") + what + " " + std::to_string(value) + " is not between " +
                   std::to_string(low) + " and " + std::to_string(high));
  }
  return static_cast<int>(value);
}

std::uint8_t readValue(std::istream& in, const std::string& name, int cow, int attribute) {
  std::string word;
  const std::string where = "cow " + std::to_string(cow) + ", attribute " + std::to_string(attribute);
  if (!(in >> word)) fail(name, "the file ends before the value of " + where);
  // The word is non-empty once extraction succeeds, so word[0] exists. Only the first letter is
  // checked, so "Xa" and "YZ" are accepted as X and Y. Words of four or more characters are
  // refused.
  if (word.size() > 3 || (word[0] != 'X' && word[0] != 'Y' && word[0] != 'Z')) {
    fail(name, "bad value \"" + word + "\" for " + where + " (expected X, Y or Z)");
  }
  // 'X' becomes 0, 'Y' 1 and 'Z' 2.
  return static_cast<std::uint8_t>(word[0] - 'X');
}

}  // namespace

Herd readHerd(std::istream& in, const std::string& name) {
  Herd herd;
  const int cowCount = readCount(in, name, "number of cows", 2, kMaxCows);
  herd.attributes = readCount(in, name, "number of attributes", 1, kMaxAttributes);
  // Each Cow starts zeroed, so entries past `attributes` stay 0. The whole-array comparison below
  // then differs only in the attributes that were read.
  herd.cows.assign(static_cast<std::size_t>(cowCount), Cow{});
  for (int c = 0; c < cowCount; ++c) {
    for (int a = 0; a < herd.attributes; ++a) {
      herd.cows[c][a] = readValue(in, name, c + 1, a + 1);
    }
    // Each new cow is compared with all earlier ones, so "3 1 X Y X" fails while cow 3 is read,
    // and the message names cows 1 and 3.
    for (int earlier = 0; earlier < c; ++earlier) {
      if (herd.cows[earlier] == herd.cows[c]) {
        fail(name, "cows " + std::to_string(earlier + 1) + " and " + std::to_string(c + 1) +
                       " are alike in every attribute");
      }
    }
  }
  return herd;
}

Herd loadHerd(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) throw std::runtime_error(file.string() + ": cannot open the herd file");
  return readHerd(in, file.string());
}

}  // namespace contestant
