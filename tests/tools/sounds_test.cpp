// The built sound assets: each decodes, sits at a sane level, and measures like what it is meant to be.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/wav/wav.h"
#include "sound_measure.h"

namespace {

using namespace sound_measure;

struct SoundCase {
    const char* name;
    double min_seconds;
    double max_seconds;
    void (*character)(const platform::Sound&);
};

// Seconds at the loudest sample: the clicks have a quiet lead-in before the main hit.
double peak_time(const platform::Sound& s) {
    std::size_t best = 0;
    for (std::size_t i = 0; i < s.samples.size(); ++i)
        if (std::abs(s.samples[i]) > std::abs(s.samples[best])) best = i;
    return static_cast<double>(best) / s.sample_rate;
}

void gunshot(const platform::Sound& s) {
    // The report carries the energy, the range still answers at 300 ms.
    EXPECT_GT(rms_db(s, 0.0, 0.1) - rms_db(s, 0.3, 0.4), 15.0);
    EXPECT_GT(rms_db(s, 0.3, 0.4), -55.0);
    // The crack is far brighter than the thump and bark that follow it.
    EXPECT_GT(crossings_per_second(s, 0.0, 0.002), 3.0 * crossings_per_second(s, 0.02, 0.06));
    EXPECT_GT(audible_until(s, -60.0), 0.6);
}

void dry_click(const platform::Sound& s) {
    EXPECT_LT(audible_until(s, -60.0), 0.08);
    const double hit = peak_time(s);
    EXPECT_GT(crossings_per_second(s, hit, hit + 0.003), 5000.0);  // bright
}

void metal_slam(const platform::Sound& s) {
    // A ring holds a steady pitch in the kilohertz range after the hit, then dies well inside a quarter second.
    EXPECT_GT(rms_db(s, 0.04, 0.08), -45.0);
    const double ring_hz = crossings_per_second(s, 0.04, 0.08) / 2.0;
    EXPECT_GT(ring_hz, 800.0);
    EXPECT_LT(ring_hz, 2500.0);
    EXPECT_LT(audible_until(s, -60.0), 0.25);
}

void soft_click(const platform::Sound& s) { EXPECT_LT(audible_until(s, -60.0), 0.08); }

const SoundCase sounds[] = {
    {"gunshot", 0.6, 1.5, gunshot},
    {"dry_click", 0.01, 0.1, dry_click},
    {"metal_slam", 0.08, 0.4, metal_slam},
    {"soft_click", 0.01, 0.1, soft_click},
};

class BuiltSound : public testing::TestWithParam<SoundCase> {};

TEST_P(BuiltSound, DecodesAtASaneLevelAndSoundsRight) {
    const SoundCase& c = GetParam();
    const auto r = platform::load_wav_file(std::string(FIRELINE_ASSET_DIR) + "/sfx/" + c.name + ".wav");
    ASSERT_TRUE(r.sound) << r.error;
    const platform::Sound& s = *r.sound;
    EXPECT_EQ(s.sample_rate, 44100);
    EXPECT_EQ(s.channels, 1);
    EXPECT_GE(s.seconds(), c.min_seconds);
    EXPECT_LE(s.seconds(), c.max_seconds);

    const double peak_db = to_db(peak(s));
    EXPECT_GE(peak_db, -3.0);
    EXPECT_LE(peak_db, -0.1);
    EXPECT_LT(peak(s), 32767.0 / 32768.0) << "a sample sits at full scale";
    EXPECT_LT(std::abs(mean(s)), 0.002);
    c.character(s);
}

INSTANTIATE_TEST_SUITE_P(Sfx, BuiltSound, testing::ValuesIn(sounds),
                         [](const testing::TestParamInfo<SoundCase>& i) { return std::string(i.param.name); });

}  // namespace
