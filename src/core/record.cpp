/*
 * Searches the fields from the front, so columns keep the order in which they were added and the
 * first of two equal names from the initializer list wins. The typed reads build on find.
 */
#include "core/record.h"

namespace vexling {

void Record::set(std::string_view name, Value value) {
  for (auto& [key, v] : _fields) {
    if (key == name) {
      v = std::move(value);
      return;
    }
  }
  _fields.emplace_back(std::string(name), std::move(value));
}

const Value* Record::find(std::string_view name) const {
  for (const auto& [key, v] : _fields) {
    // Points into _fields: a later set that adds a column may move the fields and leave the
    // pointer dangling.
    if (key == name) return &v;
  }
  return nullptr;
}

std::string Record::text(std::string_view name, std::string fallback) const {
  const Value* v = find(name);
  if (v == nullptr) return fallback;
  if (const auto* s = std::get_if<std::string>(v)) return *s;
  return fallback;
}

std::int64_t Record::integer(std::string_view name, std::int64_t fallback) const {
  const Value* v = find(name);
  if (v == nullptr) return fallback;
  if (const auto* i = std::get_if<std::int64_t>(v)) return *i;
  // Cuts toward zero: 2.9 reads as 2 and -2.9 as -2.
  if (const auto* d = std::get_if<double>(v)) return static_cast<std::int64_t>(*d);
  return fallback;
}

double Record::real(std::string_view name, double fallback) const {
  const Value* v = find(name);
  if (v == nullptr) return fallback;
  if (const auto* d = std::get_if<double>(v)) return *d;
  if (const auto* i = std::get_if<std::int64_t>(v)) return static_cast<double>(*i);
  return fallback;
}

}  // namespace vexling
