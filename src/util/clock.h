#pragma once
// Local calendar time. Everything that needs "now" takes a Clock, so tests fix the time.

#include <optional>
#include <string>
#include <string_view>

namespace vexling {

struct Date {
  int year = 1970;
  int month = 1;
  int day = 1;

  friend bool operator==(const Date&, const Date&) = default;
  friend auto operator<=>(const Date&, const Date&) = default;
};

struct LocalDateTime {
  int year = 1970;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int microsecond = 0;

  Date date() const { return {year, month, day}; }
  friend bool operator==(const LocalDateTime&, const LocalDateTime&) = default;
};

// "2024-05-01"
std::string iso_date(const Date& d);
// "2024-05-01T09:30:00.123456"; the point and fraction are left out when microseconds are 0.
std::string iso_timestamp(const LocalDateTime& t);
// Strict "YYYY-MM-DD" with a real calendar date.
std::optional<Date> parse_iso_date(std::string_view text);

// Days since 1970-01-01 (proleptic Gregorian), and back.
long days_from_civil(const Date& d);
Date civil_from_days(long days);
// Monday = 0 ... Sunday = 6.
int weekday(const Date& d);

class Clock {
 public:
  virtual ~Clock() = default;
  virtual LocalDateTime now() const = 0;
  Date today() const { return now().date(); }
};

// The machine's local time.
class SystemClock final : public Clock {
 public:
  LocalDateTime now() const override;
};

// A clock that stays where it is set; for tests and tools.
class FixedClock final : public Clock {
 public:
  explicit FixedClock(LocalDateTime t = {}) : _now(t) {}
  LocalDateTime now() const override { return _now; }
  void set(LocalDateTime t) { _now = t; }

 private:
  LocalDateTime _now;
};

}  // namespace vexling
