// The rotary gun's sounds: its report has the body and tail of the others, the
// switch's motor rises, the run-down falls, and one cluster step ends before
// the next restarts it.

#include <gtest/gtest.h>

#include <string>

#include "platform/wav/wav.h"
#include "sound_measure.h"

namespace {

using namespace sound_measure;

platform::Sound load(const std::string& name) {
    const std::string path = std::string(FIRELINE_ASSET_DIR) + "/weapons/rg7/" + name + ".wav";
    const auto r = platform::load_wav_file(path);
    EXPECT_TRUE(r.sound) << path << ": " << r.error;
    return r.sound.value_or(platform::Sound{});
}

void expect_clean(const platform::Sound& s, const std::string& name) {
    ASSERT_GT(s.samples.size(), 100u) << name;
    EXPECT_EQ(s.sample_rate, 44100) << name;
    EXPECT_EQ(s.channels, 1) << name;
    EXPECT_LT(peak(s), 32767.0 / 32768.0) << name << ": a sample sits at full scale";
    EXPECT_LT(std::abs(mean(s)), 0.002) << name;
}

TEST(RotarySounds, ReportIsLoudWithATail) {
    const platform::Sound s = load("shot");
    expect_clean(s, "shot");
    EXPECT_LE(to_db(peak(s)), -1.0 + 1e-3) << "its level is its loudness from the gun table";
    EXPECT_GT(rms_db(s, 0.0, 0.1) - rms_db(s, 0.3, 0.4), 10.0);
    EXPECT_GE(audible_until(s, -60.0), 0.5);
    EXPECT_LE(s.seconds(), 1.2 + 1e-3);
}

TEST(RotarySounds, SwitchMotorRisesAndRunDownFalls) {
    const platform::Sound up = load("switch");
    const platform::Sound down = load("run_down");
    expect_clean(up, "switch");
    expect_clean(down, "run_down");
    // After the contactor's clack the motor climbs ...
    EXPECT_GT(crossings_per_second(up, 0.2, 0.3), 1.3 * crossings_per_second(up, 0.04, 0.12));
    // ... and at the end of the run-down it has wound well down, and gone quiet.
    EXPECT_LT(crossings_per_second(down, 0.6, 0.8), 0.6 * crossings_per_second(down, 0.02, 0.2));
    EXPECT_LT(rms_db(down, 0.8, 0.9), rms_db(down, 0.0, 0.1) - 25);
    EXPECT_GE(audible_until(down, -60.0), 0.8);
}

TEST(RotarySounds, OneClusterStepEndsBeforeTheNextStarts) {
    const platform::Sound s = load("cluster_step");
    expect_clean(s, "cluster_step");
    // Spinning, a step comes every eight frames (0.133 s); restarting a sound
    // that still plays would click.
    EXPECT_LT(s.seconds(), 8.0 / 60);
    EXPECT_GE(audible_until(s, -40.0), 0.08);
}

TEST(RotarySounds, MechanicsAreCleanAndSized) {
    struct Case {
        const char* name;
        double min_seconds, max_seconds;
    };
    const Case cases[] = {
        {"box_in", 0.2, 0.5}, {"box_out", 0.2, 0.5}, {"shells_fall", 0.35, 0.7}, {"dry_click", 0.01, 0.25}};
    for (const Case& c : cases) {
        const platform::Sound s = load(c.name);
        expect_clean(s, c.name);
        EXPECT_GE(to_db(peak(s)), -3.5) << c.name;
        EXPECT_GE(audible_until(s, -60.0), c.min_seconds) << c.name;
        EXPECT_LE(s.seconds(), c.max_seconds) << c.name;
    }
}

}  // namespace
