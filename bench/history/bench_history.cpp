// Opening the mood history window with a year of summaries, from the click to the first
// paint: reading the rows and today's journal, building the days, building and showing the
// window, and painting it once into an offscreen picture. Run by hand with
//   QT_QPA_PLATFORM=offscreen bench_history
// The baseline shows and paints a plain titled window of the same size with one label, the
// toolkit's own cost for a window of that size on this machine.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>

#include "core/mood_history.h"
#include "core/mood_report.h"
#include "core/user_db.h"
#include "ui/dialog_widgets.h"
#include "ui/history_window.h"

namespace vexling {
namespace {

constexpr int DAYS = 365;

// A data folder with one summary row per day for the last year and a journal holding ten of
// today's complaints.
struct Folder {
  QTemporaryDir dir;
  std::shared_ptr<FixedClock> clock = std::make_shared<FixedClock>();
  std::unique_ptr<UserDB> db;
  std::unique_ptr<MoodHistory> journal;
  std::string user_id;
  Date today{2024, 12, 31};

  Folder() {
    setenv("VEXLING_DATA_DIR", dir.path().toUtf8().constData(), 1);
    db = std::make_unique<UserDB>("vexling.db", clock);
    user_id = db->get_or_create_user();
    const long last = days_from_civil(today);
    for (long n = last - DAYS; n < last; ++n) {
      const Date day = civil_from_days(n);
      clock->set({day.year, day.month, day.day, 12, 0, 0, 0});
      db->update_complaint(user_id, "加班开会", double(n % 97), 10, {"加班", "开会", "背锅"});
      db->daily_summarize(user_id, "有些不爽的一天，关键词：加班、开会、背锅", day);
    }
    clock->set({today.year, today.month, today.day, 18, 0, 0, 0});
    journal = std::make_unique<MoodHistory>("mood_history.json", clock);
    for (int i = 0; i < 10; ++i) journal->add_record("又加班", 10.0 * i, 10 * i, {"加班"});
  }
};

Folder& folder() {
  static Folder f;
  return f;
}

QWidget* pet = nullptr;  // created once the application exists

// What the click runs, then the first paint.
QImage open_history(HistoryWindow& window) {
  Folder& f = folder();
  window.show(mood_days(f.db->get_daily_mood_history(f.user_id, std::numeric_limits<int>::max()),
                        f.journal->get_today_records(), f.today),
              f.today, f.dir.path().toStdString());
  return window.window()->grab().toImage();
}

void close_all(HistoryWindow& window) {
  window._close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void BM_PlainWindowOfTheSameSize(benchmark::State& state) {
  for (auto _ : state) {
    QWidget* window =
        make_titled_dialog(pet, QStringLiteral("Vexling - 怨气日历"), HISTORY_WINDOW_SIZE);
    auto* layout = new QVBoxLayout(window);
    layout->addWidget(new QLabel(QStringLiteral("📈 怨气日历"), window));
    show_titled_dialog(window, {222, 0});
    benchmark::DoNotOptimize(window->grab().toImage());
    state.PauseTiming();
    delete window;
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PlainWindowOfTheSameSize)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly();

// The part of the opening before any widget: the rows, today's journal and the days.
void BM_ReadDays(benchmark::State& state) {
  Folder& f = folder();
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        mood_days(f.db->get_daily_mood_history(f.user_id, std::numeric_limits<int>::max()),
                  f.journal->get_today_records(), f.today));
  }
}
BENCHMARK(BM_ReadDays)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly();

void BM_OpenHistoryWindow(benchmark::State& state) {
  HistoryWindow window(pet);
  for (auto _ : state) {
    benchmark::DoNotOptimize(open_history(window));
    state.PauseTiming();
    close_all(window);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenHistoryWindow)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly();

}  // namespace
}  // namespace vexling

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget pet;
  pet.resize(212, 190);
  pet.move(800, 400);
  pet.show();
  vexling::pet = &pet;
  vexling::folder();
  // The first opening in a process, with nothing drawn before it in the window's fonts.
  {
    vexling::HistoryWindow window(&pet);
    QElapsedTimer clock;
    clock.start();
    vexling::open_history(window);
    std::printf("first opening in the process: %.1f ms\n", double(clock.nsecsElapsed()) / 1e6);
    vexling::close_all(window);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
