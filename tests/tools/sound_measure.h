#pragma once
// Small measurements shared by the asset tests: level in a time window,
// brightness by zero crossings.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "platform/wav/wav.h"

namespace sound_measure {

inline std::size_t at(const platform::Sound& s, double seconds) {
    return std::min(s.samples.size(), static_cast<std::size_t>(std::max(0.0, seconds) * s.sample_rate));
}

inline double to_db(double v) { return v > 1e-10 ? 20.0 * std::log10(v) : -200.0; }

inline double rms_db(const platform::Sound& s, double from, double to) {
    const std::size_t a = at(s, from), b = at(s, to);
    if (b <= a) return -200.0;
    double sq = 0.0;
    for (std::size_t i = a; i < b; ++i) sq += static_cast<double>(s.samples[i]) * s.samples[i];
    return to_db(std::sqrt(sq / static_cast<double>(b - a)));
}

inline double peak(const platform::Sound& s) {
    double p = 0.0;
    for (float v : s.samples) p = std::max(p, static_cast<double>(std::abs(v)));
    return p;
}

inline double mean(const platform::Sound& s) {
    double sum = 0.0;
    for (float v : s.samples) sum += v;
    return s.samples.empty() ? 0.0 : sum / static_cast<double>(s.samples.size());
}

// Seconds up to the last sample louder than threshold_db.
inline double audible_until(const platform::Sound& s, double threshold_db) {
    const double limit = std::pow(10.0, threshold_db / 20.0);
    for (std::size_t i = s.samples.size(); i-- > 0;)
        if (std::abs(s.samples[i]) > limit) return static_cast<double>(i + 1) / s.sample_rate;
    return 0.0;
}

// Sign changes per second: twice the frequency of a tone, and a rough
// brightness for noise.
inline double crossings_per_second(const platform::Sound& s, double from, double to) {
    const std::size_t a = at(s, from), b = at(s, to);
    if (b <= a + 1) return 0.0;
    std::size_t n = 0;
    for (std::size_t i = a + 1; i < b; ++i)
        if ((s.samples[i - 1] < 0.0f) != (s.samples[i] < 0.0f)) ++n;
    return static_cast<double>(n) * s.sample_rate / static_cast<double>(b - a - 1);
}

// Where a sound starts: its first sample within 20 dB of the peak.
inline double onset(const platform::Sound& s) {
    const double p = peak(s);
    for (std::size_t i = 0; i < s.samples.size(); ++i)
        if (std::abs(s.samples[i]) >= 0.1 * p) return static_cast<double>(i) / s.sample_rate;
    return 0.0;
}

// How loud a report lands: the RMS of the 100 ms from its onset.
inline double loudness_db(const platform::Sound& s) { return rms_db(s, onset(s), onset(s) + 0.1); }

// From the loudest 10 ms window, how long until a window `drop_db` below it.
inline double steepest_fall_ms(const platform::Sound& s, double drop_db) {
    std::vector<double> w;
    for (double t = 0.0; t + 0.01 <= s.seconds(); t += 0.01) w.push_back(rms_db(s, t, t + 0.01));
    if (w.empty()) return 0.0;
    const auto top = static_cast<std::size_t>(std::max_element(w.begin(), w.end()) - w.begin());
    for (std::size_t i = top; i < w.size(); ++i)
        if (w[i] <= w[top] - drop_db) return 10.0 * static_cast<double>(i - top);
    return 1e9;
}

// How far apart two sounds' shapes are: the mean gap, in dB, between their 10
// ms RMS envelopes over the first `span` seconds, each taken relative to its
// own loudest window.
inline double envelope_gap_db(const platform::Sound& a, const platform::Sound& b, double span = 0.4) {
    const int n = static_cast<int>(span / 0.01);
    std::vector<double> ea, eb;
    for (int i = 0; i < n; ++i) {
        ea.push_back(std::max(-90.0, rms_db(a, i * 0.01, (i + 1) * 0.01)));
        eb.push_back(std::max(-90.0, rms_db(b, i * 0.01, (i + 1) * 0.01)));
    }
    const double ma = *std::max_element(ea.begin(), ea.end()), mb = *std::max_element(eb.begin(), eb.end());
    double sum = 0;
    for (int i = 0; i < n; ++i)
        sum += std::abs((ea[static_cast<std::size_t>(i)] - ma) - (eb[static_cast<std::size_t>(i)] - mb));
    return sum / n;
}

}  // namespace sound_measure
