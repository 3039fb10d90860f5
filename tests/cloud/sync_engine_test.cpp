#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>

#include "cloud_standin.h"
#include "core/sync_engine.h"
#include "support/temp_dir.h"

namespace vexling {
namespace {

using namespace std::chrono_literals;
using testing::CloudStandIn;

int port_of(const CloudStandIn& service) {
  // The last colon is the one before the port; an earlier one follows "http".
  return std::stoi(service.base_url().substr(service.base_url().rfind(':') + 1));
}

// The stand-in's own port answers the probe, so the engine sees the network as up.
SyncOptions options_for(const CloudStandIn& service, std::chrono::milliseconds interval = 10s) {
  return {{"127.0.0.1", port_of(service), 1.0}, interval};
}

std::shared_ptr<CloudClient> signed_in_client(const CloudStandIn& service) {
  auto client = std::make_shared<CloudClient>(
      CloudSettings{service.app_id(), service.app_key(), service.base_url()});
  client->set_session("cloudUser1", "");
  return client;
}

// Waits for the run under way, if any, to end. A run of a few hundred requests takes seconds
// under Wine; only a run that never ends should fail here.
void wait_idle(const SyncEngine& engine) {
  const auto give_up = std::chrono::steady_clock::now() + 30s;
  while (engine.is_syncing() && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(10ms);
  }
  // ASSERT leaves only this helper, not the test that called it: the test is marked as failed but
  // continues.
  ASSERT_FALSE(engine.is_syncing());
}

// The first wait lets a run started by an earlier push finish, so the forced run covers all that
// is queued by now; the second makes its results visible to the checks that follow.
void sync_once(SyncEngine& engine) {
  wait_idle(engine);
  engine.force_sync_now();
  wait_idle(engine);
}

TEST(SyncEngine, KeepsEverythingQueuedUntilAUserIsSignedIn) {
  CloudStandIn service;
  auto client = std::make_shared<CloudClient>(
      CloudSettings{service.app_id(), service.app_key(), service.base_url()});
  auto engine = SyncEngine::create(client, options_for(service));
  // Brings the engine online first, so that the missing user, not the network, is what holds the
  // records back below.
  engine->force_sync_now();
  EXPECT_TRUE(engine->is_online());
  for (int i = 1; i <= 3; ++i) {
    engine->push_complaint({{"user_id", "local"}, {"n", i}});
    wait_idle(*engine);
    EXPECT_EQ(engine->get_pending_count(), static_cast<std::size_t>(i));
  }
  engine->push_user_stats({{"user_id", "local"}, {"total_resets", 1}});
  sync_once(*engine);
  EXPECT_EQ(engine->get_pending_count(), 4u);
  EXPECT_FALSE(engine->get_last_sync_time().has_value());
  EXPECT_TRUE(service.requests().empty());
}

TEST(SyncEngine, ARunSendsEachOperationByItsTypeAndEmptiesTheQueue) {
  CloudStandIn service;
  service.put_object("_User", {{"objectId", "cloudUser1"}, {"total_screenshots", 0}});
  auto engine = SyncEngine::create(signed_in_client(service), options_for(service));
  engine->queue_operation("insert", "complaint_log", {{"user_id", "local"}, {"text", "累"}});
  engine->queue_operation("upsert", "daily_mood", {{"user_id", "local"}, {"date", "d1"}});
  engine->queue_operation("update", "_User", {{"user_id", "local"}, {"total_resets", 1}});
  engine->queue_operation("update", "_User", {{"user_id", "cloudUser1"}, {"total_screenshots", 1}});
  // An operation of unknown type must leave the queue like the others, without blocking them or
  // keeping the run from counting as a success.
  engine->queue_operation("merge", "complaint_log", {{"text", "never sent"}});
  const std::size_t before = service.requests().size();
  sync_once(*engine);
  EXPECT_EQ(engine->get_pending_count(), 0u);
  EXPECT_TRUE(engine->get_last_sync_time().has_value());
  EXPECT_EQ(service.objects("ComplaintLog").size(), 1u);
  EXPECT_EQ(service.objects("DailyMood").size(), 1u);
  EXPECT_EQ(service.objects("_User")[0]["total_screenshots"], 1);
  // insert 1, upsert 2 (query + create), two updates 1 + 2, the daily-mood pull 1; the
  // unknown type makes no call.
  EXPECT_EQ(service.requests().size() - before, 7u);
}

TEST(SyncEngine, AFullQueueStaysAtItsCapAndSaysSoOnce) {
  auto engine = SyncEngine::create();
  ::testing::internal::CaptureStderr();
  // Three records over the cap, yet just one line on stderr. The check below counts line breaks,
  // so any other output there would fail it too.
  for (std::size_t n = 0; n < SYNC_QUEUE_CAP + 3; ++n) {
    engine->queue_operation("insert", "complaint_log", {{"n", n}});
  }
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(engine->get_pending_count(), SYNC_QUEUE_CAP);
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

// A long record waits in an owner-only file instead of memory, is sent exactly as pushed,
// and its file goes once it is sent, dropped after failed runs, or pushed out of a full queue.
TEST(SyncEngine, ALongRecordWaitsInAPrivateFileUntilSentOrDropped) {
  namespace fs = std::filesystem;
  testing::TempDataDir data;
  CloudStandIn service;
  const fs::path folder = data.path() / "cloud_queue";
  const auto files = [&] {
    std::vector<fs::path> out;
    std::error_code ec;
    // With the error code, a folder that does not exist gives an empty list instead of an
    // exception; nothing has to have created it before the first long record.
    for (const auto& entry : fs::directory_iterator(folder, ec)) out.push_back(entry.path());
    return out;
  };
  // Quotes, a line break and multi-byte characters must survive the way through the file. In UTF-8
  // this start is 9 bytes and each round adds 15, so the loop stops at 65544.
  std::string text = "\"引号\"\n";
  while (text.size() < 64 * 1024) text += "今天又加班";
  // 12.25 has an exact binary form, so it can be compared for equality after the trip through
  // JSON.
  const CloudRecord long_record = {{"user_id", "local"}, {"text", text}, {"grudge", 12.25}};

  // Without a client nothing can be sent, so both records stay queued while the files are
  // inspected.
  auto engine = SyncEngine::create(nullptr, options_for(service));
  engine->push_complaint({{"user_id", "local"}, {"text", "short"}});
  EXPECT_TRUE(files().empty());
  engine->push_complaint(long_record);
  const auto spilled = files();
  ASSERT_EQ(spilled.size(), 1u);
#ifndef _WIN32  // Windows has no such modes: the per-user folder keeps the file private there
  EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_EQ(fs::status(spilled[0]).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
#endif
  EXPECT_EQ(engine->get_pending_count(), 2u);

  engine->set_cloud_client(signed_in_client(service));
  sync_once(*engine);
  EXPECT_EQ(engine->get_pending_count(), 0u);
  const auto sent = service.objects("ComplaintLog");
  // Stops before sent[1] is read from a shorter list. The queue is sent in order, so the short
  // record is first and the long one second.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1]["text"], text);
  EXPECT_EQ(sent[1]["grudge"], 12.25);
  EXPECT_TRUE(files().empty()) << "after it was sent";

  service.set_fault(CloudStandIn::Fault::server_error_text);
  engine->queue_operation("insert", "complaint_log", long_record);
  // Each run fails once on the record; the third failure drops it, and its file must go as well.
  for (int run = 0; run < 3; ++run) sync_once(*engine);
  EXPECT_EQ(engine->get_pending_count(), 0u);
  EXPECT_TRUE(files().empty()) << "after three failed runs";

  // Kept byte for byte, also a text cut inside a character.
  auto offline = SyncEngine::create();
  // The two added bytes begin a three-byte UTF-8 character, so the text is not valid UTF-8; it
  // must reach a file all the same.
  offline->queue_operation("insert", "complaint_log", {{"text", text + "\xe4\xbd"}});
  ASSERT_EQ(files().size(), 1u);
  ::testing::internal::CaptureStderr();
  // One long record plus a full cap of short ones is one too many, and the oldest, the long one,
  // has to give way.
  for (std::size_t n = 0; n < SYNC_QUEUE_CAP; ++n) {
    offline->queue_operation("insert", "complaint_log", {{"n", n}});
  }
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(offline->get_pending_count(), SYNC_QUEUE_CAP);
  EXPECT_TRUE(files().empty()) << "after a full queue pushed it out";
}

// The queue lives in memory: files an earlier run left waiting go, but never through a link.
TEST(SyncEngine, LeftoverQueueFilesAreRemovedButNeverThroughALink) {
  namespace fs = std::filesystem;
  testing::TempDataDir data;
  testing::TempDir elsewhere;
  const fs::path folder = data.path() / SYNC_SPILL_FOLDER;
  fs::create_directory(folder);
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // removal starts.
  std::ofstream(folder / "0123456789abcdef-1.json") << "{}";
  std::ofstream(elsewhere.path() / "keep.json") << "{}";
#ifndef _WIN32
  // First case: a link inside the folder. Following it would delete keep.json in the other
  // directory.
  fs::create_directory_symlink(elsewhere.path(), folder / "linked");
#endif
  SpillFile::remove_leftovers(folder);
  EXPECT_FALSE(fs::exists(folder / "0123456789abcdef-1.json"));
  EXPECT_TRUE(fs::exists(elsewhere.path() / "keep.json"));
#ifdef _WIN32
  // Ends the test here on Windows, so the second case runs only where links can be made.
  GTEST_SKIP() << "no link to plant: MinGW's std::filesystem makes none and Wine no junctions";
#endif

  // Second case: the folder itself is a link. remove_all does not follow links, so it removes the
  // one planted above and leaves its target alone.
  fs::remove_all(folder);
  fs::create_directory_symlink(elsewhere.path(), folder);
  SpillFile::remove_leftovers(folder);
  EXPECT_TRUE(fs::exists(elsewhere.path() / "keep.json"));
}

TEST(SyncEngine, DropsAnOperationAfterThreeFailedRuns) {
  CloudStandIn service;
  auto engine = SyncEngine::create(signed_in_client(service), options_for(service));
  service.set_fault(CloudStandIn::Fault::server_error_text);
  engine->queue_operation("insert", "complaint_log", {{"n", 1}});
  for (std::size_t run = 1; run <= 3; ++run) {
    sync_once(*engine);
    // Still queued after runs 1 and 2, gone after run 3. This relies on queue_operation not
    // starting a run of its own, which would use up an attempt.
    EXPECT_EQ(engine->get_pending_count(), run < 3 ? 1u : 0u) << "after run " << run;
  }
  // Failed requests are logged too, so 3 means one attempt per run and none after the drop.
  EXPECT_EQ(service.count_requests("POST /1.1/classes/ComplaintLog"), 3u);
  EXPECT_FALSE(engine->get_last_sync_time().has_value());
}

TEST(SyncEngine, ConcurrentPushesAreSentExactlyOnceWithOneRunAtATime) {
  CloudStandIn service;
  // A run sends its requests one after another, so two requests in the stand-in at once mean
  // two runs at once. Each is held a moment, so that overlapping runs cannot slip past.
  std::mutex mutex;
  int requests_at_once = 0, most_at_once = 0;  // under mutex
  service.set_request_hook([&] {
    {
      std::lock_guard lock(mutex);
      most_at_once = std::max(most_at_once, ++requests_at_once);
    }
    // Sleeps without the lock; holding it would let requests in one at a time and hide the very
    // overlap this looks for.
    std::this_thread::sleep_for(1ms);
    std::lock_guard lock(mutex);
    --requests_at_once;
  });
  auto engine = SyncEngine::create(signed_in_client(service), options_for(service));
  // Puts the engine online before the threads start, so that runs can begin while records are
  // still being pushed.
  engine->force_sync_now();
  constexpr int THREADS = 8, EACH = 40;
  std::vector<std::thread> threads;
  for (int t = 0; t < THREADS; ++t) {
    threads.emplace_back([&, t] {
      // Gives every record its own number, from 0 to 7 * 40 + 39 = 319. The thread number is
      // captured by value because the loop goes on changing it.
      for (int i = 0; i < EACH; ++i) engine->push_complaint({{"n", t * EACH + i}});
    });
  }
  for (auto& t : threads) t.join();
  // Records pushed during a run may be left for a later one, so it syncs until the queue is empty,
  // but at most 20 times so that a stuck queue fails instead of hanging.
  for (int i = 0; i < 20 && engine->get_pending_count() > 0; ++i) sync_once(*engine);
  EXPECT_EQ(engine->get_pending_count(), 0u);
  std::set<int> seen;
  for (const auto& object : service.objects("ComplaintLog")) {
    EXPECT_TRUE(seen.insert(object["n"].get<int>()).second) << "sent twice: " << object["n"];
  }
  // No number twice and 320 different ones together mean that nothing was lost or repeated.
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(THREADS * EACH));
  std::lock_guard lock(mutex);
  EXPECT_EQ(most_at_once, 1);
}

TEST(SyncEngine, HandsPulledDailyMoodsToTheCallbackThenSignalsTheEnd) {
  CloudStandIn service;
  service.put_object("DailyMood", {{"objectId", "m1"}, {"user_id", "cloudUser1"}});
  // Belongs to another user, so the pull must leave it out: the callback gets one mood, not two.
  service.put_object("DailyMood", {{"objectId", "m2"}, {"user_id", "someone"}});
  auto engine = SyncEngine::create(signed_in_client(service), options_for(service));
  std::mutex m;
  std::vector<std::optional<std::size_t>> calls;
  engine->set_sync_callback([&](const std::optional<std::vector<CloudRecord>>& moods) {
    std::lock_guard lock(m);
    // Keeps the size of each list and an empty value for the end signal, so one comparison checks
    // both content and order.
    calls.push_back(moods ? std::optional(moods->size()) : std::nullopt);
  });
  sync_once(*engine);
  std::lock_guard lock(m);
  EXPECT_EQ(calls, (std::vector<std::optional<std::size_t>>{1u, std::nullopt}));
}

TEST(SyncEngine, MonitorSyncsWhenTheNetworkComesUpAndStopsAfterDisable) {
  // Held by pointer so that the test can take the network away halfway through.
  auto service = std::make_unique<CloudStandIn>();
  auto engine = SyncEngine::create(signed_in_client(*service), options_for(*service, 100ms));
  std::atomic<int> runs{0};
  // Counts only the end signal, which comes once per run; a call with moods adds nothing.
  engine->set_sync_callback([&](const auto& moods) { runs += moods ? 0 : 1; });
  engine->enable();
  std::this_thread::sleep_for(600ms);  // several probes; the network stays up
  EXPECT_TRUE(engine->is_online());
  EXPECT_EQ(runs, 1);  // only the change from offline to online triggers a run
  engine->disable();
  std::this_thread::sleep_for(300ms);  // the loop ends after its current sleep
  service.reset();                     // the probe target goes away
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(engine->is_online()) << "a probe ran after disable";
  engine->enable();  // a new monitor sees the network down
  // Waits up to a second, but goes on as soon as the change is seen.
  for (int i = 0; i < 100 && engine->is_online(); ++i) std::this_thread::sleep_for(10ms);
  EXPECT_FALSE(engine->is_online());
  engine->disable();
}

TEST(SyncEngine, MapsTablesToClassesAndProbesOnlyWhatAnswers) {
  EXPECT_EQ(cloud_class_of("complaint_log"), "ComplaintLog");
  EXPECT_EQ(cloud_class_of("daily_mood"), "DailyMood");
  EXPECT_EQ(cloud_class_of("_User"), "_User");
  // Names without a mapping pass through unchanged.
  EXPECT_EQ(cloud_class_of("Other"), "Other");
  {
    testing::TempDataDir data;                             // no settings file
    EXPECT_EQ(default_network_probe().host, "127.0.0.1");  // development builds stay local
    EXPECT_EQ(default_network_probe().port, 53);
    testing::ScopedEnv host("VEXLING_NETWORK_PROBE_HOST", "127.0.0.9");
    testing::ScopedEnv port("VEXLING_NETWORK_PROBE_PORT", "5353");
    EXPECT_EQ(default_network_probe().host, "127.0.0.9");
    EXPECT_EQ(default_network_probe().port, 5353);
  }
  int closed_port;
  {
    CloudStandIn gone;
    closed_port = port_of(gone);
  }
  EXPECT_FALSE(check_network({"127.0.0.1", closed_port, 0.5}));
  CloudStandIn service;
  EXPECT_TRUE(check_network({"127.0.0.1", port_of(service), 0.5}));
  // The last three values must not show up in the dictionary. The text comparison also fixes the
  // order of the keys, which is not alphabetical.
  const SyncOperation op{"insert", "complaint_log", {{"a", 1}}, 12.5, 2, 3, nullptr};
  EXPECT_EQ(op.to_dict().dump(),
            R"({"op_type":"insert","table":"complaint_log","data":{"a":1},"timestamp":12.5})");
}

}  // namespace
}  // namespace vexling
