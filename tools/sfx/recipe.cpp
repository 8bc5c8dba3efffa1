/*
 * Turns recipe text into a checked Recipe and evaluates the time curves in it. parse_recipe reads
 * the JSON and passes each nested object, together with its path, to a parse function that wraps
 * it in Fields, where unknown keys, wrong types and values out of range are refused. Optional keys
 * that are absent keep the default already in the struct. The first problem throws a RecipeError,
 * so a half-checked Recipe is never returned. A layer's envelope has to be parsed before its pitch
 * and filters, because their sweeps run over its length by default.
 */
#include "recipe.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>

#include <nlohmann/json.hpp>

namespace sfx {

using nlohmann::json;

bool is_noise(Wave w) { return w == Wave::white || w == Wave::pink || w == Wave::brown; }

// Moves by equal ratios in equal times, so a pitch sweep sounds even: 200 to 2000 over 0.2 s is at
// about 632 halfway, not 1100. Both ends must be above zero, which the limits given to parse_sweep
// ensure for recipes.
double Sweep::at(double t) const {
    // A sweep with no time stays at start and never gets to end; this also keeps the division
    // below away from zero.
    if (time <= 0.0 || t >= time) return time <= 0.0 ? start : end;
    if (t <= 0.0) return start;
    return start * std::pow(end / start, t / time);
}

namespace {

// 1 at u = 0 down to 0 at u = 1, exponential with steepness k, normalised so it really reaches 0.
double falling(double u, double k) {
    // For k near 0 the formula turns into 0 / 0, and its limit is this straight line.
    if (k < 1e-6) return 1.0 - u;
    return (std::exp(-k * u) - std::exp(-k)) / (1.0 - std::exp(-k));
}

}  // namespace

// Walks through the stages, taking each one's duration off t so that t counts from the start of
// the next. With attack 0, hold 0.2 and decay 0.01, t = 0.205 skips the attack, passes the hold
// and lands halfway through the decay. The strict comparisons skip a stage of zero length before
// anything is divided by it.
double Envelope::at(double t) const {
    if (t < 0.0) return 0.0;
    if (t < attack) return t / attack;
    t -= attack;
    if (t < hold) return 1.0;
    t -= hold;
    if (t < decay) return sustain + (1.0 - sustain) * falling(t / decay, curve);
    t -= decay;
    if (t < sustain_time) return sustain;
    t -= sustain_time;
    if (t < release) return sustain * falling(t / release, curve);
    return 0.0;
}

namespace {

// Limits single times as well as combined lengths, so a mistyped number cannot ask for a huge
// render.
constexpr double max_seconds = 30.0;
// Keeps frequencies a little below half the sample rate; at 44100 Hz the limit is 21609 Hz.
constexpr double nyquist_guard = 0.49 * sample_rate;

// The path is empty for the recipe's root, and the message then stands without a prefix. Being
// noreturn, it lets the parse functions below end in a call to it without a return value.
[[noreturn]] void fail(const std::string& path, const std::string& what) {
    throw RecipeError(path.empty() ? what : path + ": " + what);
}

// Shortens the six decimals of to_string for messages: 30.000000 becomes 30 and 0.010000 becomes
// 0.01.
std::string fmt(double v) {
    std::string s = std::to_string(v);
    while (s.size() > 1 && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

// One JSON object of the recipe: rejects keys it does not know, so a typo is an error instead of a silent default.
class Fields {
public:
    Fields(const json& j, std::string path, std::initializer_list<const char*> known) : j_(j), path_(std::move(path)) {
        // This test must come before the loop over the keys, since an array or a plain value has
        // no named keys to check.
        if (!j.is_object()) fail(path_, "must be an object");
        for (const auto& [key, value] : j.items()) {
            (void)value;
            if (std::none_of(known.begin(), known.end(), [&name = key](const char* k) { return name == k; }))
                fail(path_, "unknown key '" + key + "'");
        }
    }

    bool has(const char* key) const { return j_.contains(key); }
    // Builds the path shown in messages: "env" under "layers[0]" gives "layers[0].env", and under
    // the root just "env".
    std::string at(const char* key) const { return path_.empty() ? key : path_ + "." + key; }

    // The fallback is returned without a range check, so a default in a struct has to be valid by
    // itself.
    double number(const char* key, double fallback, double lo, double hi) const {
        if (!has(key)) return fallback;
        return number(key, lo, hi);
    }

    double number(const char* key, double lo, double hi) const {
        if (!has(key)) fail(at(key), "is required");
        const json& v = j_.at(key);
        if (!v.is_number()) fail(at(key), "must be a number");
        const double d = v.get<double>();
        // Both limits are allowed values. The isfinite test is needed because NaN would pass the
        // two comparisons.
        if (!std::isfinite(d) || d < lo || d > hi) fail(at(key), "must be between " + fmt(lo) + " and " + fmt(hi));
        return d;
    }

    std::string text(const char* key, const std::string& fallback) const {
        if (!has(key)) return fallback;
        const json& v = j_.at(key);
        if (!v.is_string()) fail(at(key), "must be a string");
        return v.get<std::string>();
    }

    const json& array(const char* key) const {
        if (!has(key)) fail(at(key), "is required");
        const json& v = j_.at(key);
        if (!v.is_array()) fail(at(key), "must be an array");
        return v;
    }

    // Checks neither presence nor type, so callers ask has first and test the value themselves.
    const json& get(const char* key) const { return j_.at(key); }

private:
    // A reference and not a copy: the JSON tree must outlive this object, as root in parse_recipe
    // does.
    const json& j_;
    std::string path_;
};

Wave parse_wave(const std::string& s, const std::string& path) {
    // A new wave needs an entry here and its name in the message below, which lists the choices by
    // hand.
    static const std::pair<const char*, Wave> names[] = {
        {"sine", Wave::sine},   {"triangle", Wave::triangle}, {"square", Wave::square}, {"saw", Wave::saw},
        {"white", Wave::white}, {"pink", Wave::pink},         {"brown", Wave::brown}};
    for (const auto& [n, w] : names)
        if (s == n) return w;
    fail(path, "unknown wave '" + s + "' (sine, triangle, square, saw, white, pink, brown)");
}

FilterType parse_filter_type(const std::string& s, const std::string& path) {
    if (s == "lowpass") return FilterType::lowpass;
    if (s == "highpass") return FilterType::highpass;
    if (s == "bandpass") return FilterType::bandpass;
    fail(path, "unknown filter type '" + s + "' (lowpass, highpass, bandpass)");
}

// "<key>", "<key>_end" and "sweep" together make a sweep; without sweep time it runs over default_time.
Sweep parse_sweep(const Fields& f, const char* key, const char* end_key, double lo, double hi, double default_time) {
    Sweep s;
    s.start = f.number(key, lo, hi);
    // Falls back to start, so a recipe with just "freq": 100 gets a sweep from 100 to 100, which
    // is a constant.
    s.end = f.number(end_key, s.start, lo, hi);
    s.time = f.number("sweep", default_time, 0.0, max_seconds);
    return s;
}

Envelope parse_envelope(const json& j, const std::string& path) {
    const Fields f(j, path, {"attack", "hold", "decay", "curve", "sustain", "sustain_time", "release"});
    Envelope e;
    // Each field passes its own current value as the fallback, so an absent key leaves the
    // struct's default in place.
    e.attack = f.number("attack", e.attack, 0.0, max_seconds);
    e.hold = f.number("hold", e.hold, 0.0, max_seconds);
    e.decay = f.number("decay", e.decay, 0.0, max_seconds);
    e.curve = f.number("curve", e.curve, 0.0, 30.0);
    e.sustain = f.number("sustain", e.sustain, 0.0, 1.0);
    e.sustain_time = f.number("sustain_time", e.sustain_time, 0.0, max_seconds);
    e.release = f.number("release", e.release, 0.0, max_seconds);
    // With a sustain level of 0 both stages would be silent, so setting their times is treated as
    // a mistake.
    if ((e.sustain_time > 0.0 || e.release > 0.0) && e.sustain <= 0.0)
        fail(path, "sustain_time and release need a sustain level above 0");
    if (e.length() <= 0.0) fail(path, "has zero length");
    // Each stage has passed the 30 s limit alone, but a 20 s hold and a 20 s decay together have
    // not.
    if (e.length() > max_seconds) fail(path, "is longer than " + fmt(max_seconds) + " s");
    return e;
}

// layer_length is the length of the layer's envelope; a cutoff sweep without its own time is
// spread over it.
Filter parse_filter(const json& j, const std::string& path, double layer_length) {
    const Fields f(j, path, {"type", "cutoff", "cutoff_end", "sweep", "q"});
    Filter flt;
    // Asked separately because text returns its fallback for an absent key, and an empty type
    // would be reported as unknown instead of required.
    if (!f.has("type")) fail(f.at("type"), "is required");
    flt.type = parse_filter_type(f.text("type", ""), f.at("type"));
    flt.cutoff = parse_sweep(f, "cutoff", "cutoff_end", 10.0, nyquist_guard, layer_length);
    flt.q = f.number("q", flt.q, 0.1, 30.0);
    return flt;
}

Repeat parse_repeat(const json& j, const std::string& path) {
    const Fields f(j, path, {"count", "every", "jitter", "gain_jitter_db", "pitch_jitter"});
    Repeat r;
    if (!f.has("count")) fail(f.at("count"), "is required");
    const json& c = f.get("count");
    // number would let 2.5 through, so the raw value is tested. The range is checked as a 64-bit
    // integer before the narrowing to int, where a huge count could turn into a small one.
    if (!c.is_number_integer() || c.get<std::int64_t>() < 1 || c.get<std::int64_t>() > 10000)
        fail(f.at("count"), "must be a whole number between 1 and 10000");
    r.count = c.get<int>();
    r.every = f.number("every", r.every, 0.0, max_seconds);
    r.jitter = f.number("jitter", r.jitter, 0.0, max_seconds);
    r.gain_jitter_db = f.number("gain_jitter_db", r.gain_jitter_db, 0.0, 60.0);
    r.pitch_jitter = f.number("pitch_jitter", r.pitch_jitter, 0.0, 24.0);
    // Copies without any spacing would all start at the same moment. A single copy needs none.
    if (r.count > 1 && r.every <= 0.0 && r.jitter <= 0.0)
        fail(path, "needs every or jitter above 0 to spread the copies");
    return r;
}

Layer parse_layer(const json& j, const std::string& path) {
    const Fields f(j, path,
                   {"name", "wave", "freq", "freq_end", "sweep", "duty", "delay", "gain_db", "env", "filters", "drive",
                    "tail_send", "repeat", "tremolo"});
    Layer l;
    l.name = f.text("name", "");
    if (!f.has("wave")) fail(f.at("wave"), "is required");
    l.wave = parse_wave(f.text("wave", ""), f.at("wave"));
    // Has to stay ahead of the pitch and the filters, which take their default sweep time from
    // l.env.length().
    if (f.has("env")) l.env = parse_envelope(f.get("env"), f.at("env"));
    // Noise has no pitch, so the pitch keys are errors there instead of being ignored; for the
    // other waves freq is required.
    if (is_noise(l.wave)) {
        for (const char* k : {"freq", "freq_end", "sweep", "duty"})
            if (f.has(k)) fail(f.at(k), "has no meaning for noise");
    } else {
        l.freq = parse_sweep(f, "freq", "freq_end", 1.0, nyquist_guard, l.env.length());
        if (f.has("duty") && l.wave != Wave::square) fail(f.at("duty"), "only applies to square waves");
        l.duty = f.number("duty", l.duty, 0.01, 0.99);
    }
    l.delay = f.number("delay", l.delay, 0.0, max_seconds);
    l.gain_db = f.number("gain_db", l.gain_db, -120.0, 24.0);
    l.drive = f.number("drive", l.drive, 0.0, 50.0);
    l.tail_send = f.number("tail_send", l.tail_send, 0.0, 4.0);
    if (f.has("filters")) {
        const json& arr = f.array("filters");
        for (std::size_t i = 0; i < arr.size(); ++i)
            l.filters.push_back(parse_filter(arr[i], f.at("filters") + "[" + std::to_string(i) + "]", l.env.length()));
    }
    if (f.has("repeat")) l.repeat = parse_repeat(f.get("repeat"), f.at("repeat"));
    if (f.has("tremolo")) {
        const Fields tf(f.get("tremolo"), f.at("tremolo"), {"rate", "depth"});
        Tremolo tr;
        // A tremolo must state its rate, while depth may be left out. A layer without the key
        // keeps its tremolo member untouched.
        tr.rate = tf.number("rate", 0.01, 2000.0);
        tr.depth = tf.number("depth", tr.depth, 0.0, 1.0);
        l.tremolo = tr;
    }
    // The count and the spacing can each be in range and still run too long together: 100 copies
    // at 1 s apart are far beyond 30 s.
    if (f.has("repeat") && l.end() > max_seconds)
        fail(f.at("repeat"), "its last copy ends after " + fmt(max_seconds) + " s");
    return l;
}

Tail parse_tail(const json& j, const std::string& path) {
    const Fields f(j, path, {"taps", "feedback", "damp_hz", "length"});
    Tail t;
    const json& arr = f.array("taps");
    if (arr.empty()) fail(f.at("taps"), "needs at least one tap");
    for (std::size_t i = 0; i < arr.size(); ++i) {
        const Fields tf(arr[i], f.at("taps") + "[" + std::to_string(i) + "]", {"delay", "gain_db"});
        TailTap tap;
        tap.delay = tf.number("delay", 0.001, 5.0);
        tap.gain_db = tf.number("gain_db", tap.gain_db, -120.0, 12.0);
        t.taps.push_back(tap);
    }
    // The limit stays below 1, since a feedback loop with a gain of 1 or more would not die away.
    t.feedback = f.number("feedback", t.feedback, 0.0, 0.95);
    t.damp_hz = f.number("damp_hz", t.damp_hz, 20.0, nyquist_guard);
    t.length = f.number("length", t.length, 0.0, max_seconds);
    return t;
}

}  // namespace

Recipe parse_recipe(std::string_view json_text) {
    json root;
    try {
        // The two arguments before the comment flag mean no callback and errors thrown as
        // exceptions; the flag lets recipes carry comments.
        root = json::parse(json_text.begin(), json_text.end(), nullptr, true, /*ignore_comments=*/true);
    } catch (const json::parse_error& e) {
        // Rethrown as RecipeError so that a caller handles syntax errors and bad fields in the
        // same way.
        throw RecipeError(std::string("not valid JSON: ") + e.what());
    }
    const Fields f(root, "", {"seed", "peak_db", "dc_block_hz", "length", "fade_out", "layers", "tail", "loop"});
    Recipe r;
    if (f.has("seed")) {
        const json& s = f.get("seed");
        // Non-negative numbers are stored as unsigned and skip the signed read, because a seed
        // above the int64_t range would look negative there. A value such as -4 is stored as
        // signed and is refused.
        if (!s.is_number_integer() || (!s.is_number_unsigned() && s.get<std::int64_t>() < 0))
            fail("seed", "must be a whole number >= 0");
        r.seed = s.get<std::uint64_t>();
    }
    r.peak_db = f.number("peak_db", r.peak_db, -60.0, 0.0);
    r.dc_block_hz = f.number("dc_block_hz", r.dc_block_hz, 0.0, 500.0);
    r.length = f.number("length", r.length, 0.0, max_seconds);
    r.fade_out = f.number("fade_out", r.fade_out, 0.0, 1.0);
    const json& layers = f.array("layers");
    if (layers.empty()) fail("layers", "needs at least one layer");
    for (std::size_t i = 0; i < layers.size(); ++i)
        r.layers.push_back(parse_layer(layers[i], "layers[" + std::to_string(i) + "]"));
    if (f.has("tail")) r.tail = parse_tail(f.get("tail"), "tail");
    if (f.has("loop")) {
        const Fields lf(f.get("loop"), "loop", {"crossfade"});
        Loop loop;
        loop.crossfade = lf.number("crossfade", loop.crossfade, 0.001, 10.0);
        // Comes before the crossfade check, or a loop without a length would be told that its
        // crossfade is too long.
        if (r.length <= 0.0) fail("loop", "needs a length above 0: the loop's length");
        if (loop.crossfade > r.length) fail("loop.crossfade", "must not be longer than the length");
        // Both count towards the limit: a length of 25 s with a 10 s crossfade makes 35 s and is
        // refused, though each is allowed alone.
        if (r.length + loop.crossfade > max_seconds)
            fail("loop", "length plus crossfade is over " + fmt(max_seconds) + " s");
        // Looks for the key and not the value, so a default fade_out does not trigger the error,
        // while an explicit 0 does.
        if (f.has("fade_out")) fail("fade_out", "has no meaning for a loop: its end flows into its start");
        r.loop = loop;
    }
    return r;
}

}  // namespace sfx
