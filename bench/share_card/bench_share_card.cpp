// Rendering and writing one share card with a pet picture. Run by hand with
//   VEXLING_BENCH_PICTURES=<folder with BgSub_*.png> QT_QPA_PLATFORM=offscreen bench_share_card
// The baseline writes a plain 480 x 640 RGBA PNG with the toolkit's writer at its fastest zlib
// level, a fixed yardstick for the cost of PNG encoding on this machine.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "config.h"
#include "ui/card_fonts.h"
#include "ui/card_png.h"
#include "ui/share_card.h"
#include "util/paths.h"

namespace vexling {
namespace {

std::filesystem::path picture(int level = 50) {
  const char* dir = std::getenv("VEXLING_BENCH_PICTURES");
  const auto folder = dir != nullptr ? path_from_utf8(dir) : pet_image_dir();
  return folder / path_from_utf8("BgSub_" + std::to_string(level) + "%.png");
}

void BM_WritePlainPng(benchmark::State& state) {
  QTemporaryDir dir;
  QImage image(CARD_WIDTH, CARD_HEIGHT, QImage::Format_RGBA8888);
  image.fill(QColor(255, 253, 240, 200));
  const QString path = dir.filePath("plain.png");
  for (auto _ : state) benchmark::DoNotOptimize(image.save(path, "PNG", 80));
}
BENCHMARK(BM_WritePlainPng)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly();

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
BENCHMARK(BM_RenderCard)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly();

// Writing an already rendered card with the card's own writer.
void BM_WriteCard(benchmark::State& state) {
  QTemporaryDir dir;
  const QImage card = render_share_card(card_content(), card_fonts().fonts);
  const auto path = path_from_utf8(dir.filePath("card.png").toStdString());
  for (auto _ : state) write_card_png(card, path);
}
BENCHMARK(BM_WriteCard)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly();

// The card as capture_pet makes it: render with the picture, then write the PNG.
void BM_RenderAndWriteCard(benchmark::State& state) {
  QTemporaryDir dir;
  const ShareCardContent content = card_content();
  const CardFonts& fonts = card_fonts().fonts;
  const auto path = path_from_utf8(dir.filePath("card.png").toStdString());
  for (auto _ : state) write_card_png(render_share_card(content, fonts), path);
}
BENCHMARK(BM_RenderAndWriteCard)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly();

// The first card at a level: the renderer keeps only the last picture, so alternating two
// levels decodes and scales the picture for every card.
void BM_RenderAndWriteCardNewPicture(benchmark::State& state) {
  QTemporaryDir dir;
  ShareCardContent contents[2] = {card_content(), card_content()};
  contents[1].level = 60;
  contents[1].picture = picture(60);
  const CardFonts& fonts = card_fonts().fonts;
  const auto path = path_from_utf8(dir.filePath("card.png").toStdString());
  int i = 0;
  for (auto _ : state) write_card_png(render_share_card(contents[i++ % 2], fonts), path);
}
BENCHMARK(BM_RenderAndWriteCardNewPicture)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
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
