#include <gtest/gtest.h>

#include "cloud_standin.h"
#include "core/cloud_client.h"
#include "support/temp_dir.h"

#include <fstream>

namespace vexling {
namespace {

using nlohmann::json;
using testing::CloudStandIn;

CloudClient client_for(const CloudStandIn& service, HttpTimeouts timeouts = {}) {
  return CloudClient({service.app_id(), service.app_key(), service.base_url()}, timeouts);
}

// Turns the expected exception into text that can be compared. A call that succeeds gives "(no
// error)", so a missing failure shows up as a plain mismatch.
std::string error_of(const std::function<void()>& call) {
  try {
    call();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(no error)";
}

TEST(CloudClient, WithoutRealSettingsWritesRaiseAndReadsAreEmpty) {
  CloudStandIn service;
  const CloudSettings cases[] = {
      {},                                                        // built-in placeholders
      {"id", "key", "http://example.com"},                       // plain http off loopback
      {service.app_id(), service.app_key(), "ftp://127.0.0.1"},  // not a web address
  };
  for (const CloudSettings& settings : cases) {
    CloudClient client(settings);
    // With a user set, the failures below can only come from the settings and not from a missing
    // session.
    client.set_session("u1", "");
    const CloudRecord record = {{"user_id", "u1"}};
    EXPECT_EQ(error_of([&] { client.create_record("ComplaintLog", record); }), "LeanCloud未初始化");
    EXPECT_EQ(error_of([&] { client.upsert_record("DailyMood", record); }), "LeanCloud未初始化");
    EXPECT_EQ(error_of([&] { client.update_record("_User", record); }), "LeanCloud未初始化");
    EXPECT_TRUE(client.fetch_records("ComplaintLog").empty());
    EXPECT_FALSE(client.delete_record("ComplaintLog", "x"));
    // The result is a variant: a double when the service cannot be asked, and the service's own
    // time string otherwise, as the last test shows.
    EXPECT_TRUE(std::holds_alternative<double>(client.get_server_time()));
  }
  EXPECT_EQ(service.requests().size(), 0u);
}

TEST(CloudClient, TakesItsSettingsFromTheRemoteSettings) {
  testing::TempDataDir data;
  { std::ofstream(data.path() / "remote.conf") << "cloud.app_id = file-id\ncloud.server = x\n"; }
  // Overrides the "x" that the file gives for the server, while app_id, set only in the file,
  // still comes from there.
  testing::ScopedEnv server("VEXLING_CLOUD_SERVER", "http://127.0.0.1:1");
  const CloudSettings settings = configured_cloud_settings();
  EXPECT_EQ(settings.app_id, "file-id");
  EXPECT_EQ(settings.app_key, "");                   // not configured
  EXPECT_EQ(settings.server, "http://127.0.0.1:1");  // the environment wins
}

TEST(CloudClient, AllowsPlainHttpOnlyToLoopback) {
  const std::pair<const char*, bool> cases[] = {
      {"https://api.example.com", true}, {"http://127.0.0.1:8080/x", true},
      {"http://127.10.0.1", true},       {"http://localhost:1/", true},
      {"http://[::1]:5000", true},       {"http://example.com", false},
      {"http://127.example.com", false}, {"http://user@10.0.0.1/", false},
      {"file:///etc/passwd", false},     {"", false},
  };
  for (auto [url, allowed] : cases) EXPECT_EQ(is_allowed_url(url), allowed) << url;
}

TEST(CloudClient, CreatesUpsertsAndUpdatesWithoutCopyingReservedKeys) {
  CloudStandIn service;
  CloudClient client = client_for(service);
  client.set_session("local-user", "");
  EXPECT_TRUE(client.is_logged_in());
  EXPECT_EQ(service.requests().size(), 0u);  // an empty token signs in without a request

  const CloudRecord complaint = {{"user_id", "local-user"}, {"text", "加班\"'; DROP"},
                                 {"grudge", 42.5},          {"objectId", "forged"},
                                 {"createdAt", "x"},        {"updatedAt", "y"}};
  // The three reserved keys in the record must not reach the service, which assigns its own. The
  // quotes in the text have to survive unchanged.
  const std::string id = client.create_record("ComplaintLog", complaint);
  auto stored = service.objects("ComplaintLog");
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0]["objectId"], id);
  EXPECT_NE(id, "forged");
  EXPECT_EQ(stored[0]["text"], "加班\"'; DROP");
  EXPECT_NE(stored[0]["createdAt"], "x");

