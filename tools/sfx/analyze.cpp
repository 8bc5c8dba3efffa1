/*
 * Turns mono samples into levels, onset time and spectral shares, and formats the per-frame
 * results as a text table. Levels come from squared samples and peaks passed through one decibel
 * conversion, while spectra come from Hann-windowed blocks put through an in-place FFT. The
 * frame-by-frame analysis starts at sample zero, whereas the loudness and band measurements first
 * locate the onset and start there, so leading silence does not affect them. The functions share
 * no state, so they can be called in any order.
 */
#include "analyze.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <numbers>

namespace sfx {

namespace {

// Takes an amplitude, not a power: 0.5 gives about -6.02. The cutoff matches the floor, since 20 *
// log10(1e-10) is -200, so zero never reaches the logarithm.
double to_db(double v) { return v > 1e-10 ? 20.0 * std::log10(v) : -200.0; }

// Forward, unscaled radix-2 transform that overwrites its input. The length must be a power of
// two, otherwise the butterflies index past the end.
void fft(std::vector<std::complex<double>>& a) {
    const std::size_t n = a.size();
    // Bit-reversal reordering: j counts up with its bits mirrored. With n = 8, i = 1 pairs with j
    // = 4 and i = 3 with j = 6. The i < j test swaps each pair once; a second swap would undo the
    // first.
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const double ang = -2.0 * std::numbers::pi / static_cast<double>(len);
        const std::complex<double> wl(std::cos(ang), std::sin(ang));
        for (std::size_t i = 0; i < n; i += len) {
            std::complex<double> w(1.0);
            for (std::size_t k = 0; k < len / 2; ++k) {
                const auto u = a[i + k];
                const auto v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                w *= wl;
            }
        }
    }
}

}  // namespace

Analysis analyze(std::span<const float> x, int sample_rate, double window_seconds) {
    Analysis a;
    // Returns the defaults, with no frames, before anything divides by the size or the rate.
    if (x.empty() || sample_rate <= 0) return a;
    const double sr = sample_rate;
    a.seconds = static_cast<double>(x.size()) / sr;
    double sum = 0.0, sq = 0.0, peak = 0.0;
    for (float v : x) {
        sum += v;
        sq += static_cast<double>(v) * v;
        peak = std::max(peak, static_cast<double>(std::abs(v)));
    }
    a.dc = sum / static_cast<double>(x.size());
    a.rms_db = to_db(std::sqrt(sq / static_cast<double>(x.size())));
    a.peak_db = to_db(peak);

    // At least 16 samples, so a tiny window cannot make the step zero and stall the frame loop.
    const auto win = std::max<std::size_t>(16, static_cast<std::size_t>(window_seconds * sr));
    // The transform must be at least as long as the window, because the window's samples are
    // written straight into buf. At 44100 Hz, 10 ms is 441 samples and uses 512; 20 ms is 882 and
    // uses 1024.
    std::size_t fft_n = 512;
    while (fft_n < win) fft_n <<= 1;
    std::vector<std::complex<double>> buf(fft_n);
    for (std::size_t at = 0; at < x.size(); at += win) {
        const std::size_t n = std::min(win, x.size() - at);
        Frame f;
        f.start = static_cast<double>(at) / sr;
        double fsq = 0.0, fpeak = 0.0;
        // buf still holds the previous frame's spectrum, and whatever lies past the n samples must
        // be zero padding.
        std::fill(buf.begin(), buf.end(), std::complex<double>{});
        for (std::size_t i = 0; i < n; ++i) {
            const double v = x[at + i];
            // Level and peak use the raw sample, so the Hann taper does not lower them.
            fsq += v * v;
            fpeak = std::max(fpeak, std::abs(v));
            // Scaled to n rather than win, so a short last frame still gets a complete taper. The
            // half-sample offset keeps the weights symmetric and above zero; a one-sample frame
            // gets weight 1.
            const double hann = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * (static_cast<double>(i) + 0.5) / n);
            buf[i] = v * hann;
        }
        f.rms_db = to_db(std::sqrt(fsq / static_cast<double>(n)));
        f.peak_db = to_db(fpeak);
        fft(buf);
        double mag_sum = 0.0, weighted = 0.0, low = 0.0, mid = 0.0, high = 0.0;
        // Bin 0 is skipped so a constant offset does not pull the centroid down. Real input
        // mirrors the upper half, so stopping at fft_n / 2 loses nothing.
        for (std::size_t k = 1; k <= fft_n / 2; ++k) {
            const double hz = static_cast<double>(k) * sr / static_cast<double>(fft_n);
            const double mag = std::abs(buf[k]);
            mag_sum += mag;
            weighted += mag * hz;
            const double p = mag * mag;
            (hz < 250.0 ? low : hz < 2500.0 ? mid : high) += p;
        }
        const double total = low + mid + high;
        if (mag_sum > 0.0) f.centroid_hz = weighted / mag_sum;
        if (total > 0.0) {
            f.low = low / total;
            f.mid = mid / total;
            f.high = high / total;
        }
        // Later frames overwrite this, so a quiet gap in the middle does not end the audible part.
        if (f.rms_db > -60.0) a.audible_until = f.start + static_cast<double>(n) / sr;
        a.frames.push_back(f);
    }
    return a;
}

