// The optional remote copies: the MySQL mirror behind the user database, and the cloud queue
// that gets every complaint and counter. Their failures never reach the user.
#include <string>
#include <thread>
#include <utility>

#include "app/vexling_app.h"
#include "core/auth.h"
#include "platform/secret_store.h"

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

void VexlingApp::_attach_mysql_mirror() {
  // Whether the server answers is found out by the user database's mirror thread: asking
  // here could hold the pet for the connection's time-outs.
  if (mysql_configured()) _user_db->set_mysql(get_mysql_client());
}

void VexlingApp::_setup_cloud_sync() {
  _cloud_client = get_cloud_client();
  _sync_engine = get_sync_engine();
  _sync_engine->set_cloud_client(_cloud_client);
}

void VexlingApp::_start_cloud_sync() {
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

void VexlingApp::_push_complaint(const std::string& text, double grudge,
                                 const std::vector<std::string>& keywords) {
  // The user id never changes after start-up, and the analyzer's grudge is atomic; the
  // analyzer lives until the process ends, which never waits for this thread.
  CloudRecord record;
  record["user_id"] = _user_id;
  record["text"] = text;
  record["grudge"] = grudge;
  std::thread([record = std::move(record), analyzer = _analyzer.get(), engine = _sync_engine,
               keywords = joined(keywords), date = iso_date(_clock->today())]() mutable {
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

void VexlingApp::_push_user_counter(const char* key) {
  CloudRecord record;
  record["user_id"] = _user_id;
  record[key] = 1;
  _sync_engine->push_user_stats(std::move(record));
}

}  // namespace vexling
