// A hunt for herds of 50 cows and 8 attributes on which the grader's search
// works hardest: it draws herds from several families (random over two or
// three values, skewed values, near-duplicate cows, attributes that split
// little), keeps the hardest, then climbs from it by changing one value at
// a time and keeping every change that does not make the search's work
// smaller. The work is the number of question scans of the start-up search.
//
//   worst_case_hunt [seed] [draws per family] [climbing steps] > herd.in
//
// The hardest herd goes to standard output, its figures to standard error.
#include <cstdio>
#include <functional>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "search.h"

namespace {

using herdjudge::Herd;

constexpr int kCows = 50;
constexpr int kAttributes = 8;

bool allDifferent(const Herd& herd) {
  std::set<std::vector<int>> seen;
  for (int k = 0; k < herd.cowCount; ++k)
    if (!seen.insert(std::vector<int>(herd.values[k], herd.values[k] + kAttributes)).second)
      return false;
  return true;
}

std::size_t work(const Herd& herd) {
  herdjudge::QuestionSearch search(herdjudge::buildAnswerMasks(herd), herd.attributeCount);
  search.optimum(herdjudge::wholeHerd(herd.cowCount));
  return search.scans();
}

// 50 different cows, each value drawn by `value`.
template <typename Draw>
Herd drawHerd(Draw value) {
  Herd herd;
  herd.cowCount = kCows;
  herd.attributeCount = kAttributes;
  std::set<std::vector<int>> seen;
  for (int k = 0; k < kCows;) {
    std::vector<int> cow(kAttributes);
    for (int a = 0; a < kAttributes; ++a) cow[a] = value(k, a);
    if (!seen.insert(cow).second) continue;
    for (int a = 0; a < kAttributes; ++a) herd.values[k][a] = cow[a];
    ++k;
  }
  return herd;
}

struct Family {
  const char* name;
  std::function<Herd(std::mt19937&)> draw;
};

void print(const Herd& herd) {
  std::printf("%d %d\n", herd.cowCount, herd.attributeCount);
  for (int k = 0; k < herd.cowCount; ++k)
    for (int a = 0; a < herd.attributeCount; ++a)
      std::printf("%c%c", "XYZ"[herd.values[k][a]], a + 1 < herd.attributeCount ? ' ' : '\n');
}

}  // namespace

int main(int argc, char** argv) {
  unsigned seed = argc > 1 ? std::atoi(argv[1]) : 1;
  int draws = argc > 2 ? std::atoi(argv[2]) : 200;
  int steps = argc > 3 ? std::atoi(argv[3]) : 3000;
  std::mt19937 rng(seed);
  auto below = [&rng](int n) { return static_cast<int>(rng() % n); };
  // Weighted value: X with weight wx, Y with wy, Z with the rest of 100.
  auto weighted = [&below](int wx, int wy) {
    int r = below(100);
    return r < wx ? 0 : r < wx + wy ? 1 : 2;
  };
  std::vector<Family> families = {
      {"random over three values", [&](std::mt19937&) { return drawHerd([&](int, int) { return below(3); }); }},
      {"random over two values", [&](std::mt19937&) { return drawHerd([&](int, int) { return below(2); }); }},
      {"skewed 70/20/10", [&](std::mt19937&) { return drawHerd([&](int, int) { return weighted(70, 20); }); }},
      {"skewed 85/10/5", [&](std::mt19937&) { return drawHerd([&](int, int) { return weighted(85, 10); }); }},
      {"skewed per attribute", [&](std::mt19937&) {
         int wx[kAttributes];
         for (int& w : wx) w = 34 + below(60);
         return drawHerd([&](int, int a) { return weighted(wx[a], (100 - wx[a]) / 2); });
       }},
      {"near-duplicates of a few cows", [&](std::mt19937&) {
         std::vector<std::vector<int>> bases(1 + below(4), std::vector<int>(kAttributes));
         for (auto& b : bases)
           for (int& v : b) v = below(3);
         return drawHerd([&, base = 0](int k, int a) mutable {
           if (a == 0) base = below(static_cast<int>(bases.size()));
           (void)k;
           return below(100) < 25 ? below(3) : bases[base][a];
         });
       }},
      {"four attributes that split little", [&](std::mt19937&) {
         return drawHerd([&](int, int a) { return a < 4 ? below(3) : weighted(92, 4); });
       }},
  };

  Herd hardest;
  std::size_t hardestWork = 0;
  for (const Family& family : families) {
    std::size_t worst = 0, total = 0;
    Herd worstHerd;
    for (int i = 0; i < draws; ++i) {
      Herd herd = family.draw(rng);
      std::size_t w = work(herd);
      total += w;
      if (w > worst) worst = w, worstHerd = herd;
    }
    std::fprintf(stderr, "%-34s mean scans %8.1f, most %zu\n", family.name,
                 double(total) / draws, worst);
    if (worst > hardestWork) hardestWork = worst, hardest = worstHerd;
  }
  std::fprintf(stderr, "climbing from %zu scans\n", hardestWork);
  for (int step = 0; step < steps; ++step) {
    Herd next = hardest;
    next.values[below(kCows)][below(kAttributes)] = below(3);
    if (!allDifferent(next)) continue;
    std::size_t w = work(next);
    if (w >= hardestWork) hardestWork = w, hardest = next;
  }
  std::fprintf(stderr, "hardest: %zu scans\n", hardestWork);
  print(hardest);
  return 0;
}
