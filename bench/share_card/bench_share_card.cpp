// Rendering and writing one share card with a pet picture. Run by hand with
//   VEXLING_BENCH_PICTURES=<folder with BgSub_*.png> QT_QPA_PLATFORM=offscreen bench_share_card
// The baseline writes a plain 480 x 640 RGBA PNG, the part of the cost that is PNG encoding.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "config.h"
#include "support/temp_dir.h"
#include "ui/card_fonts.h"
#include "ui/share_card.h"
#include "util/paths.h"

namespace vexling {
namespace {

std::filesystem::path picture() {
  const char* dir = std::getenv("VEXLING_BENCH_PICTURES");
  const auto folder = dir != nullptr ? path_from_utf8(dir) : pet_image_dir();
  return folder / path_from_utf8("BgSub_50%.png");
}

void BM_WritePlainPng(benchmark::State& state) {
  testing::TempDir dir;
  QImage image(CARD_WIDTH, CARD_HEIGHT, QImage::Format_RGBA8888);
  image.fill(QColor(255, 253, 240, 200));
  const QString path = QString::fromStdString((dir.path() / "plain.png").string());
  for (auto _ : state) benchmark::DoNotOptimize(image.save(path, "PNG", CARD_PNG_QUALITY));
}
BENCHMARK(BM_WritePlainPng)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

ShareCardContent card_content() {
  ShareCardContent content;
  content.level = 50;
  content.label = "相当生气";
  content.text = "老板又让我周末加班，说是为了公司的未来，可我的未来在哪里呢？我每天早上七点起床";
  content.consecutive_days = 12;
  content.reset_count = 2;
  content.final_grudge = 50;
  content.username = "打工人";
  content.picture = picture();
  return content;
}

void BM_RenderCard(benchmark::State& state) {
  const ShareCardContent content = card_content();
  const CardFonts& fonts = card_fonts().fonts;
  for (auto _ : state) benchmark::DoNotOptimize(render_share_card(content, fonts));
}
BENCHMARK(BM_RenderCard)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

// The card as capture_pet makes it: render with the picture, then write the PNG.
void BM_RenderAndWriteCard(benchmark::State& state) {
  testing::TempDir dir;
  const ShareCardContent content = card_content();
  const CardFonts& fonts = card_fonts().fonts;
  const QString path = QString::fromStdString((dir.path() / "card.png").string());
  for (auto _ : state) {
    benchmark::DoNotOptimize(render_share_card(content, fonts).save(path, "PNG", CARD_PNG_QUALITY));
  }
}
BENCHMARK(BM_RenderAndWriteCard)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();

}  // namespace
}  // namespace vexling

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (!std::filesystem::exists(vexling::picture())) {
    std::fprintf(stderr, "no pet picture at %s\n", vexling::picture().c_str());
    return 1;
  }
  vexling::card_fonts();  // fonts are located once per process
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
