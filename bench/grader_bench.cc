// The grader's start-up (reading a herd and computing its optimum) and its
// replies over a whole dialogue, on herds of 50 cows and 8 attributes.
// Start-up is measured side by side for the grader's search and for the
// plain exhaustive search with a memo table that it replaced
// (search_variants.h); every figure is printed as a median and as a ratio
// against the plain search measured in the same run. Peak heap is counted
// by this program's own operator new.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <new>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "dialogue.h"
#include "grader_state.h"
#include "ratio_reporter.h"
#include "search.h"
#include "search_variants.h"

namespace {

// Heap bytes in use and the most in use since the last reset.
std::size_t heapInUse = 0;
std::size_t heapPeak = 0;

}  // namespace

// Every allocation carries its size in front, so that the heap in use can
// be followed through every delete. Kept out of line, so that the compiler
// does not pair the malloc and free inside them with a caller's new and
// delete.
__attribute__((noinline)) void* operator new(std::size_t size) {
  constexpr std::size_t header = alignof(std::max_align_t);
  auto* block = static_cast<unsigned char*>(std::malloc(size + header));
  if (!block) throw std::bad_alloc();
  *reinterpret_cast<std::size_t*>(block) = size;
  heapInUse += size;
  if (heapInUse > heapPeak) heapPeak = heapInUse;
  return block + header;
}
__attribute__((noinline)) void operator delete(void* p) noexcept {
  if (!p) return;
  auto* block = static_cast<unsigned char*>(p) - alignof(std::max_align_t);
  heapInUse -= *reinterpret_cast<std::size_t*>(block);
  std::free(block);
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }

