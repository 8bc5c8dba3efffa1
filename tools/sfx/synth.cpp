#include "synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace sfx {

namespace {

constexpr double sr = sample_rate;
constexpr double two_pi = 2.0 * std::numbers::pi;

// splitmix64: tiny, and its output is the same on every platform, unlike the standard distributions.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    double uniform() {  // -1..1
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        return static_cast<double>(z >> 11) * (2.0 / 9007199254740992.0) - 1.0;
    }

private:
    std::uint64_t state_;
};

class Noise {
public:
    Noise(Wave colour, std::uint64_t seed) : colour_(colour), random_(seed) {}
    double next() {
        const double w = random_.uniform();
        switch (colour_) {
        case Wave::pink: {  // Kellet's filter bank: within about 0.05 dB of -3 dB/octave over the audio band
            b_[0] = 0.99886 * b_[0] + w * 0.0555179;
            b_[1] = 0.99332 * b_[1] + w * 0.0750759;
            b_[2] = 0.96900 * b_[2] + w * 0.1538520;
            b_[3] = 0.86650 * b_[3] + w * 0.3104856;
            b_[4] = 0.55000 * b_[4] + w * 0.5329522;
            b_[5] = -0.7616 * b_[5] - w * 0.0168980;
            const double p = b_[0] + b_[1] + b_[2] + b_[3] + b_[4] + b_[5] + b_[6] + w * 0.5362;
            b_[6] = w * 0.115926;
            return p * 0.11;
        }
        case Wave::brown:  // leaky integrator: -6 dB/octave without wandering off
            b_[0] = (b_[0] + 0.02 * w) / 1.02;
            return b_[0] * 3.5;
        default: return w;
        }
    }

private:
    Wave colour_;
    Random random_;
    double b_[7] = {};
};

// Band-limited step correction, so square and saw do not alias into a fizz at high pitch.
double poly_blep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

class Oscillator {
public:
    Oscillator(Wave wave, double duty) : wave_(wave), duty_(duty) {}
    double next(double freq) {
        const double dt = std::min(freq / sr, 0.5);
        const double t = phase_;
        double v = 0.0;
        switch (wave_) {
        case Wave::sine: v = std::sin(two_pi * t); break;
        case Wave::triangle: v = t < 0.25 ? 4.0 * t : (t < 0.75 ? 2.0 - 4.0 * t : 4.0 * t - 4.0); break;
        case Wave::saw: v = 2.0 * t - 1.0 - poly_blep(t, dt); break;
        case Wave::square: {
            v = t < duty_ ? 1.0 : -1.0;
            v += poly_blep(t, dt);
            v -= poly_blep(std::fmod(t + 1.0 - duty_, 1.0), dt);
            break;
        }
        default: break;
        }
        phase_ += dt;
        if (phase_ >= 1.0) phase_ -= 1.0;
        return v;
    }

private:
    Wave wave_;
    double duty_;
    double phase_ = 0.0;  // sine and triangle start at a zero crossing
};

// Transposed direct form II biquad with cookbook coefficients, recomputed only while the cutoff moves.
class Biquad {
public:
    explicit Biquad(const Filter& f) : f_(f) {}
    double next(double x, double t) {
        const double cutoff = f_.cutoff.at(t);
        if (cutoff != last_cutoff_) set(cutoff);
        const double y = b0_ * x + z1_;
        z1_ = b1_ * x - a1_ * y + z2_;
        z2_ = b2_ * x - a2_ * y;
        return y;
    }

private:
    void set(double cutoff) {
        last_cutoff_ = cutoff;
        const double w0 = two_pi * cutoff / sr;
        const double cw = std::cos(w0);
        const double alpha = std::sin(w0) / (2.0 * f_.q);
        double b0 = 0, b1 = 0, b2 = 0;
        switch (f_.type) {
        case FilterType::lowpass:
            b0 = (1.0 - cw) / 2.0;
            b1 = 1.0 - cw;
            b2 = b0;
            break;
        case FilterType::highpass:
            b0 = (1.0 + cw) / 2.0;
            b1 = -(1.0 + cw);
            b2 = b0;
            break;
        case FilterType::bandpass:
            b0 = alpha;
            b1 = 0.0;
            b2 = -alpha;
            break;  // 0 dB at the centre
        }
        const double a0 = 1.0 + alpha;
        b0_ = b0 / a0;
        b1_ = b1 / a0;
        b2_ = b2 / a0;
        a1_ = -2.0 * cw / a0;
        a2_ = (1.0 - alpha) / a0;
    }

