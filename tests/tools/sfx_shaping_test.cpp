// The sfx features the ambient loops and the rattles lean on: repeat, tremolo and the seamless loop.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/wav/wav.h"
#include "sfx_fixture.h"
#include "sound_measure.h"

namespace fs = std::filesystem;
using namespace sound_measure;

namespace {

// Measures what the sfx tool renders instead of comparing it with stored audio. A test joins one
// of the two layer fragments below with the field under test. The fixture writes that recipe into
// the test's own folder, runs the tool on it and loads the WAV. Levels and zero crossings are then
// read in time windows worked out from the recipe's own numbers, so changing a length, hold or
// jitter means moving the windows with it.
class SfxShaping : public SfxRunner {
protected:
    SfxShaping() : SfxRunner("sfx_shaping") {}
};

// A layer's members without the enclosing braces, so that a test can append ", key: value" before
// closing it. Hold plus decay makes each beep 21 ms long.
const std::string beep = R"("wave": "sine", "freq": 1000, "env": {"attack": 0, "hold": 0.02, "decay": 0.001})";
// The hold outlasts the 1.25 s that the loop test renders, so the envelope never ends inside a
// loop.
const std::string bed = R"("wave": "pink", "env": {"attack": 0, "hold": 1.5, "decay": 0.01})";

TEST_F(SfxShaping, BadShapingFailsWithOneLineNamingTheField) {
    struct Case {
        std::string recipe;
        const char* error;
    };
    // The time limits apply to sums, not to single fields: 100 copies 1 s apart start their last
    // at 99 s, and a length of 29 with a crossfade of 2 asks for 31 s.
    const Case cases[] = {
        {"{\"layers\": [{" + beep + R"(, "repeat": {"count": 0}}]})", "layers[0].repeat.count: must be a whole number"},
        {"{\"layers\": [{" + beep + R"(, "repeat": {"count": 2.5, "every": 1}}]})",
         "layers[0].repeat.count: must be a whole"},
        {"{\"layers\": [{" + beep + R"(, "repeat": {"count": 3}}]})", "layers[0].repeat: needs every or jitter"},
        {"{\"layers\": [{" + beep + R"(, "repeat": {"count": 100, "every": 1}}]})",
         "layers[0].repeat: its last copy ends after"},
        {"{\"layers\": [{" + beep + R"(, "repeat": {"count": 2, "evry": 1}}]})",
         "layers[0].repeat: unknown key 'evry'"},
        {"{\"layers\": [{" + beep + R"(, "tremolo": {"depth": 0.5}}]})", "layers[0].tremolo.rate: is required"},
        {"{\"layers\": [{" + beep + R"(, "tremolo": {"rate": 5, "depth": 2}}]})",
         "layers[0].tremolo.depth: must be between"},
        {"{\"loop\": {\"crossfade\": 0.2}, \"layers\": [{" + bed + "}]}", "loop: needs a length"},
        {"{\"length\": 1, \"loop\": {\"crossfade\": 2}, \"layers\": [{" + bed + "}]}",
         "loop.crossfade: must not be longer"},
        {"{\"length\": 1, \"fade_out\": 0.01, \"loop\": {}, \"layers\": [{" + bed + "}]}",
         "fade_out: has no meaning for a loop"},
        {"{\"length\": 29, \"loop\": {\"crossfade\": 2}, \"layers\": [{" + bed + "}]}", "loop: length plus crossfade"},
    };
    for (const Case& c : cases) {
        const Run r = run(c.recipe);
        EXPECT_EQ(r.exit_code, 1) << c.recipe;
        EXPECT_NE(r.err.find(c.error), std::string::npos) << c.recipe << "\n -> " << r.err;
        // The first newline must also be the last character. Empty output would pass here, as npos
        // equals a size of 0 minus 1, but the search above has already failed it.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "not one line: " << r.err;
        EXPECT_FALSE(fs::exists(r.out)) << c.recipe;
    }
}

TEST_F(SfxShaping, RepeatPlacesCopiesWithinTheirJitterAndLevelAndPitchSpread) {
    // Three 20 ms beeps every 100 ms, each up to 30 ms late: sound only inside the windows the copies may use.
    const auto s = render(R"({"length": 0.4, "dc_block_hz": 0, "layers": [{)" + beep +
                          R"(, "repeat": {"count": 3, "every": 0.1, "jitter": 0.03, "gain_jitter_db": 6}}]})");
    // Copy k starts between k * 0.1 and 30 ms later and lasts 21 ms, so it is over by k * 0.1 +
    // 0.051. Copy 1 may sound from 0.1 to 0.151 s, and 0.152 to 0.199 s must be silent.
    for (int k = 0; k < 3; ++k) {
        EXPECT_GT(rms_db(s, k * 0.1, k * 0.1 + 0.051), -20.0) << "copy " << k;
        EXPECT_LT(rms_db(s, k * 0.1 + 0.052, k * 0.1 + 0.099), -80.0) << "after copy " << k;
    }
    EXPECT_LT(rms_db(s, 0.252, 0.4), -80.0);

    // Pitch jitter of a fifth keeps every copy's tone within a fifth of 1 kHz, and they do not all agree.
    const auto p = render(R"({"length": 2.0, "dc_block_hz": 0, "layers": [{)" + beep +
                              R"(, "repeat": {"count": 10, "every": 0.2, "pitch_jitter": 7}}]})",
                          "pitched");
    double lowest = 1e9, highest = 0.0;
    for (int k = 0; k < 10; ++k) {
        // Stays inside the 20 ms hold, away from the copy's edges. One crossing more or less in 16
        // ms shifts the result by about 31 Hz, which is the size of the margins below.
        const double hz = crossings_per_second(p, k * 0.2 + 0.002, k * 0.2 + 0.018) / 2.0;
        lowest = std::min(lowest, hz);
        highest = std::max(highest, hz);
    }
    // Seven semitones are a ratio of 2^(7/12), about 1.5, so the tones may lie between 667 and
    // 1500 Hz before the margin.
    EXPECT_GT(lowest, 1000.0 / 1.5 - 30.0);
    EXPECT_LT(highest, 1000.0 * 1.5 + 30.0);
    // Fails if the jitter is ignored or drawn once for all the copies.
    EXPECT_GT(highest / lowest, 1.1);
}

TEST_F(SfxShaping, TremoloDipsTheLevelOncePerCycle) {
    // A depth of 0.9 leaves a tenth of the level at the trough, 20 dB down. A 10 ms window also
    // takes in the slopes beside it, hence the 15 dB asked for.
    const auto s = render(R"({"dc_block_hz": 0, "layers": [{"wave": "sine", "freq": 2000,
        "env": {"attack": 0, "hold": 0.2, "decay": 0.001}, "tremolo": {"rate": 10, "depth": 0.9}}]})");
    // Full at 0, 100, 200 ms; down to a tenth at 50 and 150 ms.
    EXPECT_GT(rms_db(s, 0.095, 0.105) - rms_db(s, 0.045, 0.055), 15.0);
    EXPECT_GT(rms_db(s, 0.0, 0.005) - rms_db(s, 0.145, 0.155), 15.0);
}

