#pragma once
// A database row as an ordered map from column name to value (NULL, integer, real, text).

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace vexling {

using Value = std::variant<std::monostate, std::int64_t, double, std::string>;

class Record {
 public:
  using Field = std::pair<std::string, Value>;

  Record() = default;
  Record(std::initializer_list<Field> fields) : _fields(fields) {}

  bool empty() const { return _fields.empty(); }
  std::size_t size() const { return _fields.size(); }
  const std::vector<Field>& fields() const { return _fields; }
  auto begin() const { return _fields.begin(); }
  auto end() const { return _fields.end(); }

  // Adds the column, or replaces its value when it is already there.
  void set(std::string_view name, Value value);
  const Value* find(std::string_view name) const;
  bool contains(std::string_view name) const { return find(name) != nullptr; }

  // Typed reads; a missing column, NULL or another type gives the fallback (integers and
  // reals convert into each other).
  std::string text(std::string_view name, std::string fallback = {}) const;
  std::int64_t integer(std::string_view name, std::int64_t fallback = 0) const;
  double real(std::string_view name, double fallback = 0.0) const;

  friend bool operator==(const Record&, const Record&) = default;

 private:
  std::vector<Field> _fields;
};

}  // namespace vexling
