#pragma once
// The local date and time, and uniform random integers: providers that tests and scenarios set.

#include <cstdint>
#include <optional>
#include <random>

namespace platform {

struct LocalDateTime {
    int year = 2000, month = 1, day = 1;  // month 1..12, day 1..31
    int hour = 0, minute = 0, second = 0;
    int day_of_year = 1;  // 1..366
    int day_of_week = 6;  // 0 Sunday .. 6 Saturday
};

// Civil-calendar helpers (proleptic Gregorian), independent of the machine's locale.
LocalDateTime make_date_time(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
LocalDateTime add_seconds(const LocalDateTime& t, double seconds);
bool valid_date(int year, int month, int day);

class Clock {
public:
    // The machine's local time, unless a fixed start was set: then that start plus the real time since.
    LocalDateTime now(double realtime) const;
    void set(const LocalDateTime& start, double realtime_at_start);

private:
    std::optional<LocalDateTime> fixed_;
    double fixed_at_ = 0;
};

class Random {
public:
    Random() : engine_(std::random_device{}()) {}
    void seed(std::uint64_t s) { engine_.seed(s); }
    // Uniform integer in [min, max): the range convention of the game's code.
    int range(int min, int max_exclusive);
    // Uniform float in [min, max].
    float range(float min, float max);
    float value() { return range(0.f, 1.f); }

private:
    std::mt19937_64 engine_;
};

}  // namespace platform
