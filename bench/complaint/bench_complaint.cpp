// The complaint flow from submit to the bubble drawn, over a real database file and a full
// journal (500 records) in a temporary data folder, without a mirror and with a MySQL mirror
// whose server (a throw-away MariaDB on 127.0.0.1) was answering and is then stopped with
// SIGSTOP. Run by hand with
//   QT_QPA_PLATFORM=offscreen bench_complaint
// The whole road reports its median and p99 per submit, beside the same figures for one synced
// replace of a small file taken between the submits (the disk's floor in this run); the
// parts show where the time goes.
#include <benchmark/benchmark.h>
#include <signal.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/complaint_flow.h"
#include "core/atomic_file.h"
#include "core/crisis_detector.h"
#include "core/mysql_client.h"
#include "ui/pet_window.h"
#include "util/clock.h"
#include "util/paths.h"

namespace vexling {
namespace {

const std::string TEXT = "今天又加班到十点，老板还在群里骂人，烦死了";

// A fresh data folder with a user and a journal at its cap.
struct Store {
  Store() {
    const auto folder = std::filesystem::temp_directory_path() /
                        ("vexling-bench-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(folder);
    setenv("VEXLING_DATA_DIR", path_to_utf8(folder).c_str(), 1);
    dir = folder;
    clock = std::make_shared<FixedClock>(LocalDateTime{2026, 3, 10, 10, 0, 0});
    journal = std::make_unique<MoodHistory>("mood_history.json", clock);
    db = std::make_unique<UserDB>("vexling.db", clock);
    user = db->get_or_create_user();
    for (std::size_t i = 0; i < JOURNAL_CAP; ++i) journal->add_record(TEXT, 40.0, 40, {"加班"});
  }
  ~Store() {
    journal.reset();
    db.reset();
    std::filesystem::remove_all(dir);
  }
  std::filesystem::path dir;
  std::shared_ptr<FixedClock> clock;
  std::unique_ptr<MoodHistory> journal;
  std::unique_ptr<UserDB> db;
  std::string user;
};

double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1))];
}

// A pet window over the real pictures, on screen.
struct Pet {
  explicit Pet(PetStateManager& state_manager) : root(nullptr, Qt::FramelessWindowHint | Qt::Tool) {
    root.resize(PetWindow::CANVAS_WIDTH, PetWindow::CANVAS_HEIGHT);
    window.emplace(&root, state_manager, PetWindow::Callbacks{},
                   path_from_utf8(VEXLING_BENCH_PICTURES));
    root.show();
    QApplication::processEvents();
  }
  QWidget root;
  std::optional<PetWindow> window;
};