    Filter f_;
    double last_cutoff_ = -1.0;
    double b0_ = 0, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    double z1_ = 0, z2_ = 0;
};

double db_to_gain(double db) { return std::pow(10.0, db / 20.0); }

std::uint64_t layer_seed(std::uint64_t seed, std::size_t index) {
    // Each layer gets its own stream, so adding a layer never changes the noise of the others.
    return seed * 0x2545F4914F6CDD1Dull + (index + 1) * 0x9E3779B97F4A7C15ull;
}

// One copy of a layer, as its repeat placed it: how much later, how much quieter, how far off pitch.
struct Copy {
    double offset = 0.0;
    double cut_db = 0.0;
    double pitch = 1.0;
};

Sweep transposed(Sweep s, double ratio, double lo, double hi) {
    s.start = std::clamp(s.start * ratio, lo, hi);
    s.end = std::clamp(s.end * ratio, lo, hi);
    return s;
}

void render_copy(const Layer& l, std::uint64_t seed, const Copy& c, std::vector<double>& dry,
                 std::vector<double>& send) {
    const auto start = static_cast<std::size_t>(std::llround((l.delay + c.offset) * sr));
    const auto count = static_cast<std::size_t>(std::ceil(l.env.length() * sr));
    const std::size_t end = std::min(dry.size(), start + count);
    Noise noise(l.wave, seed);
    Oscillator osc(l.wave, l.duty);
    Sweep freq = l.freq;
    std::vector<Filter> tuned = l.filters;
    if (c.pitch != 1.0) {
        const double top = 0.49 * sr;
        freq = transposed(freq, c.pitch, 1.0, top);
        for (Filter& f : tuned) f.cutoff = transposed(f.cutoff, c.pitch, 10.0, top);
    }
    std::vector<Biquad> filters(tuned.begin(), tuned.end());
    const double gain = db_to_gain(l.gain_db - c.cut_db);
    const double drive_norm = l.drive > 0.0 ? std::tanh(l.drive) : 1.0;
    for (std::size_t n = start; n < end; ++n) {
        const double t = static_cast<double>(n - start) / sr;
        double v = is_noise(l.wave) ? noise.next() : osc.next(freq.at(t));
        for (auto& f : filters) v = f.next(v, t);
        v *= l.env.at(t);
        if (l.tremolo) v *= 1.0 - l.tremolo->depth * (0.5 - 0.5 * std::cos(two_pi * l.tremolo->rate * t));
        if (l.drive > 0.0) v = std::tanh(l.drive * v) / drive_norm;
        v *= gain;
        dry[n] += v;
        send[n] += v * l.tail_send;
    }
}

void render_layer(const Layer& l, std::uint64_t seed, std::vector<double>& dry, std::vector<double>& send) {
    // The dice for the copies come from their own stream, so the first copy's noise is the plain layer's noise.
    Random dice(seed ^ 0xD1B54A32D192ED03ull);
    const Repeat& r = l.repeat;
    for (int k = 0; k < r.count; ++k) {
        const double when = 0.5 + 0.5 * dice.uniform(), quieter = 0.5 + 0.5 * dice.uniform(), detune = dice.uniform();
        Copy c;
        c.offset = k * r.every + when * r.jitter;
        c.cut_db = quieter * r.gain_jitter_db;
        if (r.pitch_jitter > 0.0) c.pitch = std::pow(2.0, detune * r.pitch_jitter / 12.0);
        render_copy(l, k == 0 ? seed : seed + static_cast<std::uint64_t>(k) * 0xBF58476D1CE4E5B9ull, c, dry, send);
    }
}

