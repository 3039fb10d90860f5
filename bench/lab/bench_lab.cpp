// Lines per second of `vexling-lab score` over ~20-character complaints, read from a file
// stream and written to /dev/null, beside the analyzer alone on the same texts (the part of
// the work the tool cannot make faster).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench_corpus.h"
#include "lab_score.h"

namespace vexling {
namespace {

const std::string& json_lines() {
  static const std::string lines = [] {
    std::string all;
    for (const std::string& text : short_texts()) {
      all += nlohmann::json{{"text", text}}.dump() + '\n';
    }
    return all;
  }();
  return lines;
}

void BM_AnalyzerAlone(benchmark::State& state) { run_analyze(state, short_texts()); }

void BM_LabScore(benchmark::State& state) {
  std::string input = json_lines();
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> sink(std::fopen("/dev/null", "w"),
                                                             &std::fclose);
  for (auto _ : state) {
    std::FILE* in = fmemopen(input.data(), input.size(), "r");
    benchmark::DoNotOptimize(lab::score(in, sink.get(), stderr, 1));
    std::fclose(in);
  }
  state.SetItemsProcessed(state.iterations() * std::int64_t(short_texts().size()));
}

BENCHMARK(BM_AnalyzerAlone);
BENCHMARK(BM_LabScore)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vexling
