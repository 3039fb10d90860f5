// Sign-in against the local stand-in of the service, with the session file protected by the
// real secret store. The keyring tests run under a throw-away unlocked keyring
// (with_keyring.sh); AuthWithoutKeyring runs with no session bus and with a locked keyring.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <future>
#include <regex>
#include <sstream>
#include <system_error>

#include "cloud_standin.h"
#include "core/auth.h"
#include "platform/secret_store.h"
#include "support/temp_dir.h"

namespace vexling {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::CloudStandIn;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* PHONE = "13800000000";

// gtest's own regular expressions are a small subset on Windows (no classes, counts or
// groups); std::regex reads the same pattern everywhere.
MATCHER_P(MatchesWhole, pattern, "matches " + ::testing::PrintToString(pattern)) {
  // regex_match must cover the whole argument, so text before or after the pattern fails the
  // match; regex_search would let it pass.
  return std::regex_match(arg, std::regex(pattern));
}

// What the session file holds in place of the token: the keyring entry's id on Linux, the
// bytes DPAPI protected (base64) on Windows.
#ifdef _WIN32
constexpr const char* PROTECTED_TOKEN = "[A-Za-z0-9+/]+=*";
#else
// The 36 characters are hex digits and dashes together, the length of a UUID in text form.
constexpr const char* PROTECTED_TOKEN = "secret-service:[-0-9a-f]{36}";
#endif

// Collects the one value a background callback delivers.
template <class T>
class Awaited {
 public:
  // The lambda holds its own share of the promise, so a callback that arrives after get() has
  // given up, or after this object is gone, still has somewhere to write. A second call would
  // throw, as a promise takes one value.
  auto callback() {
    return [promise = _promise](const T& value) { promise->set_value(value); };
  }
  // Gives nullopt after 10 seconds, so a callback that never comes fails the test instead of
  // hanging it. Call it once: taking the value leaves the future without a state.
  std::optional<T> get() {
    if (_future.wait_for(std::chrono::seconds(10)) != std::future_status::ready) return {};
    return _future.get();
  }