// Each tap is a damped feedback comb: a reflection that comes back again and again, duller each time.
void render_tail(const Tail& tail, const std::vector<double>& send, std::vector<double>& out) {
    const double damp = 1.0 - std::exp(-two_pi * tail.damp_hz / sr);
    for (const TailTap& tap : tail.taps) {
        const auto d = static_cast<std::size_t>(std::max<long long>(1, std::llround(tap.delay * sr)));
        const double gain = db_to_gain(tap.gain_db);
        std::vector<double> comb(out.size(), 0.0);
        double in_lp = 0.0, loop_lp = 0.0;
        for (std::size_t n = d; n < out.size(); ++n) {
            in_lp += damp * (send[n - d] - in_lp);
            loop_lp += damp * (comb[n - d] - loop_lp);
            comb[n] = in_lp + tail.feedback * loop_lp;
            out[n] += gain * comb[n];
        }
    }
}

double tail_seconds(const Tail& tail) {
    if (tail.length > 0.0) return tail.length;
    double longest = 0.0;
    for (const TailTap& tap : tail.taps) {
        // Time for the comb to fall 60 dB: log(0.001) / log(feedback) round trips.
        const double repeats = tail.feedback > 0.0 ? std::log(0.001) / std::log(tail.feedback) : 1.0;
        longest = std::max(longest, tap.delay * (1.0 + repeats));
    }
    return std::min(longest, 30.0);
}

}  // namespace

std::vector<float> render(const Recipe& r) {
    double seconds = r.length;
    if (seconds <= 0.0) {
        for (const Layer& l : r.layers) seconds = std::max(seconds, l.end());
        if (r.tail) seconds += tail_seconds(*r.tail);
    }
    const auto total = static_cast<std::size_t>(std::ceil(seconds * sr - 1e-6));  // 1.1 s is 48510 samples, not 48511
    // A loop renders past its end by the crossfade; that overhang is folded onto the head below.
    const auto overhang = r.loop ? static_cast<std::size_t>(std::llround(r.loop->crossfade * sr)) : 0;
    std::vector<double> dry(total + overhang, 0.0), send(total + overhang, 0.0);
    for (std::size_t i = 0; i < r.layers.size(); ++i) render_layer(r.layers[i], layer_seed(r.seed, i), dry, send);
    if (r.tail) render_tail(*r.tail, send, dry);

    if (r.dc_block_hz > 0.0) {
        const double pole = std::exp(-two_pi * r.dc_block_hz / sr);
        double x1 = 0.0, y1 = 0.0;
        for (double& v : dry) {
            const double y = v - x1 + pole * y1;
            x1 = v;
            y1 = y;
            v = y;
        }
    }

    if (r.loop) {
        // Equal power, because the head and the overhang are unrelated noise; the last sample then leads
        // straight into the overhang's first, which now opens the sound.
        for (std::size_t i = 0; i < overhang; ++i) {
            const double a = 0.5 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(overhang);
            dry[i] = dry[i] * std::sin(a) + dry[total + i] * std::cos(a);
        }
        dry.resize(total);
    } else {
        const auto fade = std::min(total, static_cast<std::size_t>(std::ceil(r.fade_out * sr)));
        for (std::size_t i = 0; i < fade; ++i) {
            const double u = static_cast<double>(i) / static_cast<double>(fade);  // 0 at the last sample
            dry[total - 1 - i] *= 0.5 - 0.5 * std::cos(std::numbers::pi * u);
        }
    }

    double peak = 0.0;
    for (double v : dry) {
        if (!std::isfinite(v)) throw RecipeError("renders a non-finite sample (an unstable filter?)");
        peak = std::max(peak, std::abs(v));
    }
    if (!(peak > 1e-9)) throw RecipeError("renders silence (check gains, delays and length)");
    const double scale = db_to_gain(r.peak_db) / peak;
    std::vector<float> out(total);
    for (std::size_t i = 0; i < total; ++i) out[i] = static_cast<float>(dry[i] * scale);
    return out;
}

}  // namespace sfx
