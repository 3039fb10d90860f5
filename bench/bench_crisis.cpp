// Crisis detection on long texts without a match, the slowest case: every pattern scans the
// whole text. Time per byte should stay flat from 1 KiB to 1 MiB.

#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <string_view>

#include "core/crisis_detector.h"
#include "util/utf8.h"

namespace {

// Office complaints with "累", "烦", "要" and "有点" in them, but nothing of a crisis.
constexpr std::array<std::string_view, 8> FILLER = {
    "今天早上地铁又晚点了，到公司的时候已经九点十分。",
    "上午开了两个会，产品经理把需求改了第三遍。",
    "中午食堂的菜有点咸，排队排了二十分钟，好烦。",
    "下午同事让我帮忙看一下报表，数据对不上。",
    "老板在群里发了一条消息，说周五之前要交方案。",
    "晚上加班到九点，回家路上买了杯奶茶。",
    "周报还没写完，明天还要早起去客户那里，好累。",
    "电脑又卡住了，重启以后文件没保存上。",
};

std::string filler_text(std::size_t bytes) {
  std::string text;
  for (std::size_t i = 0; text.size() < bytes; ++i) text += FILLER[i % FILLER.size()];
  text.resize(bytes);
  while (!vexling::utf8::is_valid(text)) text.pop_back();  // no cut character at the end
  return text;
}

void BM_DetectCrisisNoMatch(benchmark::State& state) {
  const std::string text = filler_text(static_cast<std::size_t>(state.range(0)));
  if (vexling::detect_crisis(text)) {  // also compiles the patterns before timing
    state.SkipWithError("filler text matched");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(vexling::detect_crisis(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_DetectCrisisNoMatch)
    ->Arg(1 << 10)
    ->Arg(64 << 10)
    ->Arg(1 << 20)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