double onset_seconds(std::span<const float> x, int sample_rate) {
    float peak = 0.0f;
    for (float v : x) peak = std::max(peak, std::abs(v));
    if (peak <= 0.0f || sample_rate <= 0) return 0.0;
    // The peak sample itself passes this test, so a non-silent sound is found here. With a peak of
    // 0.5 the threshold is 0.05.
    for (std::size_t i = 0; i < x.size(); ++i)
        if (std::abs(x[i]) >= 0.1f * peak) return static_cast<double>(i) / sample_rate;
    return 0.0;
}

double loudness_db(std::span<const float> x, int sample_rate, double span) {
    if (x.empty() || sample_rate <= 0) return -200.0;
    const auto from = static_cast<std::size_t>(onset_seconds(x, sample_rate) * sample_rate);
    const auto n = static_cast<std::size_t>(span * sample_rate);
    // A sound shorter than the span counts as silence after its end.
    double sq = 0.0;
    for (std::size_t i = from; i < std::min(x.size(), from + n); ++i) sq += static_cast<double>(x[i]) * x[i];
    // Dividing by n, not by the samples summed, makes a steady 50 ms sound read about 3 dB lower
    // over a 100 ms span. The minimum of 1 covers a span shorter than one sample.
    return to_db(std::sqrt(sq / static_cast<double>(std::max<std::size_t>(1, n))));
}

std::vector<double> band_levels_db(std::span<const float> x, int sample_rate, double span, int bands, double lo_hz,
                                   double hi_hz) {
    std::vector<double> power(static_cast<std::size_t>(std::max(1, bands)), 0.0);
    if (x.empty() || sample_rate <= 0) return std::vector<double>(power.size(), -200.0);
    constexpr std::size_t kN = 8192;  // 5.4 Hz bins: even the lowest band gets one
    const auto from = static_cast<std::size_t>(onset_seconds(x, sample_rate) * sample_rate);
    const std::size_t to = std::min(x.size(), from + static_cast<std::size_t>(span * sample_rate));
    std::vector<std::complex<double>> buf(kN);
    // Needs 0 < lo_hz < hi_hz for the logarithms and the division by ratio to make sense.
    const double ratio = std::log(hi_hz / lo_hz);
    for (std::size_t at = from; at < to; at += kN / 2) {
        for (std::size_t i = 0; i < kN; ++i) {
            const double hann = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * (static_cast<double>(i) + 0.5) / kN);
            // Samples at or past to become zeros, so the last blocks never read beyond the span.
            buf[i] = at + i < to ? x[at + i] * hann : 0.0;
        }
        fft(buf);
        for (std::size_t k = 1; k <= kN / 2; ++k) {
            const double hz = static_cast<double>(k) * sample_rate / static_cast<double>(kN);
            if (hz < lo_hz || hz >= hi_hz) continue;
            // Equal frequency ratios get equal widths. With 32 bands from 40 to 16000 Hz, 1000 Hz
            // gives ln(25) / ln(400) * 32, about 17.2, so band 17. The clamp below catches
            // rounding at the top edge.
            const auto b = static_cast<std::size_t>(std::log(hz / lo_hz) / ratio * static_cast<double>(power.size()));
            power[std::min(b, power.size() - 1)] += std::norm(buf[k]);
        }
    }
    double total = 0.0;
    for (double p : power) total += p;
    std::vector<double> out;
    // These are powers, hence 10 rather than 20. Dividing by the total cancels the number of
    // blocks and the overall gain. A band is floored at 1e-9 of the total, which is -90 dB, the
    // same value silence gets.
    for (double p : power) out.push_back(total > 0.0 ? 10.0 * std::log10(std::max(p, total * 1e-9) / total) : -90.0);
    return out;
}

std::string to_text(const Analysis& a) {
    std::string out;
    char line[160];
    std::snprintf(line, sizeof line,
                  "length %.3f s  peak %.2f dBFS  rms %.2f dBFS  dc %+.5f  "
                  "audible until %.3f s\n",
                  a.seconds, a.peak_db, a.rms_db, a.dc, a.audible_until);
    out += line;
    out += "   t(ms)  rms(dB)  peak(dB)  centroid(Hz)  low  mid  high\n";
    for (const Frame& f : a.frames) {
        std::snprintf(line, sizeof line, "%8.1f  %7.1f  %8.1f  %12.0f  %3.0f%% %3.0f%% %3.0f%%\n", f.start * 1000.0,
                      f.rms_db, f.peak_db, f.centroid_hz, f.low * 100, f.mid * 100, f.high * 100);
        out += line;
    }
    return out;
}

}  // namespace sfx
