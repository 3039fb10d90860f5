// Recording one complaint on the real disk: the journal rewrite (500 records, synced and
// renamed) and the database commit (WAL, full sync), together and apart. Each reports the
// median and the 99th percentile of single calls; a bare synced small-file replace is the
// baseline.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "core/atomic_file.h"
#include "core/mood_history.h"
#include "core/user_db.h"

namespace vexling {
namespace {

constexpr int ITERATIONS = 500;
const std::vector<std::string> KEYWORDS = {"加班", "背锅"};
const std::string TEXT = "老板又让我周末加班，还把项目延期的锅甩给我，真的烦死了";

// A fresh folder in the system's temporary folder (on disk here), removed afterwards.
class BenchDir {
 public:
  BenchDir()
      : _path(std::filesystem::temp_directory_path() /
              ("vexling-bench-" +
               std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()))) {
    std::filesystem::create_directories(_path);
  }
  ~BenchDir() { std::filesystem::remove_all(_path); }
  std::string file(const char* name) const { return (_path / name).string(); }

 private:
  std::filesystem::path _path;
};

// A journal already at its cap, as after months of use.
MoodHistory full_journal(const BenchDir& dir) {
  MoodHistory journal(dir.file("mood_history.json"));
  for (std::size_t i = 0; i < JOURNAL_CAP; ++i) journal.add_record(TEXT, 55.5, 60, KEYWORDS);
  return journal;
}

// Times each call of step and reports the median and the 99th percentile in ms.
template <class Step>
void timed(benchmark::State& state, Step&& step) {
  std::vector<double> ms;
  ms.reserve(ITERATIONS);
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    step();
    ms.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  std::sort(ms.begin(), ms.end());
  state.counters["p50_ms"] = ms[ms.size() / 2];
  state.counters["p99_ms"] = ms[ms.size() * 99 / 100];
}

void BM_SyncedSmallFileReplace(benchmark::State& state) {
  BenchDir dir;
  timed(state, [&] {
    if (const auto error =
            write_file_atomically(dir.file("small.json"), "[]", FileMode::owner_only)) {
      state.SkipWithError(error.message().c_str());
    }
  });
}

void BM_JournalAppendAtCap(benchmark::State& state) {
  BenchDir dir;
  MoodHistory journal = full_journal(dir);
  timed(state, [&] { journal.add_record(TEXT, 55.5, 60, KEYWORDS); });
}

void BM_DatabaseComplaintCommit(benchmark::State& state) {
  BenchDir dir;
  UserDB db(dir.file("vexling.db"));
  const std::string id = db.get_or_create_user();
  timed(state, [&] { db.update_complaint(id, TEXT, 55.5, 60, KEYWORDS); });
}

void BM_RecordComplaint(benchmark::State& state) {
  BenchDir dir;
  MoodHistory journal = full_journal(dir);
  UserDB db(dir.file("vexling.db"));
  const std::string id = db.get_or_create_user();
  timed(state, [&] {
    journal.add_record(TEXT, 55.5, 60, KEYWORDS);
    db.update_complaint(id, TEXT, 55.5, 60, KEYWORDS);
  });
}

BENCHMARK(BM_SyncedSmallFileReplace)->Iterations(ITERATIONS)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JournalAppendAtCap)->Iterations(ITERATIONS)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DatabaseComplaintCommit)->Iterations(ITERATIONS)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordComplaint)->Iterations(ITERATIONS)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vexling
