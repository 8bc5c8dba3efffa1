// Ogg Vorbis decoding (the browser's download carries its sounds so): a stream made here from a known tone
// decodes to that tone, and broken bytes are refused with a message.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/wav/wav.h"

namespace {

// tests/fixtures/sound/ping.ogg is `oggenc -q 4` of this: 6000 samples at 24 kHz, 1 kHz falling away in 80 ms.
double ping(int i) { return 0.5 * std::sin(2 * M_PI * 1000 * i / 24000.0) * std::exp(-i / 24000.0 / 0.08); }

std::vector<std::uint8_t> fixture() {
    std::ifstream in(std::filesystem::path(FIRELINE_FIXTURE_DIR) / "sound/ping.ogg", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Ogg, DecodesTheToneItWasMadeFrom) {
    const auto r = platform::load_sound_file(std::filesystem::path(FIRELINE_FIXTURE_DIR) / "sound/ping.ogg");
    ASSERT_TRUE(r.sound) << r.error;
    const platform::Sound& s = *r.sound;
    EXPECT_EQ(s.sample_rate, 24000);
    EXPECT_EQ(s.channels, 1);
    ASSERT_EQ(s.samples.size(), 6000u) << "the stream keeps its exact length";
    double err = 0, sig = 0, peak = 0;
    for (int i = 0; i < 6000; ++i) {
        const double d = s.samples[static_cast<std::size_t>(i)] - ping(i);
        err += d * d, sig += ping(i) * ping(i);
        peak = std::max(peak, std::fabs(double(s.samples[static_cast<std::size_t>(i)])));
    }
    EXPECT_GT(10 * std::log10(sig / err), 20) << "signal to coding noise, dB";
    EXPECT_NEAR(20 * std::log10(peak / 0.5), 0, 0.5) << "peak, dB";
}

TEST(Ogg, RefusesBrokenStreams) {
    const auto good = fixture();
    ASSERT_GT(good.size(), 200u);
    const std::vector<std::vector<std::uint8_t>> broken = {
        {},
        {'O', 'g', 'g'},
        std::vector<std::uint8_t>(good.begin(), good.begin() + 100),  // cut inside the headers
        std::vector<std::uint8_t>(4000, 0x55),
    };
    for (const auto& b : broken) {
        const auto r = platform::decode_ogg(b);
        EXPECT_FALSE(r.sound) << b.size() << " bytes";
        EXPECT_NE(r.error.find("ogg:"), std::string::npos) << r.error;
    }
    const auto missing = platform::load_sound_file("/nonexistent/x.ogg");
    EXPECT_FALSE(missing.sound);
    EXPECT_NE(missing.error.find("cannot open"), std::string::npos) << missing.error;
}

}  // namespace
