/*
 * Kills a process that is writing to the database and the journal, again and again, and checks
 * after each kill that both can still be read and agree with what was stored before. Each round
 * forks the child, waits a random moment, sends SIGKILL, reaps it and opens the stores. One data
 * folder serves all rounds, so damage or loss would carry forward into later checks.
 */
#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>

#include "core/mood_history.h"
#include "core/user_db.h"
#include "support/temp_dir.h"

namespace vexling {
namespace {

std::string read_bytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Starts the child with stdout on a pipe; returns its pid and the pipe's read end.
std::pair<pid_t, int> start_child() {
  int fds[2];
  if (pipe(fds) != 0) return {-1, -1};
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], STDOUT_FILENO);
    close(fds[0]);
    close(fds[1]);
    execl(VEXLING_CRASH_CHILD, VEXLING_CRASH_CHILD, static_cast<char*>(nullptr));
    // Reached only if execl fails. The pipe then closes without "ready", and the exit is not a
    // signal death.
    _exit(127);
  }
  // With the parent's copy of the write end open, read would never report end of file for a dead
  // child, and wait_ready would hang.
  close(fds[1]);
  return {pid, fds[0]};
}

// A pipe may deliver the six bytes in pieces, so reading goes on until all have come; end of file
// or an error gives false.
bool wait_ready(int fd) {
  char buf[6];
  std::size_t got = 0;
  while (got < sizeof buf) {
    const ssize_t n = read(fd, buf + got, sizeof buf - got);
    if (n <= 0) return false;
    got += static_cast<std::size_t>(n);
  }
  return std::string(buf, sizeof buf) == "ready\n";
}

TEST(Crash, KilledWhileRecordingLeavesConsistentStores) {
  testing::TempDataDir data;
  const auto db_file = data.path() / "vexling.db";
  const auto journal_file = data.path() / "mood_history.json";
  {
    UserDB db;
    // Round 0 may kill the child before it has made a user, and get_user below needs one.
    db.get_or_create_user();
    // Nearly full journal, so that the cap is reached while the child is being killed.
    JournalRecord seed = JournalRecord::array();
    for (int i = 0; i < 495; ++i) {
      seed.push_back({{"timestamp", "2024-01-01T00:00:00"},
                      {"date", "2024-01-01"},
                      {"text", "seed"},
                      {"grudge", 1.0},
                      {"level", 0},
                      {"keywords", {"烦"}}});
    }
    std::ofstream(journal_file, std::ios::binary) << format_journal(seed);
  }

  std::mt19937 rng(20240501);
  std::int64_t last_total = 0;
  std::size_t max_journal = 0;
  constexpr int KILLS = 120;
  for (int round = 0; round < KILLS; ++round) {
    const auto [pid, out] = start_child();
    ASSERT_GT(pid, 0);
    // Every fourth kill lands while the child is still opening the stores.
    if (round % 4 != 0) {
      ASSERT_TRUE(wait_ready(out)) << "round " << round;
      std::this_thread::sleep_for(std::chrono::microseconds(rng() % 30000));
    } else {
      std::this_thread::sleep_for(std::chrono::microseconds(rng() % 3000));
    }
    kill(pid, SIGKILL);
    int status = 0;
    // Reaping first ensures the child is gone, with its file locks, before the stores are opened.
    waitpid(pid, &status, 0);
    close(out);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself in round " << round;

    {
      UserDB db;  // opens, recovers the WAL, checks the file
      const std::int64_t total = db.get_user().integer("total_complaints");
      SQLite::Database raw(db_file.string(), SQLite::OPEN_READONLY);
      const std::int64_t rows = raw.execAndGet("SELECT COUNT(*) FROM complaint_log").getInt64();
      // The counter and the log rows must move together: a kill between the two writes may not
      // leave one without the other.
      ASSERT_EQ(total, rows) << "round " << round;
      ASSERT_GE(total, last_total) << "a committed complaint was lost in round " << round;
      last_total = total;
    }
    // With exceptions off, a half-written file parses to a discarded value, which fails is_array.
    const auto journal = JournalRecord::parse(read_bytes(journal_file), nullptr, false);
    ASSERT_TRUE(journal.is_array()) << "round " << round;
    ASSERT_LE(journal.size(), JOURNAL_CAP);
    max_journal = std::max(max_journal, journal.size());
  }
  for (const auto& entry : std::filesystem::directory_iterator(data.path())) {
    EXPECT_EQ(entry.path().filename().string().find(".broken"), std::string::npos);
  }
  // The kills really interrupted work in progress.
  EXPECT_GT(last_total, KILLS);
  // Without reaching the cap, the size check in the loop would prove nothing.
  EXPECT_EQ(max_journal, JOURNAL_CAP);
}

}  // namespace
}  // namespace vexling
