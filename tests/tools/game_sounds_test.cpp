// The game's built sounds: loops join cleanly at a quiet, steady level; reports
// and mechanics are clean and sized.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/wav/wav.h"
#include "sound_measure.h"

namespace {

using namespace sound_measure;

// A missing or broken file is reported as a failure, then an empty sound is returned so the caller
// can go on. ASSERT can't be used here because it returns without a value. Callers that index the
// samples must check for emptiness themselves.
platform::Sound load(const std::string& path) {
    const auto r = platform::load_wav_file(std::string(FIRELINE_ASSET_DIR) + "/" + path + ".wav");
    EXPECT_TRUE(r.sound) << path << ": " << r.error;
    return r.sound.value_or(platform::Sound{});
}

// Holds for every clip, loop or not: 44.1 kHz mono, no sample at full scale (32767 / 32768 is the
// top of 16 bits), and a mean close to zero, since an offset would make a click where playback
// starts and stops.
void expect_clean(const platform::Sound& s, const std::string& path) {
    EXPECT_EQ(s.sample_rate, 44100) << path;
    EXPECT_EQ(s.channels, 1) << path;
    EXPECT_LT(peak(s), 32767.0 / 32768.0) << path << ": a sample sits at full scale";
    EXPECT_LT(std::abs(mean(s)), 0.002) << path;
}

struct Loop {
    const char* path;
    double min_seconds, max_seconds;
    // The level the loudest sample should reach, met within half a decibel either way.
    double peak_db;
};

class SoundLoop : public testing::TestWithParam<Loop> {};

TEST_P(SoundLoop, SteadyAtItsLevelAndSeamless) {
    const Loop& l = GetParam();
    const platform::Sound s = load(l.path);
    // Stops on an empty or tiny clip: front() and back() below need samples to exist.
    ASSERT_GT(s.samples.size(), 1000u);
    expect_clean(s, l.path);
    EXPECT_GE(s.seconds(), l.min_seconds);
    EXPECT_LE(s.seconds(), l.max_seconds);
    EXPECT_NEAR(to_db(peak(s)), l.peak_db, 0.5);
    // Steady: no half second strays far from the whole loop's level, the join
    // included.
    const double level = rms_db(s, 0.0, s.seconds());
    // Steps through whole half seconds only, so a 10 s loop gives 20 windows. The 5 dB either way
    // leaves room for gusts and chirps but not for a fade at the ends.
    for (double t = 0.0; t + 0.5 <= s.seconds(); t += 0.5) EXPECT_NEAR(rms_db(s, t, t + 0.5), level, 5.0) << t;
    // The loop's own largest jump between neighbouring samples is the yardstick for the join, so a
    // noisy bed may have a rougher join than a smooth hum.
    double biggest_step = 0.0;
    for (std::size_t i = 1; i < s.samples.size(); ++i)
        biggest_step = std::max(biggest_step, static_cast<double>(std::abs(s.samples[i] - s.samples[i - 1])));
    // On repeat the last sample is followed by the first. If the largest step inside is 0.1, the
    // join must stay below 0.05. A clip of constant value fails, as 0 is not less than 0.
    EXPECT_LT(std::abs(s.samples.front() - s.samples.back()), 0.5 * biggest_step) << "the join clicks";
}

// Ambient beds sit quietly under the guns; the menu music a little louder,
// under the menu's clicks.
INSTANTIATE_TEST_SUITE_P(Sounds, SoundLoop,
                         testing::Values(Loop{"ambient/wind", 8, 12, -12}, Loop{"ambient/birds", 8, 12, -12},
                                         Loop{"ambient/crickets", 8, 12, -12}, Loop{"ambient/rain", 8, 12, -12},
                                         Loop{"ambient/range", 8, 12, -12}, Loop{"music/menu", 12, 20, -6},
                                         Loop{"weapons/rg7/hum", 1.9, 2.1, -3}),
                         [](const testing::TestParamInfo<Loop>& i) {
                             // Test names may hold only letters, digits and underscores, so
                             // "ambient/wind" becomes "ambient_wind".
                             std::string n = i.param.path;
                             std::replace(n.begin(), n.end(), '/', '_');
                             return n;
                         });

// The gun table, for each gun's report loudness and handling set.
const nlohmann::json& guns() {
    // Read and parsed on the first call and kept for the whole run, so the returned reference
    // stays valid. A file that can't be opened ends in a parse exception.
    static const nlohmann::json table = [] {
        std::ifstream in(std::string(FIRELINE_CONTENT_DIR) + "/guns.json");
        return nlohmann::json::parse(in)["guns"];
    }();
    return table;
}

// Every report lands at its gun's loudness (by calibre, from the table) without
// passing -1 dBFS, keeps a body after its crack instead of clicking off, and
// has a tail.
TEST(WeaponReports, EachLandsAtItsLoudnessWithABodyAndATail) {
    for (const auto& g : guns()) {
        const std::string path = "weapons/" + g["slug"].get<std::string>() + "/shot";
        // Adds the gun's path to each failure below, most of which print only numbers.
        SCOPED_TRACE(path);
        const platform::Sound s = load(path);
        expect_clean(s, path);
        EXPECT_NEAR(loudness_db(s), g["report_db"].get<double>(), 0.1);
        // -1 dBFS is a peak of about 0.891; the extra thousandth allows for rounding when the file
        // was written.
        EXPECT_LE(to_db(peak(s)), -1.0 + 1e-3);
        // The body is timed from where the sound sets in, so silence at the start of a file
        // doesn't shift the window.
        const double on = onset(s);
        // From 20 to 100 ms after the onset the level may lie at most 8 dB under the report's
        // loudness. A report at -14 dB must stay above -22 dB there.
        EXPECT_GT(rms_db(s, on + 0.02, on + 0.1), loudness_db(s) - 8) << "a body after the crack";
        EXPECT_GT(steepest_fall_ms(s, 20), 20) << "falls 20 dB within 20 ms: a click";
        // The other side of the body check: by 300 ms the sound must have dropped more than 10 dB
        // from its first 100 ms, so it dies away and doesn't drone on.
        EXPECT_GT(rms_db(s, 0.0, 0.1) - rms_db(s, 0.3, 0.4), 10.0);
        // The tail has to be heard for half a second, while the whole clip is held to 1.2 s.
        EXPECT_GE(audible_until(s, -60.0), 0.5);
        EXPECT_LE(s.seconds(), 1.2 + 1e-3);
    }
}

// The two heavy guns are the loudest reports of all, over their first 100 ms
// and over the whole clip.
TEST(WeaponReports, HeavyCalibresAreTheLoudest) {
    // Written out by hand and not taken from the gun table, so a new gun is compared only once its
    // name is added here. The two heavy guns are not measured against each other.
    const char* others[] = {"colt1895", "mg6",      "mg8", "mg10", "type99", "mg7", "mg4",
                            "pkm",      "chauchat", "mg3", "huot", "r30",    "m60", "rg7"};
    for (const char* heavy : {"mg1", "mg2"}) {
        const platform::Sound h = load(std::string("weapons/") + heavy + "/shot");
        for (const char* o : others) {
            const platform::Sound s = load(std::string("weapons/") + o + "/shot");
            // Both measures must agree. Loudness alone could be won by a short, hard crack, and
            // the average over the clip alone by a long tail.
            EXPECT_GT(loudness_db(h), loudness_db(s)) << heavy << " against " << o;
            EXPECT_GT(rms_db(h, 0, h.seconds()), rms_db(s, 0, s.seconds())) << heavy << " against " << o;
        }
    }
}

// Guns that once sounded nearly alike each have their own body and tail now,
// and no report is thin.
TEST(WeaponReports, NearNeighboursSoundApartAndNoneIsThin) {
    // Pairs that must differ by more than 4 dB between their envelopes. The gun mg4 stands in two
    // of them, so changing its report can break either.
    const std::pair<const char*, const char*> pairs[] = {{"mg1", "mg2"}, {"mg10", "mg4"}, {"mg4", "mg8"}};
    for (const auto& [a, b] : pairs)
        EXPECT_GT(
            envelope_gap_db(load(std::string("weapons/") + a + "/shot"), load(std::string("weapons/") + b + "/shot")),
            4.0)
            << a << " against " << b;
    const platform::Sound mg4 = load("weapons/mg4/shot");
    // The stretch from 30 to 60 ms may be at most 20 dB under the first 10 ms: with a crack at -10
    // dB it must stay above -30 dB.
    EXPECT_GT(rms_db(mg4, 0.03, 0.06), rms_db(mg4, 0.0, 0.01) - 20) << "still there 30 ms after the crack";
}

// The two limits measure different things. The least is how long the sound stays audible, the most
// is the length of the clip, so padding a short click with silence can't satisfy the least.
struct Mechanic {
    const char* name;
    double min_seconds, max_seconds;
};

class WeaponMechanic : public testing::TestWithParam<Mechanic> {};

TEST_P(WeaponMechanic, CleanAndSized) {
    const Mechanic& m = GetParam();
    const std::string path = std::string("weapons/") + m.name;
    const platform::Sound s = load(path);
    expect_clean(s, path);
    // Together with the full scale limit this puts the peak between about 0.67 and 1, so no
    // handling sound is lost beside the others.
    EXPECT_GE(to_db(peak(s)), -3.5);
    EXPECT_GE(audible_until(s, -60.0), m.min_seconds) << path;
    EXPECT_LE(s.seconds(), m.max_seconds) << path;
}

// The handling sets of the catalogue guns: belt-fed with a cover, box magazine,
// pan or drum.
const Mechanic mechanics[] = {
    {"belt/dry_click", 0.005, 0.1},    {"belt/handle_back", 0.15, 0.5}, {"belt/handle_forward", 0.1, 0.5},
    {"belt/mag_out", 0.1, 0.5},        {"belt/cover_open", 0.1, 0.6},   {"belt/cover_close", 0.05, 0.4},
    {"belt/selector", 0.005, 0.1},     {"belt/shell_drop1", 0.3, 0.6},  {"belt/shell_drop2", 0.3, 0.6},
    {"belt/shell_drop3", 0.3, 0.6},    {"belt/round_drop", 0.1, 0.4},   {"belt/belt_rattle", 0.3, 1.0},
    {"belt/hot_barrel", 1.9, 2.1},     {"box/dry_click", 0.004, 0.1},   {"box/handle_back", 0.1, 0.4},
    {"box/handle_forward", 0.07, 0.4}, {"box/mag_out", 0.07, 0.4},      {"box/mag_in", 0.05, 0.4},
    {"box/selector", 0.004, 0.1},      {"box/shell_drop1", 0.2, 0.5},   {"box/shell_drop2", 0.2, 0.5},
    {"box/shell_drop3", 0.2, 0.5},     {"box/round_drop", 0.07, 0.3},   {"box/stock_swing", 0.15, 0.5},
    {"drum/dry_click", 0.007, 0.15},   {"drum/handle_back", 0.2, 0.7},  {"drum/handle_forward", 0.13, 0.7},
    {"drum/mag_out", 0.13, 0.7},       {"drum/mag_in", 0.07, 0.6},      {"drum/selector", 0.007, 0.15},
    {"drum/shell_drop1", 0.4, 0.85},   {"drum/shell_drop2", 0.4, 0.85}, {"drum/shell_drop3", 0.4, 0.85},
    {"drum/round_drop", 0.13, 0.55},
};

// Each row becomes a test of its own, so one bad clip doesn't hide the rest.
INSTANTIATE_TEST_SUITE_P(Sounds, WeaponMechanic, testing::ValuesIn(mechanics),
                         [](const testing::TestParamInfo<Mechanic>& i) {
                             std::string n = i.param.name;
                             std::replace(n.begin(), n.end(), '/', '_');
                             return n;
                         });

// These clips have their own folder and pieces, such as a box going in and out, with limits set
// apart from the shared sets above.
const Mechanic m60_mechanics[] = {
    {"m60/handle_back", 0.15, 0.5}, {"m60/handle_forward", 0.1, 0.5}, {"m60/box_in", 0.2, 0.5},
    {"m60/box_out", 0.2, 0.5},      {"m60/round_drop", 0.1, 0.4},     {"m60/shells", 0.3, 0.7},
    {"m60/dry_click", 0.008, 0.2},
};

// A second instantiation of the same suite needs a prefix of its own; "M60" keeps these tests
// apart from the "Sounds" ones and lets them be filtered by it.
INSTANTIATE_TEST_SUITE_P(M60, WeaponMechanic, testing::ValuesIn(m60_mechanics),
                         [](const testing::TestParamInfo<Mechanic>& i) {
                             std::string n = i.param.name;
                             std::replace(n.begin(), n.end(), '/', '_');
                             return n;
                         });

}  // namespace
