#include "app/remote_services.h"

#include <thread>
#include <utility>

#include "core/auth.h"
#include "core/cloud_client.h"
#include "core/emotion_analyzer.h"
#include "core/mysql_client.h"
#include "core/sync_engine.h"
#include "core/user_db.h"
#include "platform/secret_store.h"
#include "util/clock.h"

namespace vexling {
namespace {

std::string joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) {
    if (!text.empty()) text += ',';
    text += word;
  }
  return text;
}

}  // namespace

RemoteServices::RemoteServices(UserDB& user_db, const EmotionAnalyzer& analyzer, const Clock& clock,
                               const std::string& user_id)
    : _user_db(user_db),
      _analyzer(analyzer),
      _clock(clock),
      _user_id(user_id),
      _cloud_client(get_cloud_client()),
      _sync_engine(get_sync_engine()) {
  _sync_engine->set_cloud_client(_cloud_client);
}

void RemoteServices::attach_mysql_mirror() {
  // Whether the server answers is found out by the user database's mirror thread: asking
  // here could hold the pet for the connection's time-outs.
  if (mysql_configured()) _user_db.set_mysql(get_mysql_client());
}

void RemoteServices::start_cloud_sync() {
  // The network probe brings up the TLS library, a slow and large start: it waits until
  // the pet is on the screen. Pushes are queued whether or not the monitor runs.
  _sync_engine->enable();

  const CloudSettings settings = configured_cloud_settings();
  AuthOptions options;
  options.protector = platform::make_secret_store();
  const auto auth = init_auth(settings.app_id, settings.app_key, settings.server, options);

  // Off the GUI thread, so the pet stays responsive: the secret store answers over the
  // session bus, the service's check of the kept token and the probe may each hang up to
  // their time-outs.
  std::thread([engine = _sync_engine, client = _cloud_client, auth] {
    try {
      // A session kept from an earlier sign-in lets the queue send on behalf of that user.
      const auto user = auth->get_current_user();
      const auto token = auth->get_session_token();
      if (user && token) client->set_session(*user, *token);
      if (check_network()) engine->force_sync_now();
    } catch (...) {
      // The cloud copy is optional; the pet runs on without it.
    }
  }).detach();
}

void RemoteServices::push_complaint(const std::string& text, double grudge,
                                    const std::vector<std::string>& keywords) {
  // The user id never changes after start-up, and the analyzer's grudge is atomic; the
  // analyzer lives until the process ends, which never waits for this thread.
  CloudRecord record;
  record["user_id"] = _user_id;
  record["text"] = text;
  record["grudge"] = grudge;
  std::thread([record = std::move(record), analyzer = &_analyzer, engine = _sync_engine,
               keywords = joined(keywords), date = iso_date(_clock.today())]() mutable {
    try {
      record["level"] = analyzer->get_level();
      record["keywords"] = keywords;
      record["timestamp"] = date;
      engine->push_complaint(std::move(record));
    } catch (...) {
      // The cloud copy is optional; the complaint is stored locally already.
    }
  }).detach();
}

void RemoteServices::push_user_counter(const char* key) {
  CloudRecord record;
  record["user_id"] = _user_id;
  record[key] = 1;
  _sync_engine->push_user_stats(std::move(record));
}

void RemoteServices::disable() { _sync_engine->disable(); }

}  // namespace vexling
