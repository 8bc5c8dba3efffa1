#pragma once
// A sound recipe: layers of oscillators or noise, each shaped, filtered and placed in time,
// plus an optional echo tail. The JSON form is described in README.md beside this file.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace sfx {

constexpr int sample_rate = 44100;

// Raised for anything wrong in a recipe; the text names the field, e.g. "layers[2].env.decay: must be >= 0".
struct RecipeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

enum class Wave { sine, triangle, square, saw, white, pink, brown };
enum class FilterType { lowpass, highpass, bandpass };

bool is_noise(Wave w);

// Moves exponentially from start to end over time seconds, then stays at end.
struct Sweep {
    double start = 0.0;
    double end = 0.0;
    double time = 0.0;
    double at(double t) const;
};

struct Envelope {
    double attack = 0.001;  // linear rise to full level
    double hold = 0.0;      // stays at full level
    double decay = 0.1;     // falls to sustain
    double curve = 6.9;     // decay steepness: 0 is linear, 6.9 is about -60 dB per decay length
    double sustain = 0.0;   // level held after decay, 0..1
    double sustain_time = 0.0;
    double release = 0.0;  // falls from sustain to silence, same curve
    double length() const { return attack + hold + decay + sustain_time + release; }
    double at(double t) const;
};

struct Filter {
    FilterType type = FilterType::lowpass;
    Sweep cutoff;
    double q = 0.707;
};

// Plays one layer again and again, each copy nudged in time, level and pitch by the recipe's seed:
// rain drops, cricket chirps and far-off shots without a hand-written layer for each.
struct Repeat {
    int count = 1;
    double every = 0.0;           // seconds from one copy to the next
    double jitter = 0.0;          // each copy starts up to this much later, at random
    double gain_jitter_db = 0.0;  // each copy up to this much quieter, at random
    double pitch_jitter = 0.0;    // semitones up or down, at random; moves the pitch and every filter cutoff
};

// Amplitude wobble at a steady rate: the pulses inside an insect's chirp, a rattle.
struct Tremolo {
    double rate = 10.0;  // Hz
    double depth = 1.0;  // 0 leaves the level alone, 1 dips to silence once per cycle
};

struct Layer {
    std::string name;
    Wave wave = Wave::sine;
    Sweep freq;          // oscillators only
    double duty = 0.5;   // square only
    double delay = 0.0;  // start time in the sound, seconds
    double gain_db = 0.0;
    Envelope env;
    std::vector<Filter> filters;  // in series, before the envelope
    double drive = 0.0;           // tanh saturation after the envelope; 0 is clean
    double tail_send = 1.0;       // how much of this layer feeds the echo tail
    Repeat repeat;
    std::optional<Tremolo> tremolo;
    double end() const { return delay + (repeat.count - 1) * repeat.every + repeat.jitter + env.length(); }
};

struct TailTap {
    double delay = 0.1;  // seconds after the dry sound
    double gain_db = -6.0;
};

struct Tail {
    std::vector<TailTap> taps;
    double feedback = 0.0;    // each tap repeats at its own delay with this loop gain, 0..0.95
    double damp_hz = 6000.0;  // low-pass on every pass, so later echoes get duller
    double length = 0.0;      // seconds the tail adds after the layers; 0 works it out from the feedback
};

// A seamless loop: the sound renders crossfade seconds past its length and that overhang is faded onto the head,
// so the last sample flows straight into the first.
struct Loop {
    double crossfade = 0.5;
};

struct Recipe {
    std::uint64_t seed = 1;
    double peak_db = -1.0;  // final peak after normalisation, dBFS
    double dc_block_hz = 20.0;
    double length = 0.0;      // total seconds; 0 means layers plus tail
    double fade_out = 0.005;  // seconds of fade at the very end so a cut tail never clicks
    std::vector<Layer> layers;
    std::optional<Tail> tail;
    std::optional<Loop> loop;  // set: length is the loop's length and there is no end fade
};

// Parses and checks a recipe; throws RecipeError with the offending field named.
Recipe parse_recipe(std::string_view json_text);

}  // namespace sfx
