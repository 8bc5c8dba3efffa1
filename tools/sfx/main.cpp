// sfx: renders a JSON sound recipe to a 16-bit mono WAV, or measures a WAV.
//   sfx RECIPE.json OUT.wav
//   sfx [--loudness DB] RECIPE.json OUT.wav
//   sfx --analyze FILE.wav|FILE.ogg [WINDOW_MS]
//   sfx --bands FILE.wav|FILE.ogg

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "analyze.h"
#include "platform/wav/wav.h"
#include "recipe.h"
#include "synth.h"

namespace fs = std::filesystem;

namespace {

// Exit status 2 marks a bad command line, as distinct from the 1 that fail returns.
int usage() {
    std::fprintf(stderr,
                 "usage: sfx [--loudness DB] RECIPE.json OUT.wav | sfx "
                 "--analyze FILE.wav [WINDOW_MS] | "
                 "sfx --bands FILE.wav\n");
    return 2;
}

// One line, so a failing asset build says exactly which recipe and which field.
int fail(const std::string& where, const std::string& what) {
    std::fprintf(stderr, "sfx: %s: %s\n", where.c_str(), what.c_str());
    return 1;
}

// Averages the interleaved channels of each sample frame, so stereo 0.5 and 0.1 become 0.3, and
// opposite signals cancel. Needs at least one channel, since the count is a divisor; an incomplete
// frame at the end is dropped by the integer division.
std::vector<float> mono_of(const platform::Sound& s) {
    std::vector<float> mono(s.samples.size() / static_cast<std::size_t>(s.channels));
    for (std::size_t i = 0; i < mono.size(); ++i) {
        float sum = 0.0f;
        for (int c = 0; c < s.channels; ++c) sum += s.samples[i * static_cast<std::size_t>(s.channels) + c];
        mono[i] = sum / static_cast<float>(s.channels);
    }
    return mono;
}

int run_analyze(const std::string& file, double window_ms) {
    const platform::SoundResult r = platform::load_sound_file(file);
    if (!r.sound) return fail(file, r.error);
    const std::vector<float> mono = mono_of(*r.sound);
    std::fputs(sfx::to_text(sfx::analyze(mono, r.sound->sample_rate, window_ms / 1000.0)).c_str(), stdout);
    // The 100 ms in this text is the default span of loudness_db, so the two must change together.
    std::printf("loudness %.2f dBFS over 100 ms from the onset at %.1f ms\n",
                sfx::loudness_db(mono, r.sound->sample_rate), 1000.0 * sfx::onset_seconds(mono, r.sound->sample_rate));
    return 0;
}

int run_bands(const std::string& file) {
    const platform::SoundResult r = platform::load_sound_file(file);
    if (!r.sound) return fail(file, r.error);
    // Prints one level per line, lowest band first, using the default span, band count and
    // frequency limits.
    for (double b : sfx::band_levels_db(mono_of(*r.sound), r.sound->sample_rate)) std::printf("%.2f\n", b);
    return 0;
}

// A report's level is how loud it lands, not its peak: the build hands each
// gun's loudness from the gun table.
constexpr double kLoudestPeakDb = -1.0;

// A null loudness keeps the level that render gave the sound through the recipe's own peak
// setting. Otherwise the samples are rescaled to hit the requested loudness. Returns the process
// exit status.
int run_render(const std::string& recipe_path, const fs::path& out_path, const double* loudness) {
    std::ifstream in(recipe_path, std::ios::binary);
    if (!in) return fail(recipe_path, "cannot open recipe");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    platform::Sound sound;
    try {
        sound.samples = sfx::render(sfx::parse_recipe(text));
    } catch (const sfx::RecipeError& e) {
        return fail(recipe_path, e.what());
    }
    sound.sample_rate = sfx::sample_rate;
    sound.channels = 1;
    if (loudness) {
        // One pass is enough: the onset threshold is relative to the peak, so scaling does not
        // move the measured span. A target of -12 against a measured -18 needs +6 dB, a gain of
        // about 1.995.
        const double gain = std::pow(10.0, (*loudness - sfx::loudness_db(sound.samples, sound.sample_rate)) / 20.0);
        float peak = 0.0f;
        for (float& v : sound.samples) peak = std::max(peak, std::abs(v *= static_cast<float>(gain)));
        // Refuses rather than clips or quietly lowers the level, and does so before any file is
        // touched. The small margin absorbs rounding when the peak sits right at the limit; a peak
        // of 0.9 is about -0.92 dBFS and fails.
        if (20.0 * std::log10(peak) > kLoudestPeakDb + 1e-6)
            return fail(recipe_path, "at loudness " + std::to_string(*loudness) + " dBFS the peak would reach " +
                                         std::to_string(20.0 * std::log10(peak)) +
                                         " dBFS (above -1): give it more body");
    }
    const auto bytes = platform::encode_wav16(sound);

    // Write beside the target and rename, so a failed run never leaves a half
    // file that looks up to date.
    std::error_code ec;
    // The error code is not checked here because a missing folder makes the open below fail, and
    // that is reported.
    if (out_path.has_parent_path()) fs::create_directories(out_path.parent_path(), ec);
    // The suffix is appended to the full name, so out.wav becomes out.wav.tmp in the same folder
    // and the rename stays within one directory.
    const fs::path tmp = out_path.string() + ".tmp";
    {
        // The enclosing block closes the stream before the rename, which some platforms refuse on
        // an open file.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Also catches a failed open, since writing to an unopened stream sets its error state.
        if (!out) {
            fs::remove(tmp, ec);
            return fail(out_path.string(), "cannot write");
        }
    }
    fs::rename(tmp, out_path, ec);
    if (ec) {
        fs::remove(tmp, ec);
        return fail(out_path.string(), "cannot write: " + ec.message());
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        if (argc >= 3 && std::string(argv[1]) == "--analyze") {
            double window_ms = 10.0;
            if (argc >= 4) {
                char* end = nullptr;
                window_ms = std::strtod(argv[3], &end);
                // Rejects text with no number, trailing characters such as the ms in 10ms, and
                // values out of range. The range test is negated so that NaN, which fails every
                // comparison, is rejected too.
                if (end == argv[3] || *end != '\0' || !(window_ms >= 0.5 && window_ms <= 10000.0)) return usage();
            }
            if (argc > 4) return usage();
            return run_analyze(argv[2], window_ms);
        }
        if (argc == 3 && std::string(argv[1]) == "--bands") return run_bands(argv[2]);
        if (argc == 5 && std::string(argv[1]) == "--loudness") {
            char* end = nullptr;
            const double db = std::strtod(argv[2], &end);
            // The same number checks, plus a guard against an option standing where the recipe
            // path belongs.
            if (end == argv[2] || *end != '\0' || !(db >= -60.0 && db <= 0.0) || argv[3][0] == '-') return usage();
            return run_render(argv[3], argv[4], &db);
        }
        // A leading dash here means an unknown or incomplete option, so it is not opened as a
        // recipe. The count is tested first, so argv[1] exists when it is read.
        if (argc != 3 || argv[1][0] == '-') return usage();
        return run_render(argv[1], argv[2], nullptr);
    } catch (const std::exception& e) {
        // Handles exceptions that run_render does not turn into a message itself, so they still
        // end in one line and status 1.
        return fail(argc > 1 ? argv[1] : "sfx", e.what());
    }
}