TEST_F(SfxShaping, LoopKeepsItsLengthAndItsEndRunsIntoItsStart) {
    const std::string recipe = R"({"seed": 9, "length": 1.0, "loop": {"crossfade": 0.25}, "layers": [{)" + bed + "}]}";
    const auto s = render(recipe);
    // The crossfade must not lengthen the file: 1.0 s stays 44100 samples.
    ASSERT_EQ(s.samples.size(), 44100u);

    // The join is no bigger a step than the ordinary ones, and the level holds through it and the crossfade.
    double biggest_step = 0.0;
    for (std::size_t i = 1; i < s.samples.size(); ++i)
        biggest_step = std::max(biggest_step, static_cast<double>(std::abs(s.samples[i] - s.samples[i - 1])));
    EXPECT_LT(std::abs(s.samples.front() - s.samples.back()), 0.5 * biggest_step);
    // The reference level starts past the 0.25 s crossfade. A straight-line fade between unrelated
    // noises would sag about 3 dB midway, more than the 2.5 dB allowed.
    const double level = rms_db(s, 0.3, 1.0);
    for (double t : {0.0, 0.05, 0.1, 0.15, 0.2, 0.95}) EXPECT_NEAR(rms_db(s, t, t + 0.05), level, 2.5) << "at " << t;

    // Past the crossfade the loop is the plain render, only scaled.
    const auto plain = render(R"({"seed": 9, "length": 1.25, "fade_out": 0, "layers": [{)" + bed + "}]}", "plain");
    // From 0.45 to 0.91 s, clear of the crossfade, which ends at sample 11025.
    const std::size_t a = 20000, b = 40000;
    double dot = 0.0, pp = 0.0, ss = 0.0;
    for (std::size_t i = a; i < b; ++i) {
        dot += static_cast<double>(s.samples[i]) * plain.samples[i];
        pp += static_cast<double>(plain.samples[i]) * plain.samples[i];
        ss += static_cast<double>(s.samples[i]) * s.samples[i];
    }
    // Normalised correlation is 1 for any positive scale, so a different output level does not
    // matter. Both recipes need the same seed, or the noises would not match.
    EXPECT_GT(dot / std::sqrt(pp * ss), 0.9999);
}

}  // namespace
