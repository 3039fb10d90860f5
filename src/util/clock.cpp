/*
 * Turns calendar dates into text and day numbers and back, and reads the machine's local time. Day
 * numbers count from 1970-01-01, so a weekday is a shifted remainder by 7. The formatters and day
 * conversions take their input as it is; parse_iso_date() rejects dates that do not exist.
 */
#include "util/clock.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace vexling {

std::string iso_date(const Date& d) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
  return buf;
}

std::string iso_timestamp(const LocalDateTime& t) {
  char buf[40];
  if (t.microsecond == 0) {
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                  t.minute, t.second);
  } else {
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%06d", t.year, t.month, t.day,
                  t.hour, t.minute, t.second, t.microsecond);
  }
  return buf;
}

namespace {

bool is_leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int days_in_month(int y, int m) {
  static constexpr int DAYS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && is_leap(y) ? 29 : DAYS[m - 1];
}

}  // namespace

std::optional<Date> parse_iso_date(std::string_view text) {
  // The length is checked first, so the fixed positions read below exist.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  auto digits = [&](std::size_t from, std::size_t n) -> std::optional<int> {
    int v = 0;
    for (std::size_t i = from; i < from + n; ++i) {
      if (text[i] < '0' || text[i] > '9') return std::nullopt;
      v = v * 10 + (text[i] - '0');
    }
    return v;
  };
  const auto y = digits(0, 4), m = digits(5, 2), d = digits(8, 2);
  // The month range must be tested before days_in_month(), which uses the month as an array index.
  if (!y || !m || !d || *y < 1 || *m < 1 || *m > 12 || *d < 1 || *d > days_in_month(*y, *m)) {
    return std::nullopt;
  }
  return Date{*y, *m, *d};
}

// Howard Hinnant's days_from_civil / civil_from_days.
long days_from_civil(const Date& d) {
  const int y = d.month <= 2 ? d.year - 1 : d.year;
  // Division truncates toward zero, so negative years are shifted to round down: year -1 gives era
  // -1 and yoe 399.
  const long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Counting months from March puts the leap day last in the year: March 1 has mp 0 and doy 0.
  const unsigned mp = static_cast<unsigned>(d.month + (d.month > 2 ? -3 : 9));
  const unsigned doy = (153 * mp + 2) / 5 + static_cast<unsigned>(d.day) - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long>(doe) - 719468;
}

Date civil_from_days(long z) {
  z += 719468;
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // The corrections take out the leap days: the era's last day, 146096, gives 399, where plain
  // division by 365 would give 400.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long y = static_cast<long>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  return {static_cast<int>(m <= 2 ? y + 1 : y), static_cast<int>(m), static_cast<int>(d)};
}

int weekday(const Date& d) {
  // 1970-01-01 was a Thursday (3 with Monday = 0).
  const long w = (days_from_civil(d) + 3) % 7;
  // The remainder keeps the sign of a day before 1970: 1969-12-28 is day -4, which gives -1 and
  // then 6, Sunday.
  return static_cast<int>(w < 0 ? w + 7 : w);
}

LocalDateTime SystemClock::now() const {
  using namespace std::chrono;
  const auto tp = system_clock::now();
  const std::time_t secs = system_clock::to_time_t(tp);
  const auto micros = duration_cast<microseconds>(tp.time_since_epoch()).count() % 1'000'000;
  std::tm tm{};
  {
    // std::localtime shares one buffer; the lock keeps other threads' calls out of it.
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    tm = *std::localtime(&secs);
  }
  return {tm.tm_year + 1900,
          tm.tm_mon + 1,
          tm.tm_mday,
          tm.tm_hour,
          tm.tm_min,
          tm.tm_sec,
          static_cast<int>(micros < 0 ? micros + 1'000'000 : micros)};
}

}  // namespace vexling
