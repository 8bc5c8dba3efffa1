/*
 * Does calendar arithmetic by turning a date into seconds since 1970-01-01 and back, which carries
 * overflowing fields and fills in the weekday and day of the year. Clock builds its answers on
 * that round trip, from a fixed start or the machine's time. Random draws from one engine, so the
 * order of calls decides the results after seeding.
 */
#include "platform/providers.h"

#include <cmath>
#include <ctime>

namespace platform {

namespace {

bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int days_in_month(int y, int m) {
    static const int d[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // m must be 1 to 12, as it indexes the table; valid_date checks the month first.
    return m == 2 && leap(y) ? 29 : d[m - 1];
}

// Days since 1970-01-01 of a civil date (Howard Hinnant's algorithm).
std::int64_t days_from_civil(std::int64_t y, int m, int d) {
    // Years are counted from March, putting the leap day last; January and February belong to the
    // year before.
    y -= m <= 2;
    // Division truncates toward zero, so negative years are shifted first to round down.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civil_from_days(std::int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t yy = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February go back to the following civil year.
    y = static_cast<int>(yy + (m <= 2));
}

LocalDateTime from_seconds(std::int64_t total) {
    std::int64_t days = total / 86400;
    std::int64_t rest = total % 86400;
    // Times before 1970 leave a negative remainder: -1 becomes day -1 with 86399 seconds, which is
    // 23:59:59 on 1969-12-31.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    LocalDateTime t;
    civil_from_days(days, t.year, t.month, t.day);
    t.hour = static_cast<int>(rest / 3600);
    t.minute = static_cast<int>(rest / 60 % 60);
    t.second = static_cast<int>(rest % 60);
    t.day_of_year = static_cast<int>(days - days_from_civil(t.year, 1, 1)) + 1;
    // Adding 11 keeps the sum positive for negative days: day 0 gives 4, Thursday, and day -1
    // gives 3, Wednesday.
    t.day_of_week = static_cast<int>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
    return t;
}

std::int64_t to_seconds(const LocalDateTime& t) {
    return days_from_civil(t.year, t.month, t.day) * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
}

}  // namespace

bool valid_date(int year, int month, int day) {
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= days_in_month(year, month);
}

LocalDateTime make_date_time(int year, int month, int day, int hour, int minute, int second) {
    LocalDateTime t;
    t.year = year, t.month = month, t.day = day, t.hour = hour, t.minute = minute, t.second = second;
    // The round trip normalises the fields: April 31 becomes May 1, and hour 24 becomes hour 0 of
    // the next day.
    return from_seconds(to_seconds(t));
}

LocalDateTime add_seconds(const LocalDateTime& t, double seconds) {
    // Rounds down, so 1.9 adds one second and -0.5 takes one away.
    return from_seconds(to_seconds(t) + static_cast<std::int64_t>(std::floor(seconds)));
}

LocalDateTime Clock::now(double realtime) const {
    if (fixed_) return add_seconds(*fixed_, realtime - fixed_at_);
    std::time_t raw = std::time(nullptr);
    std::tm tm{};
    localtime_r(&raw, &tm);
    return make_date_time(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

void Clock::set(const LocalDateTime& start, double realtime_at_start) {
    fixed_ = start;
    fixed_at_ = realtime_at_start;
}

int Random::range(int min, int max_exclusive) {
    // An empty range returns min without drawing, leaving the engine's sequence where it was.
    if (max_exclusive <= min) return min;
    std::uniform_int_distribution<int> d(min, max_exclusive - 1);
    return d(engine_);
}

float Random::range(float min, float max) {
    if (max <= min) return min;
    std::uniform_real_distribution<float> d(min, max);
    return d(engine_);
}

}  // namespace platform
