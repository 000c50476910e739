// A console reporter that also keeps the median of every benchmark, so
// that a bench program can print its figures as ratios against a baseline
// measured in the same run.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace bench {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.aggregate_name != "median") continue;
      Median& m = medians_[run.run_name.function_name];
      m.time = run.GetAdjustedRealTime();
      for (const auto& [name, counter] : run.counters) m.counters[name] = counter.value;
    }
  }

  struct Median {
    double time = 0;
    std::map<std::string, double> counters;
  };
  // The median of the benchmark registered under `name`, or nothing.
  const Median* median(const std::string& name) const {
    auto it = medians_.find(name);
    return it == medians_.end() ? nullptr : &it->second;
  }

 private:
  std::map<std::string, Median> medians_;
};

// The arguments with the bench's defaults in front: medians over seven
// repetitions, in plain text. Flags given on the command line come later and win.
inline std::vector<char*> withMedianDefaults(int argc, char** argv) {
  static char repetitions[] = "--benchmark_repetitions=7";
  static char aggregatesOnly[] = "--benchmark_report_aggregates_only=true";
  static char plain[] = "--benchmark_color=false";
  std::vector<char*> args(argv, argv + argc);
  args.insert(args.begin() + 1, {repetitions, aggregatesOnly, plain});
  args.push_back(nullptr);
  return args;
}

}  // namespace bench
