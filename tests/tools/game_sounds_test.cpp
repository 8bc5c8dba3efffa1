// The game's built sounds: loops join cleanly at a quiet, steady level; reports and mechanics are clean and sized.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/wav/wav.h"
#include "sound_measure.h"

namespace {

using namespace sound_measure;

// Takes a path below the asset folder, without extension. A failed load is recorded and an empty
// Sound returned, so the caller carries on and must itself guard any access to the samples.
platform::Sound load(const std::string& path) {
    const auto r = platform::load_wav_file(std::string(FIRELINE_ASSET_DIR) + "/" + path + ".wav");
    EXPECT_TRUE(r.sound) << path << ": " << r.error;
    return r.sound.value_or(platform::Sound{});
}

// 32767/32768 is the highest positive 16-bit sample as a fraction of full scale, so the strict
// comparison refuses a sound that touches it. The limit on the mean catches a waveform that sits
// off the zero line.
void expect_clean(const platform::Sound& s, const std::string& path) {
    EXPECT_EQ(s.sample_rate, 44100) << path;
    EXPECT_EQ(s.channels, 1) << path;
    EXPECT_LT(peak(s), 32767.0 / 32768.0) << path << ": a sample sits at full scale";
    EXPECT_LT(std::abs(mean(s)), 0.002) << path;
}

// Both length bounds are inclusive. peak_db is relative to full scale: -12 is about a quarter of
// it.
struct Loop {
    const char* path;
    double min_seconds, max_seconds;
    double peak_db;
};

class SoundLoop : public testing::TestWithParam<Loop> {};

TEST_P(SoundLoop, SteadyAtItsLevelAndSeamless) {
    const Loop& l = GetParam();
    const platform::Sound s = load(l.path);
    // Must be an ASSERT: front() and back() below are undefined on the empty sound that load
    // returns for a missing file.
    ASSERT_GT(s.samples.size(), 1000u);
    expect_clean(s, l.path);
    EXPECT_GE(s.seconds(), l.min_seconds);
    EXPECT_LE(s.seconds(), l.max_seconds);
    EXPECT_NEAR(to_db(peak(s)), l.peak_db, 0.5);
    // Steady: no half second strays far from the whole loop's level, the join included.
    const double level = rms_db(s, 0.0, s.seconds());
    // Windows do not overlap, and a rest shorter than half a second gets none: 8.3 s gives 16
    // windows, the last ending at 8.0.
    for (double t = 0.0; t + 0.5 <= s.seconds(); t += 0.5) EXPECT_NEAR(rms_db(s, t, t + 0.5), level, 5.0) << t;
    double biggest_step = 0.0;
    for (std::size_t i = 1; i < s.samples.size(); ++i)
        biggest_step = std::max(biggest_step, static_cast<double>(std::abs(s.samples[i] - s.samples[i - 1])));
    // When the loop repeats, the last sample is followed by the first. That step is judged against
    // the sound's own steepest one, so the test suits dull and bright sounds alike.
    EXPECT_LT(std::abs(s.samples.front() - s.samples.back()), 0.5 * biggest_step) << "the join clicks";
}

// Ambient beds sit quietly under the guns; the menu music a little louder, under the menu's clicks.
INSTANTIATE_TEST_SUITE_P(Sounds, SoundLoop,
                         testing::Values(Loop{"ambient/wind", 8, 12, -12}, Loop{"ambient/birds", 8, 12, -12},
                                         Loop{"ambient/crickets", 8, 12, -12}, Loop{"ambient/rain", 8, 12, -12},
                                         Loop{"ambient/range", 8, 12, -12}, Loop{"music/menu", 12, 20, -6}),
                         [](const testing::TestParamInfo<Loop>& i) {
                             // GoogleTest takes only letters, digits and underscores in a
                             // parameter's name, so ambient/wind becomes ambient_wind.
                             std::string n = i.param.path;
                             std::replace(n.begin(), n.end(), '/', '_');
                             return n;
                         });

// Each report peaks by its calibre: the heavy machine guns hardest, intermediate cartridges least.
struct Report {
    // Serves as the folder below weapons and, unchanged, as the test's name, so it may hold only
    // letters, digits and underscores.
    const char* gun;
    double peak_db;
};

class WeaponReport : public testing::TestWithParam<Report> {};

TEST_P(WeaponReport, LoudCleanWithATail) {
    const std::string path = std::string("weapons/") + GetParam().gun + "/shot";
    const platform::Sound s = load(path);
    expect_clean(s, path);
    EXPECT_NEAR(to_db(peak(s)), GetParam().peak_db, 0.1);
    // The shot has to fall by more than 10 dB between its first 100 ms and the stretch from 300 to
    // 400 ms, yet the next check wants it above -60 dB for at least half a second.
    EXPECT_GT(rms_db(s, 0.0, 0.1) - rms_db(s, 0.3, 0.4), 10.0);
    EXPECT_GE(audible_until(s, -60.0), 0.5);
    // The extra millisecond, 44 samples at 44.1 kHz, allows for a length that is not exactly 1.2
    // s.
    EXPECT_LE(s.seconds(), 1.2 + 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Sounds, WeaponReport,
                         testing::Values(Report{"colt1895", -2}, Report{"mg6", -2}, Report{"mg8", -3}, Report{"mg10", -3},
                                         Report{"type99", -2}, Report{"mg1", -1}, Report{"mg7", -3}, Report{"mg4", -3},
                                         Report{"pkm", -2}, Report{"mg2", -0.5}, Report{"chauchat", -2},
                                         Report{"mg3", -4}, Report{"huot", -2}, Report{"m60", -2}),
                         [](const testing::TestParamInfo<Report>& i) { return std::string(i.param.gun); });

// The two heavy guns are the loudest reports of all.
TEST(WeaponReports, HeavyCalibresAreTheLoudest) {
    const char* others[] = {"colt1895", "mg6", "mg8", "mg10", "type99", "mg7", "mg4", "pkm", "chauchat", "mg3", "huot"};
    for (const char* heavy : {"mg1", "mg2"}) {
        const platform::Sound h = load(std::string("weapons/") + heavy + "/shot");
        for (const char* o : others) {
            const platform::Sound s = load(std::string("weapons/") + o + "/shot");
            // Compares the level over the whole file and not the peak, so a long quiet tail lowers
            // a gun's figure even when its crack is hard.
            EXPECT_GT(rms_db(h, 0, h.seconds()), rms_db(s, 0, s.seconds())) << heavy << " against " << o;
        }
    }
}

// Guns that once sounded nearly alike each have their own body and tail now, and no report is thin.
TEST(WeaponReports, NearNeighboursSoundApartAndNoneIsThin) {
    // mg4 stands in two pairs and so has to differ from both mg10 and mg8; nothing is asked of
    // mg10 against mg8.
    const std::pair<const char*, const char*> pairs[] = {{"mg1", "mg2"}, {"mg10", "mg4"}, {"mg4", "mg8"}};
    for (const auto& [a, b] : pairs)
        EXPECT_GT(envelope_gap_db(load(std::string("weapons/") + a + "/shot"), load(std::string("weapons/") + b + "/shot")),
                  4.0)
            << a << " against " << b;
    const platform::Sound mg4 = load("weapons/mg4/shot");
    // Relative to the crack: if the first 10 ms measure -12 dB, the stretch from 30 to 60 ms must
    // lie above -32 dB.
    EXPECT_GT(rms_db(mg4, 0.03, 0.06), rms_db(mg4, 0.0, 0.01) - 20) << "still there 30 ms after the crack";
}

// The two bounds measure different things: min_seconds how long the sound stays audible,
// max_seconds the length of the file. Silence at the end therefore cannot help to reach the
// minimum but does count towards the maximum.
struct Mechanic {
    const char* name;
    double min_seconds, max_seconds;
};

class WeaponMechanic : public testing::TestWithParam<Mechanic> {};

TEST_P(WeaponMechanic, CleanAndSized) {
    const Mechanic& m = GetParam();
    // A bare name is one of the shared mechanics; "gun/name" is a gun's own.
    const std::string name = m.name;
    // dry_click gives weapons/common/dry_click, while m60/box_in gives weapons/m60/box_in.
    const std::string path = "weapons/" + (name.find('/') == std::string::npos ? "common/" + name : name);
    const platform::Sound s = load(path);
    expect_clean(s, path);
    // Only a lower bound, since expect_clean has already set the upper one just below full scale.
    EXPECT_GE(to_db(peak(s)), -3.5);
    EXPECT_GE(audible_until(s, -60.0), m.min_seconds) << path;
    EXPECT_LE(s.seconds(), m.max_seconds) << path;
}

// These names become test names as they stand, so an entry with a slash belongs in a list whose
// name generator replaces it, as the one for m60_mechanics does.
const Mechanic mechanics[] = {
    {"dry_click", 0.005, 0.1},    {"handle_back", 0.15, 0.5}, {"handle_forward", 0.1, 0.5}, {"mag_out", 0.1, 0.5},
    {"mag_in", 0.05, 0.4},        {"cover_open", 0.1, 0.6},   {"cover_close", 0.05, 0.4},   {"selector", 0.005, 0.1},
    {"shell_drop1", 0.3, 0.6},    {"shell_drop2", 0.3, 0.6},  {"shell_drop3", 0.3, 0.6},    {"round_drop", 0.1, 0.4},
    {"belt_rattle", 0.3, 1.0},    {"hot_barrel", 1.9, 2.1},   {"stock_swing", 0.15, 0.5},
};

INSTANTIATE_TEST_SUITE_P(Sounds, WeaponMechanic, testing::ValuesIn(mechanics),
                         [](const testing::TestParamInfo<Mechanic>& i) { return std::string(i.param.name); });

const Mechanic m60_mechanics[] = {
    {"m60/handle_back", 0.15, 0.5}, {"m60/handle_forward", 0.1, 0.5}, {"m60/box_in", 0.2, 0.5},
    {"m60/box_out", 0.2, 0.5},      {"m60/round_drop", 0.1, 0.4},     {"m60/shells", 0.3, 0.7},
};

INSTANTIATE_TEST_SUITE_P(M60, WeaponMechanic, testing::ValuesIn(m60_mechanics),
                         [](const testing::TestParamInfo<Mechanic>& i) {
                             // m60/handle_back becomes m60_handle_back; the M60 prefix keeps this
                             // set apart from the shared one, which runs the same test body.
                             std::string n = i.param.name;
                             std::replace(n.begin(), n.end(), '/', '_');
                             return n;
                         });

}  // namespace
