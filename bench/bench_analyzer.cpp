// Complaint scoring throughput on a fixed, seeded corpus, beside the cost of one UTF-8 decode
// of the same texts (the floor any scan over code points pays).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_corpus.h"
#include "core/emotion_analyzer.h"
#include "util/utf8.h"

namespace vexling {
namespace {

const std::vector<std::string>& mixed_texts() {
  static const std::vector<std::string> texts = corpus(10, 200);
  return texts;
}

void run_decode(benchmark::State& state, const std::vector<std::string>& texts) {
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(utf8::decode(texts[i]));
    i = (i + 1) % texts.size();
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_AnalyzeMixed(benchmark::State& state) { run_analyze(state, mixed_texts()); }
void BM_DecodeMixed(benchmark::State& state) { run_decode(state, mixed_texts()); }
void BM_AnalyzeShort(benchmark::State& state) { run_analyze(state, short_texts()); }
void BM_DecodeShort(benchmark::State& state) { run_decode(state, short_texts()); }

BENCHMARK(BM_AnalyzeMixed);
BENCHMARK(BM_DecodeMixed);
BENCHMARK(BM_AnalyzeShort);
BENCHMARK(BM_DecodeShort);

}  // namespace
}  // namespace vexling