// A throw-away MariaDB server (the remote tests' script) that answers until pause().
class MariaDB {
 public:
  MariaDB()
      : _state(std::filesystem::temp_directory_path() /
               ("vexling-bench-mariadb-" + std::to_string(std::random_device{}()))) {
    if (!script("start")) return;
    std::ifstream in(_state);
    for (std::string line; std::getline(in, line);) {
      const auto eq = line.find('=');
      if (eq != std::string::npos) _values[line.substr(0, eq)] = line.substr(eq + 1);
    }
  }
  ~MariaDB() {
    resume();
    script("stop");
  }
  bool running() const { return _values.count("pid") != 0; }
  MySQLSettings settings() const {
    return {{"host", "127.0.0.1"},
            {"port", _values.at("port")},
            {"user", _values.at("user")},
            {"password", _values.at("password")},
            {"database", _values.at("database")},
            {"charset", "utf8mb4"}};
  }
  void pause() const {
    ::kill(std::stoi(_values.at("pid")), SIGSTOP);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  void resume() const {
    if (running()) ::kill(std::stoi(_values.at("pid")), SIGCONT);
  }

 private:
  bool script(const char* command) const {
    const std::string line = std::string("bash '") + VEXLING_BENCH_MARIADB_SCRIPT + "' " + command +
                             " '" + _state.string() + "' >/dev/null 2>&1";
    return std::system(line.c_str()) == 0;
  }
  std::filesystem::path _state;
  std::map<std::string, std::string> _values;
};

std::int64_t queued(const Store& store) {
  SQLite::Database file(path_to_utf8(store.dir / "vexling.db"), SQLite::OPEN_READONLY);
  return file.execAndGet("SELECT COUNT(*) FROM mirror_outbox").getInt64();
}

void submit_to_bubble(benchmark::State& state, Store& store) {
  EmotionAnalyzer analyzer;
  PetStateManager state_manager;
  SeededRandom rng(1);
  std::vector<std::string> last_keywords;
  Pet pet(state_manager);
  PetWindow& window = *pet.window;
  const ComplaintParts parts{analyzer, state_manager, *store.journal, *store.db,
                             rng,      store.user,    last_keywords};
  std::vector<double> ms;
  std::vector<double> small_file_ms;
  for (auto _ : state) {
    analyzer.set_grudge(0.0);  // every submit rises, so every one gets a bubble
    QElapsedTimer timer;
    timer.start();
    const auto outcome = run_complaint_flow(parts, TEXT);
    if (!outcome.answer) {
      state.SkipWithError("no answer");
      break;
    }
    window.show_comfort_bubble(outcome.answer->text, outcome.answer->duration_ms);
    window.comfort_window()->repaint();
    pet.root.repaint();
    const double taken = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    ms.push_back(taken);
    state.SetIterationTime(taken / 1e3);
    state.PauseTiming();
    timer.restart();
    if (const auto error =
            write_file_atomically(store.dir / "small.json", "[]", FileMode::owner_only)) {
      state.SkipWithError(error.message().c_str());
    }
    small_file_ms.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    window.hide_comfort_bubble();
    while (window.animating()) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    state.ResumeTiming();
  }
  if (!ms.empty()) {
    state.counters["median_ms"] = percentile(ms, 0.5);
    state.counters["p99_ms"] = percentile(ms, 0.99);
    state.counters["sync_median_ms"] = percentile(small_file_ms, 0.5);
    state.counters["sync_p99_ms"] = percentile(small_file_ms, 0.99);
  }
}

void BM_SubmitToBubbleDrawn(benchmark::State& state) {
  Store store;
  submit_to_bubble(state, store);
}
BENCHMARK(BM_SubmitToBubbleDrawn)->UseManualTime()->Iterations(300)->Unit(benchmark::kMillisecond);

void BM_SubmitToBubbleDrawnMirrorServerStopped(benchmark::State& state) {
  MariaDB server;
  if (!server.running()) {
    state.SkipWithError("no MariaDB server");
    return;
  }
  Store store;
  store.db->set_mysql(std::make_shared<MySQLClient>(server.settings()));
  // Answering at first: the row is sent and the connection is kept, as in a real run.
  for (int i = 0; i < 200 && queued(store) > 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (queued(store) > 0) {
    state.SkipWithError("the mirror did not answer");
    return;
  }
  server.pause();
  submit_to_bubble(state, store);
  state.counters["queued"] = static_cast<double>(queued(store));
}
BENCHMARK(BM_SubmitToBubbleDrawnMirrorServerStopped)
    ->UseManualTime()
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond);

void BM_Analysis(benchmark::State& state) {
  EmotionAnalyzer analyzer;
  for (auto _ : state) {
    analyzer.set_grudge(0.0);
    benchmark::DoNotOptimize(analyzer.analyze(TEXT));
    benchmark::DoNotOptimize(analyzer.get_keywords(TEXT));
    benchmark::DoNotOptimize(detect_crisis(TEXT));
  }
}
BENCHMARK(BM_Analysis)->Unit(benchmark::kMillisecond);

void BM_JournalAppendAtCap(benchmark::State& state) {
  Store store;
  for (auto _ : state) store.journal->add_record(TEXT, 40.0, 40, {"加班"});
}
BENCHMARK(BM_JournalAppendAtCap)->Unit(benchmark::kMillisecond);

void BM_DatabaseComplaint(benchmark::State& state) {
  Store store;
  for (auto _ : state) store.db->update_complaint(store.user, TEXT, 40.0, 40, {"加班"});
}
BENCHMARK(BM_DatabaseComplaint)->Unit(benchmark::kMillisecond);

void BM_BubbleDrawn(benchmark::State& state) {
  PetStateManager state_manager;
  Pet pet(state_manager);
  PetWindow& window = *pet.window;
  for (auto _ : state) {
    window.show_comfort_bubble("抱抱你，今天辛苦了\n加班真的太折磨人了，你今天已经很拼了", 5000);
    window.comfort_window()->repaint();
  }
}
BENCHMARK(BM_BubbleDrawn)->Unit(benchmark::kMillisecond);

// The 1 MiB paste: how long the GUI thread is busy with the flow for it.
void BM_MebibyteComplaint(benchmark::State& state) {
  Store store;
  EmotionAnalyzer analyzer;
  PetStateManager state_manager;
  SeededRandom rng(1);
  std::vector<std::string> last_keywords;
  const ComplaintParts parts{analyzer, state_manager, *store.journal, *store.db,
                             rng,      store.user,    last_keywords};
  std::string text;
  while (text.size() < (1u << 20)) text += TEXT;
  for (auto _ : state) benchmark::DoNotOptimize(run_complaint_flow(parts, text));
}
BENCHMARK(BM_MebibyteComplaint)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace vexling

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}
