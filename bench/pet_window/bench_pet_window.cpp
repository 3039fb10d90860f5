// Picture scaling and frame timing of the pet window. Run by hand with
//   VEXLING_BENCH_PICTURES=<folder with BgSub_*.png> QT_QPA_PLATFORM=offscreen bench_pet_window
// The baseline is Qt's own smooth scaling of the same picture.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QWidget>
#include <cstdlib>
#include <filesystem>

#include "core/pet_state.h"
#include "ui/lanczos.h"
#include "ui/pet_pictures.h"
#include "ui/pet_window.h"
#include "util/paths.h"

namespace vexling {
namespace {

std::filesystem::path pictures() {
  const char* dir = std::getenv("VEXLING_BENCH_PICTURES");
  return dir != nullptr ? path_from_utf8(dir) : pet_image_dir();
}

QImage source_picture() {
  const auto path = pictures() / path_from_utf8("BgSub_50%.png");
  return QImage(QString::fromStdString(path_to_utf8(path)))
      .convertToFormat(QImage::Format_RGBA8888);
}

void BM_QtSmoothScale(benchmark::State& state) {
  const QImage source = source_picture();
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        source.scaled(105, 105, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  }
}
BENCHMARK(BM_QtSmoothScale)->Unit(benchmark::kMillisecond);

void BM_Lanczos3Scale(benchmark::State& state) {
  const QImage source = source_picture();
  for (auto _ : state) benchmark::DoNotOptimize(lanczos3_resize(source, 105, 105));
}
BENCHMARK(BM_Lanczos3Scale)->Unit(benchmark::kMillisecond);

// What a draw at a new size costs: the window keeps each picture reduced to 290 px.
void BM_Lanczos3ScaleFromWorkingCopy(benchmark::State& state) {
  const QImage source = lanczos3_resize(source_picture(), 290, 290);
  for (auto _ : state) benchmark::DoNotOptimize(lanczos3_resize(source, 105, 105));
}
BENCHMARK(BM_Lanczos3ScaleFromWorkingCopy)->Unit(benchmark::kMillisecond);

// The first draw of a start-up: the file decoded and scaled to the level-0 size in one step.
void BM_FirstPictureFromTheFile(benchmark::State& state) {
  const auto path = pictures() / path_from_utf8("BgSub_0%.png");
  for (auto _ : state) {
    PetPictureCache cache;
    benchmark::DoNotOptimize(cache.get(path, GRUDGE_LEVELS.front().size));
  }
}
BENCHMARK(BM_FirstPictureFromTheFile)->Unit(benchmark::kMillisecond);

// One level change from 0 to 100 in a fresh window (no scaled size cached yet): the latest frame
// against its due time, and the slowest single draw.
void BM_FirstTransitionLateness(benchmark::State& state) {
  double worst_late = 0;
  for (auto _ : state) {
    QWidget root(nullptr, Qt::FramelessWindowHint | Qt::Tool);
    root.resize(PetWindow::CANVAS_WIDTH, PetWindow::CANVAS_HEIGHT);
    root.show();
    PetStateManager manager;
    PetWindow window(&root, manager, {}, pictures());
    // Idle time after start-up, as before a user's first complaint.
    QElapsedTimer idle;
    idle.start();
    while (idle.elapsed() < 300) QApplication::processEvents(QEventLoop::AllEvents, 10);
    QElapsedTimer clock;
    std::vector<qint64> drawn;
    window.set_on_region_changed([&] {
      if (window.animating()) drawn.push_back(clock.elapsed());
    });
    clock.start();
    manager.update(100.0);
    while (window.animating()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    state.PauseTiming();
    // Frames 0..15 of the transition are due every 25 ms, the pulse's 7 every 57 ms after it.
    std::vector<qint64> due;
    for (int i = 0; i < 16; ++i) due.push_back(i * 25);
    for (int i = 0; i < 7; ++i) due.push_back(400 + i * 57);
    std::size_t k = 0;
    for (qint64 t : drawn) {
      while (k + 1 < due.size() && due[k + 1] <= t) ++k;
      worst_late = std::max(worst_late, double(t - due[k]));
    }
    state.ResumeTiming();
  }
  state.counters["worst_late_ms"] = worst_late;
}
BENCHMARK(BM_FirstTransitionLateness)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace vexling

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
