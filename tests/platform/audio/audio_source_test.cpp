/*
 * Plays short generated clips through AudioSource components and checks the result on a headless
 * audio device, whose voices run out as the world is stepped. A test rig writes the clips to a
 * temporary folder, opens a world on it and hands out sources; the tests then compare three views
 * of the same plays: the source's own state, the device's voices and the sound log. Each table row
 * gets a new rig, so voice counts start from zero.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>

#include "platform/audio/audio_source.h"
#include "platform/audio/headless_device.h"
#include "platform/audio/sound_log.h"
#include "platform/registry.h"
#include "platform/res/resources.h"
#include "platform/wav/wav.h"
#include "platform/world.h"

namespace {

using namespace platform;
namespace fs = std::filesystem;

constexpr double kFrame = 1.0 / 60;

// Writes a constant tone level of 0.25 as a 16-bit WAV at 8000 samples a second, so 0.5 s becomes
// 4000 samples. The name may hold folders, as in "sfx/half", so the parent folder is made first;
// the name without ".wav" is the path the resources are asked for.
void write_clip(const fs::path& dir, const std::string& name, double seconds) {
    Sound s;
    s.sample_rate = 8000;
    s.samples.assign(static_cast<std::size_t>(seconds * s.sample_rate), 0.25f);
    const auto bytes = encode_wav16(s);
    fs::create_directories((dir / name).parent_path());
    std::ofstream(dir / (name + ".wav"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

bool logged(World& w, LogLevel level, const std::string& part) {
    for (auto& l : w.log().lines())
        if (l.level == level && l.text.find(part) != std::string::npos) return true;
    return false;
}

// A world whose asset folder holds a half-second and a one-second clip; the folder goes with the rig.
class Rig {
public:
    // The process id keeps test processes running side by side apart, and the counter does the
    // same for rigs within one process. The clips are written before the world is opened on their
    // folder.
    Rig() {
        static int made = 0;
        dir_ =
            fs::temp_directory_path() / ("fireline_audio_" + std::to_string(::getpid()) + "_" + std::to_string(++made));
        fs::remove_all(dir_);
        write_clip(dir_, "sfx/half", 0.5);
        write_clip(dir_, "sfx/one", 1.0);
        world_ = std::make_unique<World>(WorldConfig{{}, dir_, {}, 640, 360});
        world_->create_scene("test");
    }
    // The world goes first, so nothing in it can still be using the folder when it is deleted.
    ~Rig() {
        world_.reset();
        fs::remove_all(dir_);
    }

    World& w() { return *world_; }
    // The cast is to a reference, so a world with another kind of audio device throws here and
    // does not hand back null.
    HeadlessAudio& device() { return dynamic_cast<HeadlessAudio&>(w().audio()); }
    AudioClipRef clip(const std::string& path) { return w().resources().audio(path); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) w().step(kFrame);
    }
    AudioSource* source(const std::string& clip_path, GameObject* parent = nullptr) {
        auto* s = w().create_object("gun", parent)->add<AudioSource>();
        s->clip = clip(clip_path);
        return s;
    }

private:
    fs::path dir_;
    std::unique_ptr<World> world_;
};

TEST(AudioSource, VolumeAndPitchChangesReachEveryPlayingVoice) {
    struct Case {
        const char* name;
        std::function<void(AudioSource&)> change;
        bool needs_frame;  // direct field writes are picked up in the frame's advance
        float main_volume, half_shot_volume, pitch;
    };
    // Source volume is clamped to 0..1 before a one-shot's own scale is applied: a volume of 3
    // gives the half shot 1 * 0.5 = 0.5, whereas clamping the product 1.5 would give 1. Pitch has
    // no such scale, so the three voices share one value.
    const Case cases[] = {
        {"setters", [](AudioSource& s) { s.set_volume(0.4f), s.set_pitch(1.5f); }, false, 0.4f, 0.2f, 1.5f},
        {"field writes", [](AudioSource& s) { s.volume = 0.4f, s.pitch = 1.5f; }, true, 0.4f, 0.2f, 1.5f},
        {"volume above one is clamped", [](AudioSource& s) { s.volume = 3; }, true, 1, 0.5f, 1},
        {"mute", [](AudioSource& s) { s.mute = true; }, true, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r;
        AudioSource* s = r.source("sfx/one");
        s->play();
        s->play_one_shot(r.clip("sfx/half"), 0.5f);
        // This is the main voice's clip, started in the same frame, yet it gets a voice of its
        // own: joining the voice already started happens among one-shots only.
        s->play_one_shot(r.clip("sfx/one"));
        ASSERT_EQ(s->one_shots().size(), 2u);
        c.change(*s);
        // One frame is 1/60 s, far too short for even the half-second clip to end before its
        // parameters are read.
        if (c.needs_frame) r.frames(1);
        auto main = r.device().params(s->main_voice());
        auto half = r.device().params(s->one_shots()[0].voice);
        auto full = r.device().params(s->one_shots()[1].voice);
        ASSERT_TRUE(main && half && full);
        EXPECT_FLOAT_EQ(main->volume, c.main_volume);
        EXPECT_FLOAT_EQ(half->volume, c.half_shot_volume);
        EXPECT_FLOAT_EQ(full->volume, c.main_volume);
        for (auto& v : {*main, *half, *full}) EXPECT_FLOAT_EQ(v.pitch, c.pitch);
    }
}

TEST(AudioSource, PitchChangeAlsoChangesHowFastAVoiceRunsOut) {
    Rig r;
    AudioSource* s = r.source("sfx/one");
    s->play();
    r.frames(15);  // a quarter of the clip at pitch 1
    s->set_pitch(2);
    r.frames(15);  // half more at pitch 2
    EXPECT_NEAR(s->time(), 0.75, 1e-6);
    // A quarter of the clip is left, which at pitch 2 takes 0.125 s or 7.5 frames: still playing
    // after 7, over after 9.
    r.frames(7);
    EXPECT_TRUE(s->is_playing());
    r.frames(2);
    EXPECT_FALSE(s->is_playing());
}

TEST(AudioSource, IsPlayingFollowsTheDeviceClock) {
    struct Case {
        const char* name;
        float pitch;
        bool loop;
        int frames_still_playing;  // after this many frames it still plays
        int frames_until_done;     // after this many it has stopped (0: never)
    };
    // The frame counts sit one either side of the true end (30 frames at pitch 1, 15 at pitch 2),
    // so rounding in the summed frame times cannot decide the result.
    const Case cases[] = {
        {"half-second clip at pitch 1", 1, false, 29, 31},
        {"half-second clip at pitch 2 ends in a quarter second", 2, false, 14, 16},
        {"a loop plays on past its length", 2, true, 125, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r;
        AudioSource* s = r.source("sfx/half");
        // Written before play, so the voice starts with these values and no frame is needed to
        // pick them up.
        s->pitch = c.pitch;
        s->loop = c.loop;
        s->play();
        EXPECT_TRUE(s->is_playing());
        r.frames(c.frames_still_playing);
        EXPECT_TRUE(s->is_playing());
        // The remainder matters for the loop: 125 frames at pitch 2 cover 4.167 s of sound, which
        // is eight rounds of 0.5 s and 0.167 s into the ninth. The other rows stay below 0.5 and
        // pass through unchanged.
        const double expected = std::fmod(c.frames_still_playing * kFrame * c.pitch, 0.5);
        EXPECT_NEAR(s->time(), expected, 1e-6);
        if (c.frames_until_done) {
            r.frames(c.frames_until_done - c.frames_still_playing);
            EXPECT_FALSE(s->is_playing());
            // A finished source reads 0, not the clip's length.
            EXPECT_EQ(s->time(), 0);
        }
    }
}

TEST(AudioSource, OneShotsOverlapTheMainVoiceAndEachOther) {
    Rig r;
    AudioSource* s = r.source("sfx/one");
    s->play();
    for (int i = 0; i < 3; ++i) {
        s->play_one_shot(r.clip("sfx/half"));
        // The gap puts each start in a frame of its own; started together, the three would join
        // into one voice.
        r.frames(3);
    }
    EXPECT_EQ(r.device().voice_count(), 4u);
    EXPECT_EQ(s->one_shots().size(), 3u);
    // Restarting the main voice leaves the one-shots alone.
    s->play();
    EXPECT_EQ(r.device().voice_count(), 4u);
    // The youngest one-shot is 33 frames old by the end of this, past its 30, while the restarted
    // main voice is only halfway through its second.
    r.frames(30);
    EXPECT_TRUE(s->is_playing());
    EXPECT_TRUE(s->one_shots().empty()) << "finished one-shots are let go";
    EXPECT_EQ(r.device().voice_count(), 1u);
}

// The same clip started again in the same frame (a click for each missing condition) joins the voice already
// started, louder by the power sum, instead of doubling it sample for sample; every start still counts.
TEST(AudioSource, TheSameClipTwiceInOneFrameIsOneLouderVoice) {
    Rig r;
    AudioSource* s = r.source("sfx/one");
    s->volume = 0.5f;
    for (int i = 0; i < 3; ++i) s->play_one_shot(r.clip("sfx/half"));
    s->play_one_shot(r.clip("sfx/one"));
    ASSERT_EQ(s->one_shots().size(), 2u);
    // Three equal starts add up to the square root of 1 + 1 + 1, so 0.5 becomes about 0.866. The
    // other clip, started once, stays at 0.5.
    EXPECT_FLOAT_EQ(r.device().params(s->one_shots()[0].voice)->volume, 0.5f * std::sqrt(3.0f));
    EXPECT_FLOAT_EQ(r.device().params(s->one_shots()[1].voice)->volume, 0.5f);
    EXPECT_EQ(r.w().service<SoundLog>().count("sfx/half"), 3u);
    r.frames(1);
    s->play_one_shot(r.clip("sfx/half"));
    EXPECT_EQ(s->one_shots().size(), 3u) << "a frame later it is a voice of its own";
}

TEST(AudioSource, StopSilencesTheMainVoiceAndTheOneShots) {
    Rig r;
    AudioSource* s = r.source("sfx/one");
    s->loop = true;
    GameObject& o = s->object();
    // Messages reach the component through its object, and the one-shots name their clips by path
    // where the direct calls take a loaded clip.
    o.send("Play");
    o.send("PlayOneShot", std::string("sfx/half"));
    o.send("PlayOneShot", std::string("sfx/one"));
    r.frames(1);
    ASSERT_EQ(r.device().voice_count(), 3u);
    o.send("Stop");
    // Stop works at once: the voices are gone from the device without another frame.
    EXPECT_EQ(r.device().voice_count(), 0u);
    EXPECT_FALSE(s->is_playing());
    EXPECT_TRUE(s->one_shots().empty());
}

TEST(AudioSource, PlayOnAwakePlaysWhenFirstEnabled) {
    for (bool on_awake : {true, false}) {
        SCOPED_TRACE(on_awake ? "playOnAwake" : "without playOnAwake");
        Rig r;
        auto doc = nlohmann::json::parse(R"({"name": "horn", "components": [
            {"type": "AudioSource", "clip": "sfx/one", "loop": true, "playOnAwake": false}]})");
        doc["components"][0]["playOnAwake"] = on_awake;
        GameObject* o = r.w().build(doc, nullptr, "test");
        auto* s = o->get<AudioSource>();
        ASSERT_NE(s, nullptr);
        // No frame has run yet, so the voice was started while the object was being built.
        EXPECT_EQ(s->is_playing(), on_awake);
        // Only the first enable plays; later ones leave the source quiet.
        s->set_enabled(false);
        s->set_enabled(true);
        EXPECT_FALSE(s->is_playing());
    }
}

TEST(AudioSource, DisablingDeactivatingOrDestroyingStopsItsVoices) {
    struct Case {
        const char* name;
        std::function<void(World&, AudioSource&)> end;
    };
    // Destruction is followed by a frame because it is checked only once a step has carried it
    // out. In those rows the source is gone afterwards, so the checks below ask the device and
    // never touch `s`. The parent row relies on the source being built under a "rig" object.
    const Case cases[] = {
        {"component disabled", [](World&, AudioSource& s) { s.set_enabled(false); }},
        {"object deactivated", [](World&, AudioSource& s) { s.object().set_active(false); }},
        {"parent deactivated", [](World&, AudioSource& s) { s.object().parent()->set_active(false); }},
        {"object destroyed", [](World& w, AudioSource& s) { w.destroy(&s.object()), w.step(kFrame); }},
        {"component destroyed", [](World& w, AudioSource& s) { w.destroy(&s), w.step(kFrame); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r;
        AudioSource* s = r.source("sfx/one", r.w().create_object("rig"));
        // A looping main voice cannot run out by itself, and the half-second shot has at most one
        // frame to do so, so a count of zero must come from the ending action.
        s->loop = true;
        s->play();
        s->play_one_shot(r.clip("sfx/half"));
        ASSERT_EQ(r.device().voice_count(), 2u);
        c.end(r.w(), *s);
        EXPECT_EQ(r.device().voice_count(), 0u);
    }
}

TEST(AudioSource, SoundLogRecordsEveryStartAndSnapshotShowsState) {
    Rig r;
    GameObject* rig = r.w().create_object("rig");
    AudioSource* s = r.source("sfx/one", rig);
    s->volume = 0.5f;
    s->pitch = 1.25f;
    r.frames(2);
    // Asked for before the plays, whose individual records are read back through starts() below.
    r.w().service<SoundLog>().keep_details(8);
    s->play();
    s->play_one_shot(r.clip("sfx/half"), 0.5f);
    const auto& starts = r.w().service<SoundLog>().starts();
    ASSERT_EQ(starts.size(), 2u);
    // Two frames ran before the plays, and the log numbers a start by the frames already
    // completed.
    EXPECT_EQ(starts[0].frame, 2u);
    EXPECT_EQ(starts[0].object, "rig/gun");
    EXPECT_EQ(starts[0].clip, "sfx/one");
    EXPECT_FALSE(starts[0].one_shot);
    EXPECT_FLOAT_EQ(starts[0].volume, 0.5f);
    EXPECT_FLOAT_EQ(starts[0].pitch, 1.25f);
    EXPECT_EQ(starts[1].clip, "sfx/half");
    EXPECT_TRUE(starts[1].one_shot);
    // The log holds the volume as heard, source times shot: 0.5 * 0.5 = 0.25.
    EXPECT_FLOAT_EQ(starts[1].volume, 0.25f);

    nlohmann::json out;
    s->snapshot(out);
    EXPECT_EQ(out["audio"]["clip"], "sfx/one");
    EXPECT_EQ(out["audio"]["playing"], true);
    EXPECT_FLOAT_EQ(out["audio"]["volume"].get<float>(), 0.5f);
    EXPECT_FLOAT_EQ(out["audio"]["pitch"].get<float>(), 1.25f);
    EXPECT_EQ(out["audio"]["loop"], false);
    // Without a clip the snapshot must still work and write null over the earlier path in the same
    // document.
    s->clip = nullptr;
    s->snapshot(out);
    EXPECT_TRUE(out["audio"]["clip"].is_null());
}

TEST(AudioSource, PlaysThatCannotHappenSayWhyAndStartNothing) {
    struct Case {
        const char* name;
        std::function<void(AudioSource&)> attempt;
        LogLevel level;
        const char* message;
    };
    // Calls made in the wrong state are warnings; a path that yields no sound is an error. A path
    // climbing out of the asset folder gets the same message as one that does not exist.
    const Case cases[] = {
        {"no clip", [](AudioSource& s) { s.clip = nullptr, s.play(); }, LogLevel::warning, "Play without a clip"},
        {"disabled source", [](AudioSource& s) { s.set_enabled(false), s.play_one_shot(s.clip); }, LogLevel::warning,
         "disabled or inactive"},
        {"unknown one-shot path", [](AudioSource& s) { s.object().send("PlayOneShot", std::string("sfx/nope")); },
         LogLevel::error, "no sound 'sfx/nope'"},
        {"path that climbs out", [](AudioSource& s) { s.object().send("PlayOneShot", std::string("../etc/x")); },
         LogLevel::error, "no sound '../etc/x'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r;
        AudioSource* s = r.source("sfx/one");
        c.attempt(*s);
        EXPECT_TRUE(logged(r.w(), c.level, c.message));
        EXPECT_EQ(r.device().voice_count(), 0u);
        // A refused play leaves no trace in the log's total either, so the total counts sounds
        // that started and not requests.
        EXPECT_EQ(r.w().service<SoundLog>().total(), 0u);
        r.frames(1);
    }
}

}  // namespace
