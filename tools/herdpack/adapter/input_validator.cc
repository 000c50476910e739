// The input validator of a Kattis problem package: accepts (42) a herd file
// that the grader can read and that is written exactly as herdpack packs
// it; rejects (43) anything else, saying why on standard error.
#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>

#include "contest_run.h"

int main() {
  std::string text((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
  herdjudge::StringSource source(text);
  herdjudge::HerdReading reading = herdjudge::readHerd(source);
  if (!reading.ok) {
    std::fprintf(stderr, "%s\n", reading.error.c_str());
    return 43;
  }
  if (text != herdjudge::herdAnnouncement(reading.herd)) {
    std::fprintf(stderr, "the herd is not written one cow per line, one letter per value\n");
    return 43;
  }
  return 42;
}