  // Upsert without "date" matches on user_id alone; with another date it creates.
  const std::string first = client.upsert_record(
      "DailyMood", {{"user_id", "local-user"}, {"date", "2026-12-19"}, {"avg_grudge", 10}});
  EXPECT_EQ(client.upsert_record("DailyMood", {{"user_id", "local-user"}, {"avg_grudge", 20}}),
            first);
  client.upsert_record("DailyMood", {{"user_id", "local-user"}, {"date", "2026-12-20"}});
  stored = service.objects("DailyMood");
  // Three upserts leave two objects: the second changed the first one's avg_grudge from 10 to 20,
  // and only the new date created another.
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0]["avg_grudge"], 20);

  // update_record looks the object up by objectId.
  EXPECT_FALSE(client.update_record("_User", {{"user_id", "local-user"}, {"total_resets", 1}}));
  service.put_object("_User", {{"objectId", "cloudUser1"}, {"total_resets", 0}});
  EXPECT_TRUE(client.update_record("_User", {{"user_id", "cloudUser1"}, {"total_resets", 1}}));
  EXPECT_EQ(service.objects("_User")[0]["total_resets"], 1);
  EXPECT_EQ(service.objects("_User")[0]["user_id"], "cloudUser1");
}

TEST(CloudClient, FetchesNewestFirstAndPagesPastTheServiceLimit) {
  CloudStandIn service;
  // i runs from 0 to 1202, so the even numbers give 602 records to "me" and the odd ones 601 to
  // "other". The last one stored, 1202, is even and must therefore come first for "me".
  for (int i = 0; i < 1203; ++i) {
    service.put_object(
        "ComplaintLog",
        {{"objectId", "c" + std::to_string(i)}, {"user_id", i % 2 ? "other" : "me"}, {"n", i}});
  }
  CloudClient client = client_for(service);
  EXPECT_TRUE(client.fetch_records("ComplaintLog").empty());  // no user: nothing sent
  EXPECT_EQ(service.requests().size(), 0u);

  const auto mine = client.fetch_records("ComplaintLog", std::string("me"));
  ASSERT_EQ(mine.size(), 602u);
  EXPECT_EQ(mine.front()["n"], 1202);  // newest first
  EXPECT_EQ(mine.front()["objectId"], "c1202");
  client.set_session("other", "");
  EXPECT_EQ(client.fetch_records("ComplaintLog").size(), 601u);
  // No _User object was stored, so the statistics are an empty JSON object rather than null or an
  // exception.
  EXPECT_EQ(client.fetch_user_stats(), CloudRecord::object());
}

TEST(CloudClient, MapsServiceFaultsToTheirResults) {
  struct Case {
    const char* name;
    CloudStandIn::Fault fault;
    bool wrong_key;
    std::string create_error;
  };
  const Case cases[] = {
      {"500 with a text body", CloudStandIn::Fault::server_error_text, false,
       "创建记录失败: HTTP 500"},
      {"malformed JSON", CloudStandIn::Fault::malformed_json, false,
       "创建记录失败: malformed JSON from the service"},
      {"time-out", CloudStandIn::Fault::slow, false, "创建记录失败: Timeout was reached"},
      {"wrong key", CloudStandIn::Fault::none, true, "创建记录失败: code 401: Unauthorized."},
  };
  for (const Case& c : cases) {
    CloudStandIn service;
    service.set_fault(c.fault);
    // The 500 ms total keeps the slow case short.
    CloudClient client(
        {service.app_id(), c.wrong_key ? "bad" : service.app_key(), service.base_url()},
        {1000, 500});
    client.set_session("me", "");
    EXPECT_EQ(error_of([&] {
                client.create_record("ComplaintLog", {{"a", 1}});
              }),
              c.create_error)
        << c.name;
    EXPECT_TRUE(client.fetch_records("ComplaintLog").empty()) << c.name;
    EXPECT_FALSE(client.delete_record("ComplaintLog", "x")) << c.name;
    // rfind with position 0 can match only at the very start, so a result other than npos means
    // the message begins with the prefix.
    EXPECT_NE(error_of([&] {
                client.upsert_record("DailyMood", {{"date", "d"}});
              }).rfind("Upsert失败: ", 0),
              std::string::npos)
        << c.name;
  }
}