 private:
  std::shared_ptr<std::promise<T>> _promise = std::make_shared<std::promise<T>>();
  // Must stay below _promise: members are initialised in declaration order, and this one reads the
  // promise.
  std::future<T> _future = _promise->get_future();
};

// A file that cannot be opened reads as empty text, so tests that depend on its absence check
// fs::exists instead.
std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The stream is a temporary that closes at the end of the statement, so the content is on file
// before a manager reads it. Binary mode keeps "\n" as one byte on Windows too.
void write_text(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// gtest builds this fixture anew for each test, so sessions and service objects do not carry over.
// Within a test, several managers share the data folder and the service; that is how a restart is
// played: a second manager knows only what the first left outside its memory.
class AuthTest : public ::testing::Test {
 protected:
  // Time is fixed and each manager gets its own generator with the same seed, which keeps what is
  // derived from them repeatable.
  AuthOptions options(std::shared_ptr<TokenProtector> protector) {
    AuthOptions o;
    o.protector = std::move(protector);
    o.clock = clock;
    o.random = std::make_shared<SeededRandom>(7);
    return o;
  }
  AuthManager manager(std::shared_ptr<TokenProtector> protector) {
    return AuthManager(service.app_id(), service.app_key(), service.base_url(),
                       options(std::move(protector)));
  }
  AuthManager manager() { return manager(store); }
  fs::path session_file() const { return data.path() / ".session"; }

  // Local time, so its epoch value depends on the time zone; the anonymous sign-up test sets TZ
  // before relying on it.
  std::shared_ptr<FixedClock> clock =
      std::make_shared<FixedClock>(LocalDateTime{2026, 1, 2, 3, 4, 5});
  testing::TempDataDir data;
  CloudStandIn service;
  std::shared_ptr<TokenProtector> store = platform::make_secret_store();
};

TEST_F(AuthTest, WithoutAServiceEverySignInFailsAndNothingIsWritten) {
  const CloudSettings cases[] = {
      {LEANCloud_APP_ID, LEANCloud_APP_KEY, LEANCloud_SERVER},      // built-in placeholders
      {"", service.app_key(), service.base_url()},                  // missing id
      {service.app_id(), service.app_key(), ""},                    // missing server
      {service.app_id(), service.app_key(), "http://example.com"},  // plain http off loopback
  };
  // Each case breaks the settings in a different way, yet all must give the same error and leave
  // both the disk and the service untouched.
  for (const CloudSettings& s : cases) {
    AuthManager auth(s.app_id, s.app_key, s.server, options(store));
    int login_callbacks = 0;
    const auto count = [&](const AuthResult&) { ++login_callbacks; };
    // Both sign-ins have run by the time the loop body starts, because the list is built first;
    // the callback count is therefore checked once, after the loop.
    for (const AuthResult& r :
         {auth.login_with_phone(PHONE, "123456", count), auth.login_anonymous(count)}) {
      EXPECT_FALSE(r.success) << s.server;
      EXPECT_EQ(r.error, "LeanCloud未初始化") << s.server;
      EXPECT_FALSE(r.user_id || r.token);
    }
    EXPECT_EQ(login_callbacks, 0);
    std::optional<bool> sms;
    EXPECT_FALSE(auth.send_sms_code(PHONE, [&](bool ok) { sms = ok; }));
    EXPECT_EQ(sms, false);  // called back at once, on this thread
    EXPECT_TRUE(auth.get_user_info("obj1").empty());
    EXPECT_FALSE(auth.is_logged_in());
  }
  EXPECT_FALSE(fs::exists(session_file()));
  EXPECT_TRUE(service.requests().empty());
  EXPECT_EQ(get_auth()->login_with_phone(PHONE, "123456").error, "LeanCloud未初始化");

  // Without a service an existing session is still read, and logout still removes it.
  write_text(session_file(), "u1\nplain-token");
  AuthManager offline(LEANCloud_APP_ID, LEANCloud_APP_KEY, LEANCloud_SERVER, options(store));
  EXPECT_EQ(offline.get_current_user(), "u1");
  offline.logout();
  EXPECT_FALSE(fs::exists(session_file()));
  EXPECT_EQ(offline.get_current_user(), std::nullopt);
}

TEST_F(AuthTest, PhoneSignInWritesOnlyAKeyringReferenceToTheFile) {
  AuthManager auth = manager();
  Awaited<bool> sms;
  // The return value only says that the request was started. The outcome comes through the
  // callback, and waiting for it also ensures that the request is there to be counted.
  EXPECT_TRUE(auth.send_sms_code(PHONE, sms.callback()));
  EXPECT_EQ(sms.get(), true);
  EXPECT_EQ(service.count_requests("POST /1.1/requestSmsCode"), 1u);

  std::optional<AuthResult> called;
  const AuthResult result =
      auth.login_with_phone(PHONE, "123456", [&](const AuthResult& r) { called = r; });
  ASSERT_TRUE(result.success) << result.error.value_or("");
  ASSERT_TRUE(result.user_id && result.token);
  // The phone sign-in calls back before it returns, so no waiting is needed here, unlike for the
  // SMS request.
  ASSERT_TRUE(called && called->success);
  EXPECT_EQ(called->user_id, result.user_id);
  // Compared inside EXPECT_TRUE, which prints the expression and not its operands on failure;
  // EXPECT_EQ would print the token in the test log.
  EXPECT_TRUE(called->token == result.token);
  EXPECT_EQ(auth.get_current_user(), result.user_id);

  const std::string text = read_text(session_file());
  EXPECT_THAT(text, MatchesWhole(*result.user_id + "\n" + PROTECTED_TOKEN));
  EXPECT_TRUE(text.find(*result.token) == std::string::npos) << "the token is in the file";
#ifndef _WIN32  // Windows has no such modes: the per-user folder keeps the file private there
  // Exactly mode 0600: a bit more for group or others fails as well as a bit less for the owner.
  EXPECT_EQ(fs::status(session_file()).permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
#endif
  EXPECT_FALSE(fs::exists(data.path() / ".session.tmp"));

  // A fresh manager, as after a restart, gets the token back through the keyring.
  AuthManager restarted = manager(platform::make_secret_store());
  // The order matters: a new manager has no token until get_current_user() has read the session
  // file, after which the same call returns it.
  EXPECT_EQ(restarted.get_session_token(), std::nullopt);
  EXPECT_EQ(restarted.get_current_user(), result.user_id);
  EXPECT_TRUE(restarted.get_session_token() == result.token);
  EXPECT_TRUE(restarted.is_logged_in());

  // Signing in again replaces the reference and drops the old keyring entry (DPAPI keeps
  // nothing outside the file, which the new one replaced).
  [[maybe_unused]] const std::string old_reference = text.substr(text.find('\n') + 1);
  // The old reference was cut from the text read earlier, because this sign-in overwrites the file
  // that held it.
  ASSERT_TRUE(auth.login_with_phone(PHONE, "123456").success);
#ifndef _WIN32
  EXPECT_EQ(store->unprotect(old_reference), std::nullopt);
#endif
}

TEST_F(AuthTest, ASessionFileThatCannotBeWrittenLeavesTheSessionInMemoryAndSaysWhy) {
  // Creates a folder with a child at the session file's own path, so that putting a file there
  // must fail. The child also shows at the end that the obstacle was not cleared away.
  fs::create_directories(session_file() / "in the way");
  AuthManager auth = manager();
  ::testing::internal::CaptureStderr();
  // Standard error is captured around this call alone, so the line count below covers just what
  // the sign-in wrote.
  const AuthResult result = auth.login_with_phone(PHONE, "123456");
  const std::string said = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(result.success) << result.error.value_or("");
  EXPECT_EQ(auth.get_current_user(), result.user_id);
  // One newline means one diagnostic line: the failure is reported, and reported once.
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_THAT(said, HasSubstr(session_file().string()));
#ifdef _WIN32  // the replace over a folder is refused
  EXPECT_THAT(
      said,
      HasSubstr(std::error_code(5 /* ERROR_ACCESS_DENIED */, std::system_category()).message()));
#else
  // The expected text comes from the error code rather than a literal, so it follows the wording
  // of the C++ library in use.
  EXPECT_THAT(said, HasSubstr(std::make_error_code(std::errc::is_a_directory).message()));
#endif
  EXPECT_TRUE(said.find(*result.token) == std::string::npos) << "the token is on stderr";
  EXPECT_TRUE(fs::exists(session_file() / "in the way"));
  // The temporary file has to go on the failing path too, not only after a successful replace.
  EXPECT_FALSE(fs::exists(data.path() / ".session.tmp"));
}

TEST_F(AuthTest, WrongSmsCodeGivesTheServiceErrorText) {
  AuthManager auth = manager();
  std::optional<AuthResult> called;
  // The service's refusal reaches the caller twice, as the return value and through the callback,
  // with the same text and no ids.
  const AuthResult result =
      auth.login_with_phone(PHONE, "000000", [&](const AuthResult& r) { called = r; });
  EXPECT_FALSE(result.success);
  EXPECT_EQ(result.error, "Invalid SMS code.");
  EXPECT_FALSE(result.user_id || result.token);
  ASSERT_TRUE(called);
  EXPECT_EQ(called->error, "Invalid SMS code.");
  EXPECT_FALSE(auth.is_logged_in());
  EXPECT_FALSE(fs::exists(session_file()));
}

TEST_F(AuthTest, ReadsTheSessionFileOnlyWithAUserIdAndAToken) {
  struct Case {
    const char* content;
    std::optional<std::string> user_id;
    std::optional<std::string> token;
  };
  const Case cases[] = {
      {"u1", {}, {}},
      {"u1\n", {}, {}},                          // trimmed to one line
      {"\nplain-token", {}, {}},                 // trimmed to one line
      {"\xff\xfe", {}, {}},                      // invalid UTF-8
      {"u9\nplain-token", "u9", "plain-token"},  // an unprotected token is taken as it is
      {"\u3000 u9\nplain-token\n\n", "u9", "plain-token"},
      {"u9\ntok\nextra", "u9", "tok"},
      {"u9\nsecret-service:no-such-entry", "u9", "secret-service:no-such-entry"},
  };
  for (const Case& c : cases) {
    write_text(session_file(), c.content);
    // A new manager for each case, as one that had already read a session would hold it in memory.
    AuthManager auth = manager();
    // Asked first because this call loads the file; the token check further down relies on it.
    EXPECT_EQ(auth.get_current_user(), c.user_id) << c.content;
    EXPECT_EQ(auth.is_logged_in(), c.user_id.has_value()) << c.content;
    EXPECT_TRUE(auth.get_session_token() == c.token) << c.content;
  }
  fs::remove(session_file());
  EXPECT_EQ(manager().get_current_user(), std::nullopt);
}

TEST_F(AuthTest, LogoutEndsTheSessionEverywhere) {
  AuthManager auth = manager();
  const AuthResult result = auth.login_with_phone(PHONE, "123456");
  ASSERT_TRUE(result.success);
  const std::string text = read_text(session_file());
  const std::string reference = text.substr(text.find('\n') + 1);
  // Shows that the reference resolves while the session lives. Without this, the nullopt after
  // logout could also come from a reference that never worked. It has to be read now, since logout
  // removes the file.
  ASSERT_TRUE(store->unprotect(reference) == result.token);

  auth.logout();
  EXPECT_FALSE(fs::exists(session_file()));
  EXPECT_EQ(auth.get_current_user(), std::nullopt);
  EXPECT_EQ(auth.get_session_token(), std::nullopt);
#ifndef _WIN32  // DPAPI keeps nothing outside the file, which is gone
  EXPECT_EQ(store->unprotect(reference), std::nullopt);  // keyring entry gone
#endif
  EXPECT_FALSE(service.has_session(*result.token));  // service session ended
  // A fresh manager must find nothing either, so the session cannot come back after a restart.
  EXPECT_EQ(manager().get_current_user(), std::nullopt);
}

TEST_F(AuthTest, AnonymousSignUpReportsThroughTheCallback) {
  // The number derived from the fixed clock is in epoch seconds: 2026-01-02 03:04:05 read as UTC
  // is 1767323045, the suffix expected below. Another zone would shift it.
  testing::ScopedEnv utc("TZ", "UTC");
  AuthManager auth = manager();
  Awaited<AuthResult> signed_up;
  const AuthResult started = auth.login_anonymous(signed_up.callback());
  // Success here means only that the sign-up was started, so there is no user, token or error yet;
  // these come with the callback.
  EXPECT_TRUE(started.success);
  EXPECT_FALSE(started.user_id || started.token || started.error);

  const auto result = signed_up.get();
  ASSERT_TRUE(result && result->success) << (result ? result->error.value_or("") : "no call");
  ASSERT_TRUE(result->user_id && result->token);
  const auto users = service.objects("_User");
  ASSERT_EQ(users.size(), 1u);
  EXPECT_EQ(users[0]["mobilePhoneNumber"], "anon_1767323045");
  // The shape of a version 4 UUID: the third group starts with 4 and the fourth with 8, 9, a or b.
  EXPECT_THAT(users[0]["authData"]["anonymous"]["id"].get<std::string>(),
              MatchesWhole("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}"));
  EXPECT_EQ(auth.get_current_user(), result->user_id);
  EXPECT_THAT(read_text(session_file()), Not(HasSubstr(*result->token)));
  AuthManager restarted = manager();
  EXPECT_EQ(restarted.get_current_user(), result->user_id);
  EXPECT_TRUE(restarted.get_session_token() == result->token);
}

TEST_F(AuthTest, ServiceFailuresInTheBackgroundReachOnlyTheCallbacks) {
  service.set_fault(CloudStandIn::Fault::server_error_text);
  AuthManager auth = manager();
  Awaited<bool> sms;
  // Still true although the service will fail: the fault is only known once the answer arrives.
  EXPECT_TRUE(auth.send_sms_code(PHONE, sms.callback()));
  EXPECT_EQ(sms.get(), false);

  Awaited<AuthResult> signed_up;
  const AuthResult started = auth.login_anonymous(signed_up.callback());
  EXPECT_TRUE(started.success);
  EXPECT_FALSE(started.error);
  // Waiting here puts the checks below after the background work has reported, so they do not pass
  // merely because it is still running.
  const auto result = signed_up.get();
  ASSERT_TRUE(result);
  EXPECT_FALSE(result->success);
  EXPECT_EQ(result->error, "HTTP 500");
  EXPECT_FALSE(auth.is_logged_in());
  EXPECT_FALSE(fs::exists(session_file()));
}

TEST_F(AuthTest, UserInfoUsesOnlyTheIdHeldInMemory) {
  // The manager is a temporary that is gone after this line; what remains is the session file and
  // the user on the service.
  const AuthResult result = manager().login_with_phone(PHONE, "123456");
  ASSERT_TRUE(result.success);
  const std::string id = *result.user_id;

  AuthManager auth = manager();
  EXPECT_TRUE(auth.get_user_info().empty());  // the file exists but is not consulted
  const std::map<std::string, std::string> expected = {
      {"user_id", id}, {"phone", PHONE}, {"created_at", service.objects("_User")[0]["createdAt"]}};
  EXPECT_EQ(auth.get_user_info(id), expected);
  // This call reads the file and brings the id into memory, which is why the same get_user_info()
  // that was empty above now finds the user.
  ASSERT_EQ(auth.get_current_user(), id);
  EXPECT_EQ(auth.get_user_info(), expected);
  EXPECT_TRUE(auth.get_user_info("nobody").empty());

  // An object without phone or creation date gives empty strings under the usual keys, whereas an
  // unknown user gives an empty map.
  service.put_object("_User", {{"objectId", "bare"}});
  EXPECT_EQ(
      auth.get_user_info("bare"),
      (std::map<std::string, std::string>{{"user_id", "bare"}, {"phone", ""}, {"created_at", ""}}));
  service.set_fault(CloudStandIn::Fault::malformed_json);
  EXPECT_TRUE(auth.get_user_info(id).empty());
}

// Run with no session bus, or with the keyring locked: the real store finds no facility.
class AuthWithoutKeyring : public AuthTest {};

TEST_F(AuthWithoutKeyring, SessionStaysInMemoryOnly) {
  // A precondition, not a result: with a working keyring the rest would test the wrong situation,
  // so the test stops here.
  ASSERT_EQ(store->protect("probe"), std::nullopt) << "a secret store is reachable";
  // An older session that the sign-in must remove. If it stayed, the next start would bring back
  // old-user in place of the user who signed in last.
  write_text(session_file(), "old-user\nold-token");

  AuthManager auth = manager();
  ::testing::internal::CaptureStderr();
  const AuthResult result = auth.login_with_phone(PHONE, "123456");
  const std::string diagnostics = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(result.success);
  EXPECT_EQ(auth.get_current_user(), result.user_id);
  EXPECT_TRUE(auth.get_session_token() == result.token);
  EXPECT_FALSE(fs::exists(session_file()));  // nor the older session it replaced
  EXPECT_EQ(std::count(diagnostics.begin(), diagnostics.end(), '\n'), 1) << diagnostics;
  EXPECT_TRUE(diagnostics.find(*result.token) == std::string::npos);
  // The price of keeping the session in memory: another manager does not see it.
  EXPECT_EQ(manager().get_current_user(), std::nullopt);
}

}  // namespace
}  // namespace vexling
