// The sfx tool as the asset build runs it: recipes in, WAV out, one clear line
// and exit 1 for a bad recipe.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/wav/wav.h"
#include "sfx_fixture.h"
#include "sound_measure.h"

namespace fs = std::filesystem;
using namespace sound_measure;

namespace {

// Checks the tool from its command line to the samples it writes: error text and exit codes,
// repeatable bytes, levels, timing, pitch, filters and echoes. The recipes are JSON text built by
// one_layer, passed to the fixture's run when the exit code or an option matters and to render
// when only the sound does. Output goes to a "sounds" folder that SetUp does not create, so a
// successful run also shows that the tool makes it. Exit 1 means a recipe it refuses, exit 2 a bad
// option.
class Sfx : public SfxRunner {
protected:
    Sfx() : SfxRunner("sfx", "sounds") {}
};

// The top-level fields go in front of "layers", so a non-empty top must end with its own comma, as
// in "length": 0.5, while the layer brings its own braces.
std::string one_layer(const std::string& layer, const std::string& top = "") {
    return "{ " + top + " \"layers\": [ " + layer + " ] }";
}

TEST_F(Sfx, BadRecipesFailWithOneLineNamingTheField) {
    struct Case {
        std::string recipe;
        const char* error;
    };
    const std::string ok_env = R"("env": {"decay": 0.05})";
    // The cases run from broken JSON through the top level down to single fields, and the index in
    // each path is part of the message. The last one has only valid fields, but its layer starts
    // at 1.0 s in a 0.5 s sound, so nothing is left to hear.
    const Case cases[] = {
        {"{ \"layers\": [ ", "not valid JSON"},
        {"[1, 2]", "must be an object"},
        {"{ \"seed\": 3 }", "layers: is required"},
        {"{ \"layers\": [] }", "layers: needs at least one layer"},
        {one_layer(R"({"wave": "sine", "freq": 440, "env": {"decya": 0.1}})"), "layers[0].env: unknown key 'decya'"},
        {one_layer(R"({"wave": "kazoo"})"), "layers[0].wave: unknown wave 'kazoo'"},
        {one_layer(R"({"freq": 100})"), "layers[0].wave: is required"},
        {one_layer(R"({"wave": "sine"})"), "layers[0].freq: is required"},
        {one_layer(R"({"wave": "pink", "freq": 100})"), "layers[0].freq: has no meaning for noise"},
        {one_layer(R"({"wave": "sine", "freq": 100, "env": {"decay": -1}})"), "layers[0].env.decay: must be between"},
        {one_layer(R"({"wave": "white", "filters": [{"type": "lowpass", "cutoff": 30000}]})"),
         "layers[0].filters[0].cutoff: must be between"},
        {one_layer(R"({"wave": "white", "filters": [{"type": "notch", "cutoff": 300}]})"),
         "layers[0].filters[0].type: unknown filter type 'notch'"},
        {one_layer(R"({"wave": "white", "gain_db": "loud"})"), "layers[0].gain_db: must be a number"},
        {one_layer(R"({"wave": "white"})", R"("seed": -4,)"), "seed: must be a whole number"},
        {one_layer(R"({"wave": "white"})", R"("tail": {"taps": []},)"), "tail.taps: needs at least one tap"},
        {one_layer(R"({"wave": "white", "delay": 1.0, )" + ok_env + "}", R"("length": 0.5,)"), "renders silence"},
    };
    for (const Case& c : cases) {
        const Run r = run(c.recipe);
        EXPECT_EQ(r.exit_code, 1) << c.recipe;
        EXPECT_NE(r.err.find(c.error), std::string::npos) << c.recipe << "\n -> " << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "not one line: " << r.err;
        // Also holds when the "sounds" folder was never made, as exists() is false for a path
        // whose parent is missing.
        EXPECT_FALSE(fs::exists(r.out)) << c.recipe;
    }
}

TEST_F(Sfx, SameRecipeSameBytesAndTheSeedPicksTheNoise) {
    auto recipe = [](int seed) {
        return one_layer(R"({"wave": "pink", "env": {"decay": 0.05}, "drive": 2})",
                         "\"seed\": " + std::to_string(seed) + ",");
    };
    // Reads the whole file in binary, so the header has to repeat as well as the samples.
    auto bytes = [](const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    // The name picks the output path. With one name for all three, each run would overwrite the
    // last and the comparisons would read the same file.
    const Run a = run(recipe(5), "a"), b = run(recipe(5), "b"), c = run(recipe(6), "c");
    ASSERT_EQ(a.exit_code + b.exit_code + c.exit_code, 0) << a.err << b.err << c.err;
    EXPECT_EQ(bytes(a.out), bytes(b.out));
    EXPECT_NE(bytes(a.out), bytes(c.out));
}

TEST_F(Sfx, LengthPeakAndDelayFollowTheRecipe) {
    // The tone sounds from 0.1 s to 0.31 s: delay, then 0.2 s of hold and 0.01 s of decay. The
    // windows below keep clear of both ends.
    const auto s = render(
        one_layer(R"({"wave": "sine", "freq": 1000, "delay": 0.1, "env": {"attack": 0, "hold": 0.2, "decay": 0.01}})",
                  R"("length": 0.5, "peak_db": -6,)"));
    EXPECT_NEAR(s.seconds(), 0.5, 1.0 / 44100);
    EXPECT_NEAR(to_db(peak(s)), -6.0, 0.01);
    EXPECT_LT(rms_db(s, 0.0, 0.099), -80.0);  // nothing before the delay
    // A sine's RMS is 3 dB below its peak, so a peak of -6 dB gives about -9 dB here.
    EXPECT_GT(rms_db(s, 0.1, 0.3), -12.0);
    EXPECT_LT(rms_db(s, 0.32, 0.5), -80.0);  // nothing after the envelope
    // 1 kHz crosses zero 2000 times a second. In a 100 ms window one crossing more or less is 10 a
    // second, well within the margin.
    EXPECT_NEAR(crossings_per_second(s, 0.15, 0.25), 2000.0, 40.0);
}

// A report's level is set by its loudness over the 100 ms from its onset; one
// too peaky for it is refused.
TEST_F(Sfx, LoudnessSetsTheFirst100msAndRefusesAPeakPastMinusOne) {
    // The delay shows that the level is taken from the onset. Measured from the start of the file,
    // half of the 100 ms would be silence and the tone would come out 3 dB too loud, at -17 dB.
    const std::string tone =
        one_layer(R"({"wave": "sine", "freq": 300, "delay": 0.05, "env": {"attack": 0, "hold": 0.3, "decay": 0.05}})");
    const Run r = run(tone, "tone", "--loudness -20");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const auto s = platform::load_wav_file(r.out).sound.value_or(platform::Sound{});
    EXPECT_NEAR(rms_db(s, 0.05, 0.15), -20.0, 0.1);
    EXPECT_LT(rms_db(s, 0.0, 0.045), -80.0);

    // A burst this short has to be very loud to fill 100 ms: if all its energy lay within 2 ms,
    // its RMS there would be 17 dB above the target, far past full scale.
    const std::string click = one_layer(R"({"wave": "white", "env": {"attack": 0, "decay": 0.002}})");
    const Run too_loud = run(click, "click", "--loudness -3");
    EXPECT_EQ(too_loud.exit_code, 1);
    EXPECT_NE(too_loud.err.find("the peak would reach"), std::string::npos) << too_loud.err;
    EXPECT_EQ(too_loud.err.find('\n'), too_loud.err.size() - 1) << "not one line: " << too_loud.err;
    EXPECT_FALSE(fs::exists(too_loud.out));
    // An option that cannot be parsed exits with 2, apart from the 1 of a sound that cannot be
    // made.
    EXPECT_EQ(run(tone, "bad", "--loudness loud").exit_code, 2);
}

// The 32 log-spaced bands (40 Hz to 16 kHz) put a tone in its own band and say
// where it sits against the whole.
TEST_F(Sfx, BandsPutAToneInItsBand) {
    const Run r = run(one_layer(R"({"wave": "sine", "freq": 1000, "env": {"attack": 0, "hold": 0.5, "decay": 0.01}})"));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::string cmd = std::string("'") + FIRELINE_SFX + "' --bands '" + r.out.string() + "'";
    // The fixture's run keeps only the error stream, and the bands are printed to standard output,
    // so this call needs its own pipe.
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::vector<double> bands;
    double v = 0;
    while (std::fscanf(p, "%lf", &v) == 1) bands.push_back(v);
    // pclose returns the wait status, which is 0 only if the tool itself exited with 0.
    EXPECT_EQ(pclose(p), 0);
    ASSERT_EQ(bands.size(), 32u);
    const auto top = static_cast<int>(std::max_element(bands.begin(), bands.end()) - bands.begin());
    // The tone's place on the log scale: ln 25 / ln 400 is 0.537, times 32 is 17.2, so band 17.
    EXPECT_EQ(top, static_cast<int>(std::log(1000.0 / 40.0) / std::log(16000.0 / 40.0) * 32));
    EXPECT_GT(bands[static_cast<std::size_t>(top)], -1.0) << "nearly all of the power";
    // Band 2 spans about 58 to 70 Hz, nearly four octaves below the tone, so it catches any power
    // leaking far from it.
    EXPECT_LT(bands[2], -40.0);
}

TEST_F(Sfx, PitchAndCutoffSweepsMoveTheSound) {
    struct Case {
        std::string layer;
        double early_min, early_max, late_min,
            late_max;  // crossings per second at 10-30 ms and 170-190 ms
    };
    const std::string env = R"("env": {"attack": 0, "hold": 0.2, "decay": 0.01})";
    // The first case needs a sweep by equal ratios: 20 ms in, the tone is at 200 * 10^0.1 = 252
    // Hz, or 504 crossings a second. A straight-line sweep would be at 380 Hz, 760 crossings, and
    // fail. White noise changes sign at about every second sample, near 22050 a second.
    const Case cases[] = {
        {R"({"wave": "sine", "freq": 200, "freq_end": 2000, "sweep": 0.2, )" + env + "}", 400, 600, 2900, 3500},
        {R"({"wave": "saw", "freq": 300, )" + env + "}", 560, 640, 560, 640},
        {R"({"wave": "white", "filters": [{"type": "lowpass", "cutoff": 8000, "cutoff_end": 200, "sweep": 0.2}], )" +
             env + "}",
         6000, 20000, 200, 1000},
        {R"({"wave": "white", "filters": [{"type": "highpass", "cutoff": 5000}], )" + env + "}", 12000, 30000, 12000,
         30000},
        // Noise colours: each step darker, by about the ratio the slopes predict.
        {R"({"wave": "white", )" + env + "}", 18000, 27000, 18000, 27000},
        {R"({"wave": "pink", )" + env + "}", 7000, 13000, 7000, 13000},
        {R"({"wave": "brown", )" + env + "}", 2000, 5000, 2000, 5000},
    };
    for (const Case& c : cases) {
        const auto s = render(one_layer(c.layer, R"("dc_block_hz": 0,)"));
        const double early = crossings_per_second(s, 0.01, 0.03), late = crossings_per_second(s, 0.17, 0.19);
        EXPECT_GE(early, c.early_min) << c.layer;
        EXPECT_LE(early, c.early_max) << c.layer;
        EXPECT_GE(late, c.late_min) << c.layer;
        EXPECT_LE(late, c.late_max) << c.layer;
    }
}

TEST_F(Sfx, TailLetsTheSoundRingOnAfterTheLayers) {
    const std::string layer = R"({"wave": "white", "env": {"attack": 0, "decay": 0.01}})";
    // Both renders have the same length, so only the tail can make the second one audible for
    // longer.
    const auto dry = render(one_layer(layer, R"("length": 1.0,)"));
    const auto wet = render(one_layer(
        layer,
        R"("length": 1.0, "tail": {"taps": [{"delay": 0.05, "gain_db": -6}], "feedback": 0.7, "damp_hz": 3000},)"));
    EXPECT_LT(audible_until(dry, -60.0), 0.05);
    // Also keeps the last check honest: a silent window counts no crossings and would pass as
    // duller.
    EXPECT_GT(audible_until(wet, -60.0), 0.5);
    // The echoes come back at the tap's delay, duller than the hit.
    EXPECT_GT(rms_db(wet, 0.05, 0.06), -40.0);
    EXPECT_LT(crossings_per_second(wet, 0.2, 0.4), crossings_per_second(wet, 0.0, 0.01));
}

}  // namespace
