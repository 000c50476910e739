// The grader's start-up (reading a herd and computing its optimum) and its
// replies over a whole dialogue, on herds of 50 cows and 8 attributes.
// Start-up is measured for the grader itself and for variants of its search
// (search_variants.h) side by side; every figure is printed as a median and
// as a ratio against a baseline of the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "dialogue.h"
#include "grader_state.h"
#include "ratio_reporter.h"
#include "search_variants.h"

namespace {

using herdjudge::GraderState;
using herdjudge::Herd;

struct NamedHerd {
  std::string name;
  std::string text;
};

// 50 cows with 8 attributes drawn at random over the three values (again
// when two cows come out alike), from a fixed seed.
std::string randomHerd(unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<std::string> cows;
  while (cows.size() < 50) {
    std::string cow;
    for (int a = 0; a < 8; ++a) cow += std::string(a ? " " : "") + "XYZ"[rng() % 3];
    bool seen = false;
    for (const std::string& c : cows) seen = seen || c == cow;
    if (!seen) cows.push_back(cow);
  }
  std::string text = "50 8\n";
  for (const std::string& cow : cows) text += cow + "\n";
  return text;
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

const std::vector<NamedHerd>& herds() {
  static const std::vector<NamedHerd> all = {
      {"four-cows", fileText("samples/four-cows.in")},
      {"random-50x8", randomHerd(1)},
      // The slowest herd found: a hill climb from the slowest of 40 random
      // herds, changing one value at a time and keeping every change that
      // did not lower the number of sets that the start-up search records
      // (some 79,000 against 43,000 for a random herd).
      {"slowest-50x8", fileText("bench/herds/slowest-50x8.in")},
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

// The grader's own start-up: a fresh state, the herd read and the optimum.
std::unique_ptr<GraderState> graderStartUp(const std::string& text) {
  auto state = std::make_unique<GraderState>();
  herdjudge::loadHerd(*state, readHerdText(text));
  herdjudge::computeOptimum(*state);
  return state;
}

struct Variant {
  std::string name;
  bench::VariantOptions options;
};
const std::vector<Variant> kVariants = {
    {"plain", {false, false, false}},
    {"chunks", {false, true, false}},
    {"chunks+lazy-heads", {false, true, true}},
    {"chunks+lazy-heads+std::popcount", {true, true, true}},
};

// The optimum of a variant, and what its table holds afterwards.
struct VariantRun {
  int optimum;
  std::size_t bytes;
};
VariantRun variantStartUp(const std::string& text, bench::VariantOptions options) {
  Herd herd = readHerdText(text);
  herdjudge::AnswerMaskTable masks = herdjudge::buildAnswerMasks(herd);
  bench::VariantSearch search(masks, herd.attributeCount, options);
  int optimum = search.search(herdjudge::wholeHerd(herd.cowCount), 0);
  return {optimum, search.bytesHeld()};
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

void startUpGrader(benchmark::State& s, const NamedHerd* herd) {
  std::size_t bytes = 0;
  for (auto _ : s) {
    std::unique_ptr<GraderState> state = graderStartUp(herd->text);
    bytes = state->memo.bytesHeld();
    benchmark::DoNotOptimize(state->optimum);
  }
  s.counters["table_bytes"] = static_cast<double>(bytes);
}

void startUpVariant(benchmark::State& s, const NamedHerd* herd, const Variant* variant) {
  std::size_t bytes = 0;
  for (auto _ : s) {
    VariantRun run = variantStartUp(herd->text, variant->options);
    bytes = run.bytes;
    benchmark::DoNotOptimize(run.optimum);
  }
  s.counters["table_bytes"] = static_cast<double>(bytes);
}

// The dialogue alone: the start-up runs outside the timed part.
void replies(benchmark::State& s, const NamedHerd* herd) {
  const std::string input = fullDialogue();
  int replyCount = 0;
  for (auto _ : s) {
    s.PauseTiming();
    std::unique_ptr<GraderState> state = graderStartUp(herd->text);
    herdjudge::StringSource source(input);
    herdjudge::StringSink out;
    s.ResumeTiming();
    herdjudge::runDialogue(*state, source, out);
    replyCount = state->questionCount;
  }
  s.counters["replies"] = replyCount;
}

// Every variant must find the grader's own optimum, or the figures compare
// different work.
void checkVariantsAgree() {
  for (const NamedHerd& herd : herds()) {
    int optimum = graderStartUp(herd.text)->optimum;
    for (const Variant& v : kVariants) {
      if (variantStartUp(herd.text, v.options).optimum != optimum) {
        std::fprintf(stderr, "grader_bench: variant %s differs on %s\n", v.name.c_str(),
                     herd.name.c_str());
        std::exit(2);
      }
    }
  }
}

void registerAll() {
  for (const NamedHerd& herd : herds()) {
    for (const Variant& v : kVariants) {
      benchmark::RegisterBenchmark(("startup/" + herd.name + "/" + v.name).c_str(),
                                   startUpVariant, &herd, &v)
          ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RegisterBenchmark(("startup/" + herd.name + "/herdjudge").c_str(), startUpGrader,
                                 &herd)
        ->Unit(benchmark::kMicrosecond);
    // Each iteration starts the grader afresh outside the timed part; a
    // fixed count keeps the untimed start-ups from piling up.
    benchmark::RegisterBenchmark(("replies/" + herd.name).c_str(), replies, &herd)
        ->Unit(benchmark::kMicrosecond)
        ->Iterations(5);
  }
}

void printRatios(const bench::RatioReporter& r) {
  std::printf("\nGrader start-up: median time and table bytes, each as a ratio against the\n"
              "plain variant (4-bit count table, one allocation per record, every chain\n"
              "head made at start) measured in this run. Below 1 is faster or smaller.\n");
  std::printf("%-14s %-32s %10s %10s\n", "herd", "variant", "time", "bytes");
  for (const NamedHerd& herd : herds()) {
    const auto* base = r.median("startup/" + herd.name + "/plain");
    if (!base) continue;
    std::vector<std::string> names;
    for (const Variant& v : kVariants) names.push_back(v.name);
    names.push_back("herdjudge");
    for (const std::string& name : names) {
      const auto* m = r.median("startup/" + herd.name + "/" + name);
      if (!m) continue;
      std::printf("%-14s %-32s %9.2fx %9.2fx\n", herd.name.c_str(), name.c_str(),
                  m->time / base->time,
                  m->counters.at("table_bytes") / base->counters.at("table_bytes"));
    }
  }
  std::printf("\nGrader replies: median time per reply over a dialogue of 100 questions,\n"
              "as a ratio against the same dialogue on the four-cow herd (line handling\n"
              "alone, no lookup) and against the herd's own start-up.\n");
  const auto* floor = r.median("replies/four-cows");
  for (const NamedHerd& herd : herds()) {
    const auto* m = r.median("replies/" + herd.name);
    const auto* start = r.median("startup/" + herd.name + "/herdjudge");
    if (!m || !floor || !start) continue;
    std::printf("%-14s per reply %6.2fx the four-cow reply, whole dialogue %6.3fx start-up\n",
                herd.name.c_str(), m->time / floor->time, m->time / start->time);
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
