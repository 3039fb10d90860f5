// Resident memory after one and after many complaints of 1 MiB each, through the complaint
// flow and the cloud queue as the controller uses them (no cloud session, so the queue keeps
// what it gets). Run by hand: complaint_memory_probe [complaints, default 200]. The data
// folder is made in /dev/shm when it exists, so that the journal's growing rewrites do not
// wait on a disk; tmpfs pages are not part of the process's resident memory.
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/complaint_flow.h"
#include "core/sync_engine.h"
#include "util/clock.h"
#include "util/paths.h"

namespace {

long resident_kib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return -1;
}

// Bytes the allocator has handed out and not had back (glibc).
long allocated_kib() {
  const struct mallinfo2 info = mallinfo2();
  return static_cast<long>((info.uordblks + info.hblkhd) / 1024);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vexling;
  const int complaints = argc > 1 ? std::atoi(argv[1]) : 200;
  const std::filesystem::path base =
      std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
  const auto folder = base / ("vexling-memory-" + std::to_string(std::random_device{}()));
  std::filesystem::create_directories(folder);
  setenv("VEXLING_DATA_DIR", path_to_utf8(folder).c_str(), 1);
  {
    auto clock = std::make_shared<FixedClock>(LocalDateTime{2026, 3, 10, 10, 0, 0});
    MoodHistory journal("mood_history.json", clock);
    UserDB db("vexling.db", clock);
    const std::string user = db.get_or_create_user();
    EmotionAnalyzer analyzer;
    PetStateManager state_manager;
    SeededRandom rng(1);
    std::vector<std::string> last_keywords;
    const ComplaintParts parts{analyzer, state_manager, journal, db, rng, user, last_keywords};
    const auto engine = SyncEngine::create();
    std::string text;
    while (text.size() < (1u << 20)) text += "今天又加班到深夜，烦死了！";
    text.resize(1u << 20);
    const long before = resident_kib();
    long after_one = 0;
    long allocated_after_one = 0;
    for (int i = 1; i <= complaints; ++i) {
      text[0] = static_cast<char>('a' + i % 26);  // a text of its own each time
      analyzer.set_grudge(0.0);
      run_complaint_flow(parts, text);
      CloudRecord record;
      record["user_id"] = user;
      record["text"] = text;
      record["grudge"] = analyzer.grudge();
      record["level"] = analyzer.get_level();
      record["keywords"] = "加班";
      record["timestamp"] = "2026-03-10";
      engine->push_complaint(std::move(record));
      if (i == 1) {
        after_one = resident_kib();
        allocated_after_one = allocated_kib();
      }
    }
    const long after_all = resident_kib();
    std::printf("allocated after 1 complaint %ld KiB, after %d: %ld KiB\n", allocated_after_one,
                complaints, allocated_kib());
    std::printf(
        "RSS before %ld KiB, after 1 complaint %ld KiB, after %d: %ld KiB "
        "(%.2f x after one); cloud queue %zu\n",
        before, after_one, complaints, after_all,
        static_cast<double>(after_all) / static_cast<double>(after_one),
        engine->get_pending_count());
  }
  std::filesystem::remove_all(folder);
}
