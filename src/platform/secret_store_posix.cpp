// The token goes into the Secret Service under a random lookup id; the file keeps only
// "secret-service:<id>". Nothing here may prompt: a locked or missing default keyring, like a
// missing session bus, means no facility.

#include <libsecret/secret.h>

#include <memory>
#include <mutex>

#include "platform/secret_store.h"
#include "util/random.h"

namespace vexling::platform {

namespace {

constexpr std::string_view PREFIX = "secret-service:";
constexpr const char* ATTRIBUTE = "lookup_id";

// Built on the first call and shared by store, search and clear, so all three match on the same
// schema name and attribute. It is never released.
const SecretSchema* schema() {
  static const SecretSchema* s =
      secret_schema_new("org.vexling.Session", SECRET_SCHEMA_NONE, ATTRIBUTE,
                        SECRET_SCHEMA_ATTRIBUTE_STRING, static_cast<char*>(nullptr));
  return s;
}

// The libsecret calls used here hand over a reference that the caller must drop; these deleters
// drop it on every return path. unique_ptr skips them for null, so a failed call needs no special
// case.
struct ObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
struct TableUnref {
  void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
using Service = std::unique_ptr<SecretService, ObjectUnref>;
using Collection = std::unique_ptr<SecretCollection, ObjectUnref>;
using Attributes = std::unique_ptr<GHashTable, TableUnref>;

// The service with its collections loaded, or none when no bus or daemon answers.
Service connect() {
  GError* error = nullptr;
  Service service(
      secret_service_get_sync(static_cast<SecretServiceFlags>(SECRET_SERVICE_OPEN_SESSION |
                                                              SECRET_SERVICE_LOAD_COLLECTIONS),
                              nullptr, &error));
  g_clear_error(&error);
  return service;
}

// Must be checked before storing, because writing to a locked keyring could raise an unlock
// prompt. A missing default keyring gives a null collection and counts as not unlocked.
bool default_keyring_unlocked(SecretService* service) {
  GError* error = nullptr;
  Collection collection(secret_collection_for_alias_sync(service, SECRET_COLLECTION_DEFAULT,
                                                         SECRET_COLLECTION_NONE, nullptr, &error));
  g_clear_error(&error);
  return collection && !secret_collection_get_locked(collection.get());
}

// The lookup id of a reference made by protect, or empty.
std::string lookup_id(const std::string& text) {
  // rfind with position 0 tests only the start of the text. "secret-service:ab12" gives "ab12";
  // text without the prefix, or the bare prefix, gives an empty id, which unprotect and forget
  // treat as no reference.
  if (text.rfind(PREFIX, 0) != 0) return {};
  return text.substr(PREFIX.size());
}

// Callers pass the temporary's raw pointer straight into a synchronous call; the table lives until
// that full expression ends, so it outlasts the call.
Attributes attributes_for(const std::string& id) {
  return Attributes(
      secret_attributes_build(schema(), ATTRIBUTE, id.c_str(), static_cast<char*>(nullptr)));
}

// protect, unprotect and forget each open their own service connection, so the random generator is
// the only state they share. Errors are cleared and not reported: callers see just nullopt, or
// nothing from forget.
class SecretServiceStore final : public TokenProtector {
 public:
  std::optional<std::string> protect(const std::string& token) override {
    Service service = connect();
    if (!service || !default_keyring_unlocked(service.get())) return std::nullopt;
    const std::string id = new_id();
    SecretValue* value =
        secret_value_new(token.data(), static_cast<gssize>(token.size()), "text/plain");
    GError* error = nullptr;
    const bool stored = secret_service_store_sync(service.get(), schema(), attributes_for(id).get(),
                                                  SECRET_COLLECTION_DEFAULT, "Vexling session",
                                                  value, nullptr, &error);
    // The local reference is dropped whether or not the store succeeded, so this comes before the
    // result is tested.
    secret_value_unref(value);
    g_clear_error(&error);
    if (!stored) return std::nullopt;
    return std::string(PREFIX) + id;
  }

  std::optional<std::string> unprotect(const std::string& text) override {
    const std::string id = lookup_id(text);
    if (id.empty()) return std::nullopt;
    Service service = connect();
    if (!service) return std::nullopt;
    GError* error = nullptr;
    // Without SECRET_SEARCH_UNLOCK a locked item simply has no secret: no prompt.
    GList* items = secret_service_search_sync(service.get(), schema(), attributes_for(id).get(),
                                              SECRET_SEARCH_LOAD_SECRETS, nullptr, &error);
    g_clear_error(&error);
    std::optional<std::string> token;
    if (items) {
      // An entry that is absent and one that is locked both leave token empty, so the caller
      // cannot tell them apart.
      if (SecretValue* value = secret_item_get_secret(static_cast<SecretItem*>(items->data))) {
        gsize length = 0;
        const gchar* data = secret_value_get(value, &length);
        // Copied with its explicit length before the unref, since data points into memory owned by
        // value.
        token = std::string(data, length);
        secret_value_unref(value);
      }
    }
    g_list_free_full(items, g_object_unref);
    return token;
  }

  void forget(const std::string& text) override {
    const std::string id = lookup_id(text);
    if (id.empty()) return;
    Service service = connect();
    if (!service) return;
    GError* error = nullptr;
    secret_service_clear_sync(service.get(), schema(), attributes_for(id).get(), nullptr, &error);
    g_clear_error(&error);
  }

 private:
  std::string new_id() {
    // Drawing an id advances the generator's state, so concurrent protect calls must take turns.
    std::lock_guard lock(_random_mutex);
    return make_uuid4(_random);
  }

  std::mutex _random_mutex;
  SeededRandom _random = SeededRandom::from_entropy();
};

}  // namespace

std::unique_ptr<TokenProtector> make_secret_store() {
  return std::make_unique<SecretServiceStore>();
}

}  // namespace vexling::platform