TEST(CloudClient, AnswersLongerThanTheCapAreErrorsAndAHangEndsAtTheTimeOut) {
  struct Case {
    const char* name;
    CloudStandIn::Fault fault;
    std::size_t answer_size;
    std::string error;  // empty: the answer is taken
  };
  // The two padded cases pin the boundary: MAX_RESPONSE_BODY bytes are still accepted and one more
  // is an error.
  const Case cases[] = {
      {"endless body", CloudStandIn::Fault::endless_body, 0,
       "创建记录失败: the answer is longer than 16 MiB"},
      {"one byte over", CloudStandIn::Fault::padded, MAX_RESPONSE_BODY + 1,
       "创建记录失败: the answer is longer than 16 MiB"},
      {"exactly the cap", CloudStandIn::Fault::padded, MAX_RESPONSE_BODY, ""},
      {"never answers", CloudStandIn::Fault::never_answers, 0, "创建记录失败: Timeout was reached"},
  };
  for (const Case& c : cases) {
    CloudStandIn service;
    service.set_fault(c.fault);
    service.set_answer_size(c.answer_size);
    // Long enough for 16 MiB over loopback on a loaded machine: the cap, not the clock, ends
    // the endless body.
    const long total_ms = c.fault == CloudStandIn::Fault::never_answers ? 500 : 60000;
    CloudClient client = client_for(service, {1000, total_ms});
    client.set_session("me", "");
    // Stays empty when the call succeeds, which is what the case at exactly the cap expects; that
    // case also has to yield a non-empty id.
    std::string error;
    try {
      EXPECT_FALSE(client.create_record("ComplaintLog", {{"a", 1}}).empty()) << c.name;
    } catch (const std::exception& e) {
      error = e.what();
    }
    EXPECT_EQ(error, c.error) << c.name;
  }
}

TEST(CloudClient, ReportsRefusedConnectionsAndMissingObjects) {
  std::string url;
  {
    // Lives only in this block: its address is kept and its destruction frees the port, so the
    // client then meets a refused connection.
    CloudStandIn gone;
    url = gone.base_url();
  }  // nothing listens there any more
  CloudClient refused({"test-app", "test-key", url});
  refused.set_session("me", "");
  // Only the prefix is compared, since the rest is the transport's own wording.
  EXPECT_EQ(error_of([&] { refused.create_record("ComplaintLog", {}); }).rfind("创建记录失败: ", 0),
            0u);
  EXPECT_TRUE(refused.fetch_records("ComplaintLog").empty());

  CloudStandIn service;
  CloudClient client = client_for(service);
  EXPECT_FALSE(client.delete_record("ComplaintLog", "missing"));  // 404 / code 101
  // An id shaped like a path gives false, just as a missing object does.
  EXPECT_FALSE(client.delete_record("ComplaintLog", "../../users"));
  EXPECT_EQ(error_of([&] { client.create_record("Bad/Class", {}); }),
            "创建记录失败: invalid class name");
  // std::get throws if the variant holds the double, so this also proves that the time came from
  // the service.
  EXPECT_EQ(std::get<std::string>(client.get_server_time()), "2026-12-20T12:00:00.000Z");
}

}  // namespace
}  // namespace vexling
