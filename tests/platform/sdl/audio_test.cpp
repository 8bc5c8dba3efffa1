/*
 * Plays generated sine tones through an OpenAL device and measures the samples that come out, so
 * pitch, volume, looping, pausing and voice limits are checked as numbers. The fixture opens a
 * loopback device, which mixes on request, and hands it to a World. Sound time moves when mix()
 * asks for samples and game time moves when the World is stepped, so the order of those calls
 * decides what a test sees. The last two tests do without the fixture and cover the OpenAL
 * settings file and the machine's real output.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "platform/audio/audio_source.h"
#include "platform/backend/sdl/openal_device.h"
#include "platform/res/resources.h"
#include "platform/wav/wav.h"
#include "platform/world.h"

namespace {

using namespace platform;
namespace fs = std::filesystem;

constexpr int kRate = 44100;
// Two such tones add up to 0.6 at most, inside the -1 to 1 range, so the clips themselves leave
// room to overlap without clipping.
constexpr float kAmp = 0.3f;

// The length is cut to whole frames, so 0.1 s gives 4410. Each value is pushed once per channel,
// which interleaves a stereo clip and gives it twice as many samples as frames.
Sound tone(double freq, double seconds, int channels = 1) {
    Sound s;
    s.sample_rate = kRate;
    s.channels = channels;
    const auto n = static_cast<std::size_t>(seconds * kRate);
    for (std::size_t i = 0; i < n; ++i) {
        const float v =
            kAmp * static_cast<float>(std::sin(2 * std::numbers::pi * freq * static_cast<double>(i) / kRate));
        for (int c = 0; c < channels; ++c) s.samples.push_back(v);
    }
    return s;
}

// Clips written as the sound tool writes them, into an asset folder of our own.
fs::path asset_dir() {
    // The static is filled on the first call, so the clips are written once per process. The
    // process id in the folder name keeps test programs running side by side out of each other's
    // files.
    static const fs::path dir = [] {
        const fs::path d = fs::path(testing::TempDir()) / ("fireline_sdl_audio_" + std::to_string(::getpid()));
        fs::create_directories(d / "sfx");
        auto write = [&](const char* name, const Sound& s) {
            const auto bytes = encode_wav16(s);
            // The stream is a temporary: it is flushed and closed at the end of this statement,
            // before a test can load the clip.
            std::ofstream(d / "sfx" / name, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        };
        write("tone440.wav", tone(440, 1.0));
        write("tone660.wav", tone(660, 1.0));
        write("short440.wav", tone(440, 0.1));
        write("stereo440.wav", tone(440, 0.5, 2));
        return d;
    }();
    return dir;
}

// Left channel of what the device mixes next.
std::vector<float> mix(OpenAlDevice& d, double seconds) {
    // Each call moves the playing voices on by this many frames. Tests also call it and drop the
    // result, just to let sound time pass.
    const int frames = static_cast<int>(seconds * d.sample_rate());
    std::vector<float> lr(static_cast<std::size_t>(frames) * 2);
    EXPECT_TRUE(d.render(lr.data(), frames));
    std::vector<float> left(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i) left[static_cast<std::size_t>(i)] = lr[static_cast<std::size_t>(i) * 2];
    return left;
}

// Root mean square from sample `from` on, which lets a test leave out the start of a mix. It gives
// 0 when nothing is left to measure.
double rms(const std::vector<float>& x, std::size_t from = 0) {
    double sq = 0;
    for (std::size_t i = from; i < x.size(); ++i) sq += static_cast<double>(x[i]) * x[i];
    return x.size() > from ? std::sqrt(sq / static_cast<double>(x.size() - from)) : 0;
}

// Frequency of a tone from its sign changes.
double frequency(const std::vector<float>& x, int rate, std::size_t from = 0) {
    // A tone changes sign twice per cycle. For 440 Hz over 0.3 s, measured from sample 1024, about
    // 243 changes in 12205 steps give 243 / 2 * 44100 / 12205, or roughly 439 Hz. The input must
    // hold more than from + 1 samples, or the divisor is not positive.
    std::size_t n = 0;
    for (std::size_t i = from + 1; i < x.size(); ++i)
        if ((x[i - 1] < 0) != (x[i] < 0)) ++n;
    return static_cast<double>(n) / 2 * rate / static_cast<double>(x.size() - from - 1);
}

// Amplitude of one frequency (Goertzel).
double level_at(const std::vector<float>& x, double freq, int rate) {
    const double w = 2 * std::numbers::pi * freq / rate, k = 2 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (float v : x) {
        const double s = v + k * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    // Rounding can push the power slightly below zero, which the square root could not take.
    // Doubling and dividing by the length turns the result into the amplitude of the sine.
    return std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - k * s1 * s2)) * 2 / static_cast<double>(x.size());
}

struct LoopbackWorld : ::testing::Test {
    std::unique_ptr<World> w;
    OpenAlDevice* dev = nullptr;

    void SetUp() override { make(48); }

    void make(int sources) {
        // The old world goes first, and with it the device it owns, before another device is
        // opened.
        w.reset();
        OpenAlOptions o;
        o.sources = sources;
        std::string why;
        auto d = OpenAlDevice::open_loopback(kRate, LoopbackFormat::float32, o, &why);
        ASSERT_TRUE(d) << why;
        // The pointer is taken before ownership moves into the world. It is good until the next
        // make() or the end of the test.
        dev = d.get();
        w = std::make_unique<World>(WorldConfig{{}, asset_dir(), {}, 640, 360});
        w->create_scene("test");
        w->set_audio(std::move(d));
    }
    AudioClipRef clip(const char* path) {
        AudioClipRef c = w->resources().audio(path);
        EXPECT_TRUE(c && c->sound) << path;
        return c;
    }
    AudioSource* source(const char* clip_path, bool loop = false) {
        auto* s = w->create_object("speaker")->add<AudioSource>();
        // Playback has to start where the test says, since the measured times count from there.
        s->playOnAwake = false;
        s->clip = clip(clip_path);
        s->loop = loop;
        return s;
    }
};

TEST_F(LoopbackWorld, PitchScalesTheFrequency) {
    for (float pitch : {1.0f, 1.3f, 0.5f}) {
        SCOPED_TRACE(pitch);
        // A new world for each pitch keeps the previous tone out of the measurement.
        make(48);
        AudioSource* s = source("sfx/tone440");
        s->pitch = pitch;
        s->play();
        const auto out = mix(*dev, 0.3);
        EXPECT_NEAR(frequency(out, kRate, 1024), 440 * pitch, 440 * pitch * 0.01);
        EXPECT_GT(rms(out, 1024), 0.05);
    }
}

TEST_F(LoopbackWorld, OneShotsOverlapInsteadOfCuttingEachOther) {
    AudioSource* s = source("sfx/tone440");
    s->play_one_shot(clip("sfx/tone440"));
    const double alone = rms(mix(*dev, 0.2), 512);
    s->stop();
    // Lets the stopped sound die away, so that it does not add to the next mix.
    mix(*dev, 0.05);

    s->play_one_shot(clip("sfx/tone440"));
    s->play_one_shot(clip("sfx/tone660"));
    const auto both = mix(*dev, 0.2);
    EXPECT_EQ(s->one_shots().size(), 2u);
    // Two equally loud tones of different pitch add in power, so the sum should be about 1.41
    // times one of them. The limit of 1.3 leaves some slack.
    EXPECT_GT(rms(both, 512), alone * 1.3) << "the sum is louder than one";
    const double a = level_at(both, 440, kRate), b = level_at(both, 660, kRate);
    EXPECT_GT(a, 0.05);
    EXPECT_NEAR(b, a, a * 0.2) << "both tones, equally loud";
    EXPECT_LT(level_at(both, 550, kRate), a * 0.1) << "and nothing in between";
}

TEST_F(LoopbackWorld, ALoopOutlivesItsClipAndAOneShotEnds) {
    for (bool loop : {true, false}) {
        SCOPED_TRACE(loop ? "loop" : "once");
        make(48);
        AudioSource* s = source("sfx/short440", loop);  // 0.1 s long
        s->play();
        // Three and a half clip lengths: a single play has long ended, while a loop is partway
        // through a repeat.
        mix(*dev, 0.35);
        w->step(1.0 / 60);
        const auto later = mix(*dev, 0.1);
        EXPECT_EQ(rms(later) > 0.05, loop);
        EXPECT_EQ(s->is_playing(), loop);
        EXPECT_EQ(dev->voice_count(), loop ? 1u : 0u);
    }
}

TEST_F(LoopbackWorld, StopSilencesAtOnce) {
    AudioSource* s = source("sfx/tone440", true);
    s->play();
    s->play_one_shot(clip("sfx/tone660"));
    ASSERT_GT(rms(mix(*dev, 0.1)), 0.05);
    s->stop();
    EXPECT_FALSE(s->is_playing());
    // No world step comes between stop() and this mix, so the silence cannot depend on a frame
    // update. The first 256 samples, about 6 ms, are left out of the check.
    EXPECT_LT(rms(mix(*dev, 0.1), 256), 1e-4);
    EXPECT_EQ(dev->voice_count(), 0u);
}

TEST_F(LoopbackWorld, ChangesReachAPlayingVoice) {
    AudioSource* s = source("sfx/tone440", true);
    s->play();
    const auto before = mix(*dev, 0.2);
    s->set_volume(0.25f);
    s->pitch = 1.5f;  // a field written directly is pushed on the next frame
    w->step(1.0 / 60);
    const auto after = mix(*dev, 0.3);
    // The opening samples are skipped so that the change itself is not measured. A pitch of 1.5
    // turns 440 Hz into 660 Hz.
    EXPECT_NEAR(rms(after, 2048) / rms(before, 512), 0.25, 0.02);
    EXPECT_NEAR(frequency(after, kRate, 2048), 660, 660 * 0.01);
}

TEST_F(LoopbackWorld, PausedVoicesHoldTheirPlaceAndResumeTogether) {
    AudioSource* s = source("sfx/tone440");
    s->play();
    mix(*dev, 0.2);
    const double at_pause = s->time();
    EXPECT_NEAR(at_pause, 0.2, 0.02);
    dev->pause_all(true);
    AudioSource* late = source("sfx/tone660");
    late->play();  // starts while paused: waits for the resume
    // Sound time is requested here while paused, yet neither voice may be heard or move on.
    EXPECT_LT(rms(mix(*dev, 0.2)), 1e-4);
    EXPECT_TRUE(s->is_playing() && late->is_playing()) << "paused is not finished";
    EXPECT_NEAR(s->time(), at_pause, 0.01);
    dev->pause_all(false);
    const auto resumed = mix(*dev, 0.2);
    EXPECT_GT(level_at(resumed, 440, kRate), 0.05);
    EXPECT_GT(level_at(resumed, 660, kRate), 0.05);
    EXPECT_NEAR(s->time(), at_pause + 0.2, 0.02);
}

TEST_F(LoopbackWorld, AFullPoolGivesUpItsOldestOneShotButNeverALoop) {
    make(3);
    ASSERT_EQ(dev->pool_size(), 3u);
    AudioClipRef c = clip("sfx/tone440");
    // The loop and the first two one-shots fill the pool of three, so the third one-shot has to
    // push one out.
    const VoiceId loop = dev->play(*c, {1, 1, true});
    const VoiceId first = dev->play(*c, {1, 1, false});
    const VoiceId second = dev->play(*c, {1, 1, false});
    const VoiceId third = dev->play(*c, {1, 1, false});
    ASSERT_NE(third, 0u);
    EXPECT_TRUE(dev->playing(loop));
    EXPECT_FALSE(dev->playing(first)) << "the oldest one-shot made room";
    EXPECT_TRUE(dev->playing(second));
    EXPECT_TRUE(dev->playing(third));
    dev->stop(second);
    dev->stop(third);
    // Two more loops take the freed places. With three loops in three places, the next one-shot
    // gets id 0, which means it was not played.
    EXPECT_NE(dev->play(*c, {1, 1, true}), 0u);
    EXPECT_NE(dev->play(*c, {1, 1, true}), 0u);
    EXPECT_EQ(dev->play(*c, {1, 1, false}), 0u) << "only loops left: the new sound is the one that gives way";
    EXPECT_TRUE(dev->playing(loop));
}

TEST_F(LoopbackWorld, ClipsUploadOnceAndBadOnesAreRefused) {
    AudioClipRef c = clip("sfx/tone440");
    for (int i = 0; i < 3; ++i) EXPECT_NE(dev->play(*c, {}), 0u);
    EXPECT_EQ(dev->buffer_count(), 1u);

    const VoiceId stereo = dev->play(*clip("sfx/stereo440"), {});
    EXPECT_NE(stereo, 0u) << "stereo clips play, folded to mono";
    EXPECT_EQ(dev->buffer_count(), 2u);

    // One clip has no sound data at all, the other has a Sound without samples. Both must be
    // refused with id 0.
    AudioClip no_sound{"sfx/length_only", 1.0, nullptr};
    AudioClip empty{"sfx/empty", 0, std::make_shared<const Sound>()};
    EXPECT_EQ(dev->play(no_sound, {}), 0u);
    EXPECT_EQ(dev->play(empty, {}), 0u);
    EXPECT_FALSE(dev->playing(0));
    EXPECT_FALSE(dev->playing(987654));
    EXPECT_EQ(dev->position(987654), 0.0);
    // These two calls have no result to check. The test just needs them to return quietly for an
    // id that was never handed out.
    dev->set(987654, 1, 1);
    dev->stop(987654);

    // Nonsense volumes and pitches are held to what OpenAL accepts instead of failing the voice.
    const VoiceId v = dev->play(*c, {std::nanf(""), -3, false});
    ASSERT_NE(v, 0u);
    dev->set(v, -1, 1e9f);
    EXPECT_TRUE(dev->playing(v));
}

TEST(OpenAlConfig, LowLatencySettingsAreWrittenAndHandedOver) {
    // A value already in the environment would make write_openal_config() return an empty path, as
    // the second half of this test shows.
    unsetenv("ALSOFT_CONF");
    const fs::path dir = fs::path(testing::TempDir()) / ("fireline_alsoft_" + std::to_string(::getpid()));
    const fs::path file = write_openal_config(dir);
    ASSERT_FALSE(file.empty());
    std::ifstream in(file);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "[general]\nperiod_size=256\nperiods=2\n");
    ASSERT_NE(std::getenv("ALSOFT_CONF"), nullptr);
    EXPECT_EQ(fs::path(std::getenv("ALSOFT_CONF")), file);

    setenv("ALSOFT_CONF", "/home/someone/.my-alsoft.conf", 1);
    EXPECT_TRUE(write_openal_config(dir).empty()) << "the player's own settings stay";
    EXPECT_STREQ(std::getenv("ALSOFT_CONF"), "/home/someone/.my-alsoft.conf");
    // The environment belongs to the whole process, so the made-up path must not stay behind for
    // later tests.
    unsetenv("ALSOFT_CONF");
}

TEST(OpenAlDefault, OpensTheSoundCardWhereThereIsOne) {
    std::string why;
    auto d = OpenAlDevice::open_default({}, &why);
    if (!d) GTEST_SKIP() << "no sound output on this machine: " << why;
    EXPECT_FALSE(d->loopback());
    EXPECT_GT(d->sample_rate(), 0);
    // Room for two stereo frames, matching the count passed to render().
    float buf[4];
    EXPECT_FALSE(d->render(buf, 2)) << "only the loopback device mixes on request";
}

}  // namespace