namespace {

using herdjudge::Herd;

// A herd family: the start-up of each of its herds, one after the other,
// is one measurement.
struct Family {
  std::string name;
  std::vector<std::string> herds;
};

// 50 different cows with 8 attributes, values X and Y drawn with the given
// weights in percent, Z with the rest, from a fixed seed.
std::string randomHerd(unsigned seed, int wx, int wy) {
  std::mt19937 rng(seed);
  std::set<std::string> seen;
  std::string text = "50 8\n";
  while (seen.size() < 50) {
    std::string cow;
    for (int a = 0; a < 8; ++a) {
      int r = static_cast<int>(rng() % 100);
      cow += std::string(a ? " " : "") + (r < wx ? 'X' : r < wx + wy ? 'Y' : 'Z');
    }
    if (seen.insert(cow).second) text += cow + "\n";
  }
  return text;
}

std::vector<std::string> randomFamily(int wx, int wy) {
  std::vector<std::string> herds;
  for (unsigned seed = 1; seed <= 5; ++seed) herds.push_back(randomHerd(seed, wx, wy));
  return herds;
}

std::string fileText(const std::string& relative) {
  std::ifstream in(std::string(HERDKIT_SOURCE_DIR) + "/" + relative);
  std::stringstream text;
  text << in.rdbuf();
  if (!in) {
    std::fprintf(stderr, "grader_bench: cannot read %s\n", relative.c_str());
    std::exit(2);
  }
  return text.str();
}

const std::vector<Family>& families() {
  static const std::vector<Family> all = {
      {"four-cows", {fileText("samples/four-cows.in")}},
      {"random3-50x8", randomFamily(34, 33)},
      {"random2-50x8", randomFamily(50, 50)},
      // The herd on which the plain search works longest of those found: a
      // hill climb from the slowest of 40 random herds, changing one value
      // at a time and keeping every change that did not lower the number of
      // sets that it records (some 79,000 against 43,000 for a random herd).
      {"slowest-50x8", {fileText("bench/herds/slowest-50x8.in")}},
      // Values drawn 85, 10 and 5 percent: the family of random herds on
      // which the grader's search works hardest.
      {"skewed-50x8", randomFamily(85, 10)},
      // The herd on which the grader's search works hardest of those found
      // (worst_case_hunt.cc).
      {"worst-50x8", {fileText("bench/herds/worst-50x8.in")}},
  };
  return all;
}

Herd readHerdText(const std::string& text) {
  herdjudge::StringSource source(text);
  herdjudge::HerdReading reading = herdjudge::readHerd(source);
  if (!reading.ok) {
    std::fprintf(stderr, "grader_bench: bad herd: %s\n", reading.error.c_str());
    std::exit(2);
  }
  return reading.herd;
}

// The grader's own start-up: the herd read, its state begun, and the
// optimum from a fresh search.
struct GraderStart {
  explicit GraderStart(const std::string& text)
      : herd(readHerdText(text)), search(herdjudge::buildAnswerMasks(herd), herd.attributeCount) {
    herdjudge::startRun(state, herd.cowCount);
    state.optimum = search.optimum(state.possibleCows);
  }
  Herd herd;
  herdjudge::QuestionSearch search;
  herdjudge::GraderState state;
};

struct Variant {
  std::string name;
  bench::VariantOptions options;
};
const std::vector<Variant> kVariants = {
    // The baseline: a 4-bit count table, one allocation per record, every
    // one of the 904,069 chain heads made at start.
    {"plain", {false, false, false}},
    // The grader's search before this one: the same exhaustive search with
    // a population count, records taken from chunks, chain heads in pages.
    {"exhaustive", {true, true, true}},
};

// The optimum of a variant, and how many sets it recorded.
struct VariantRun {
  int optimum;
  std::size_t sets;
};
VariantRun variantStartUp(const std::string& text, bench::VariantOptions options) {
  Herd herd = readHerdText(text);
  herdjudge::AnswerMaskTable masks = herdjudge::buildAnswerMasks(herd);
  bench::VariantSearch search(masks, herd.attributeCount, options);
  int optimum = search.search(herdjudge::wholeHerd(herd.cowCount));
  return {optimum, search.recordCount()};
}

// A whole dialogue of 100 questions, running through every attribute with
// the value subsets {X}, {Y}, {X, Z} and {Y, Z}, then a claim.
std::string fullDialogue() {
  std::string input;
  for (int q = 0; q < herdjudge::kQuestionLimit; ++q) {
    static const char* const values[] = {"X", "Y", "X Z", "Y Z"};
    input += "Q " + std::to_string(q % 8 + 1) + " " + values[(q / 8) % 4] + "\n";
  }
  return input + "C 1\n";
}

void startUpGrader(benchmark::State& s, const Family* family) {
  std::size_t sets = 0, scans = 0;
  for (auto _ : s) {
    sets = scans = 0;
    for (const std::string& text : family->herds) {
      GraderStart start(text);
      sets += start.search.memo().entryCount();
      scans += start.search.scans();
      benchmark::DoNotOptimize(start.state.optimum);
    }
  }
  s.counters["sets"] = static_cast<double>(sets);
  s.counters["scans"] = static_cast<double>(scans);
}

void startUpVariant(benchmark::State& s, const Family* family, const Variant* variant) {
  std::size_t sets = 0;
  for (auto _ : s) {
    sets = 0;
    for (const std::string& text : family->herds) {
      VariantRun run = variantStartUp(text, variant->options);
      sets += run.sets;
      benchmark::DoNotOptimize(run.optimum);
    }
  }
  s.counters["sets"] = static_cast<double>(sets);
}

// The dialogue alone: the start-up runs outside the timed part.
void replies(benchmark::State& s, const Family* family) {
  const std::string input = fullDialogue();
  for (auto _ : s) {
    for (const std::string& text : family->herds) {
      s.PauseTiming();
      auto start = std::make_unique<GraderStart>(text);
      herdjudge::StringSource source(input);
      herdjudge::StringSink out;
      s.ResumeTiming();
      herdjudge::runDialogue(start->state, start->search, source, out);
    }
  }
}

// The most heap that `run` has in use at once, beyond what was in use
// before it.
template <typename Run>
std::size_t peakHeap(Run run) {
  std::size_t before = heapInUse;
  heapPeak = before;
  run();
  return heapPeak - before;
}

struct PeakHeaps {
  std::size_t plain = 0, exhaustive = 0, grader = 0, graderWithDialogue = 0;
};

// The peak heap of each search, the largest over the herds of a family: the
// start-up of each (the herd read, the optimum computed), and the grader's
// start-up followed by a whole dialogue of 100 questions.
PeakHeaps peakHeaps(const Family& family) {
  PeakHeaps peaks;
  const std::string input = fullDialogue();
  auto largest = [](std::size_t& peak, std::size_t bytes) { peak = std::max(peak, bytes); };
  for (const std::string& text : family.herds) {
    largest(peaks.plain, peakHeap([&] { variantStartUp(text, kVariants[0].options); }));
    largest(peaks.exhaustive, peakHeap([&] { variantStartUp(text, kVariants[1].options); }));
    largest(peaks.grader, peakHeap([&] { GraderStart start(text); }));
    largest(peaks.graderWithDialogue, peakHeap([&] {
      GraderStart start(text);
      herdjudge::StringSource source(input);
      herdjudge::StringSink out;
      herdjudge::runDialogue(start.state, start.search, source, out);
    }));
  }
  return peaks;
}

// Every variant must find the grader's own optimum, or the figures compare
// different work.
void checkVariantsAgree() {
  for (const Family& family : families()) {
    for (const std::string& text : family.herds) {
      int optimum = GraderStart(text).state.optimum;
      for (const Variant& v : kVariants) {
        if (variantStartUp(text, v.options).optimum != optimum) {
          std::fprintf(stderr, "grader_bench: variant %s differs on %s\n", v.name.c_str(),
                       family.name.c_str());
          std::exit(2);
        }
      }
    }
  }
}

void registerAll() {
  for (const Family& family : families()) {
    for (const Variant& v : kVariants) {
      benchmark::RegisterBenchmark(("startup/" + family.name + "/" + v.name).c_str(),
                                   startUpVariant, &family, &v)
          ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RegisterBenchmark(("startup/" + family.name + "/herdjudge").c_str(),
                                 startUpGrader, &family)
        ->Unit(benchmark::kMicrosecond);
    // Each iteration starts the grader afresh outside the timed part; a
    // fixed count keeps the untimed start-ups from piling up.
    benchmark::RegisterBenchmark(("replies/" + family.name).c_str(), replies, &family)
        ->Unit(benchmark::kMicrosecond)
        ->Iterations(5);
  }
}

void printRatios(const bench::RatioReporter& r) {
  std::printf("\nGrader start-up (read each herd of the family, compute the optimum): median\n"
              "time as a ratio against the plain exhaustive search in this run, and the\n"
              "sets that each search records (the grader's: sets with bounds in its memo).\n");
  std::printf("%-14s %5s %10s %10s %10s %12s %10s %10s %7s\n", "family", "herds", "plain us",
              "exhaustive", "herdjudge", "herdjudge us", "sets plain", "herdjudge", "scans");
  for (const Family& family : families()) {
    const auto* plain = r.median("startup/" + family.name + "/plain");
    const auto* exhaustive = r.median("startup/" + family.name + "/exhaustive");
    const auto* grader = r.median("startup/" + family.name + "/herdjudge");
    if (!plain || !exhaustive || !grader) continue;
    std::printf("%-14s %5zu %10.1f %9.3fx %9.4fx %12.1f %10.0f %10.0f %7.0f\n",
                family.name.c_str(), family.herds.size(), plain->time,
                exhaustive->time / plain->time, grader->time / plain->time, grader->time,
                plain->counters.at("sets"),
                grader->counters.at("sets"), grader->counters.at("scans"));
  }
  std::printf("\nA whole dialogue of 100 questions and a claim, after the start-up: median\n"
              "time per dialogue, and as a ratio against the same dialogue on the four-cow\n"
              "herd (line handling alone, no search).\n");
  const auto* floor = r.median("replies/four-cows");
  for (const Family& family : families()) {
    const auto* m = r.median("replies/" + family.name);
    if (!m || !floor) continue;
    double perDialogue = m->time / static_cast<double>(family.herds.size());
    std::printf("%-14s %9.1f us per dialogue, %6.2fx the four-cow dialogue\n",
                family.name.c_str(), perDialogue, perDialogue / floor->time);
  }
  std::printf("\nPeak heap in bytes, the largest over the family's herds: the start-up of\n"
              "each search, the grader's as a ratio against the exhaustive search's, and\n"
              "the grader's start-up followed by a whole dialogue of 100 questions.\n");
  std::printf("%-14s %10s %10s %10s %8s %14s\n", "family", "plain", "exhaustive", "herdjudge",
              "ratio", "with dialogue");
  for (const Family& family : families()) {
    PeakHeaps p = peakHeaps(family);
    std::printf("%-14s %10zu %10zu %10zu %7.3fx %14zu\n", family.name.c_str(), p.plain,
                p.exhaustive, p.grader, double(p.grader) / double(p.exhaustive),
                p.graderWithDialogue);
  }
}

}  // namespace

int main(int argc, char** argv) {
  checkVariantsAgree();
  registerAll();
  std::vector<char*> args = bench::withMedianDefaults(argc, argv);
  int count = static_cast<int>(args.size()) - 1;
  benchmark::Initialize(&count, args.data());
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  printRatios(reporter);
  benchmark::Shutdown();
  return 0;
}
