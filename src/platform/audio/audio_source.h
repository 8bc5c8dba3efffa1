#pragma once
// A sound emitter on an object: one main voice plus any number of overlapping one-shots, all played through the
// world's audio device and all following the source's volume, pitch and mute, and the mix's gain for each clip's
// group (AudioMix).

#include <string>
#include <vector>

#include "platform/audio/audio_device.h"
#include "platform/component.h"
#include "platform/res/assets.h"

namespace platform {

template <class T>
class Describe;
class AudioMix;

class AudioSource : public Component {
public:
    AudioClipRef clip;
    float volume = 1;  // 0..1; values outside are clamped when they reach a voice
    float pitch = 1;
    bool loop = false;  // read when the main voice starts
    bool playOnAwake = true;
    bool mute = false;

    struct OneShot {
        VoiceId voice = 0;
        float scale = 1;
        int group = -1;  // the clip's group in the mix
        const AudioClip* clip = nullptr;
        std::uint64_t frame = 0;  // started in
    };

    static void describe(Describe<AudioSource>& d);

    // Restarts the main voice with `clip`.
    void play();
    // An extra voice over whatever plays; it keeps its own volume scale under later volume changes. The same clip
    // started again in the same frame joins the voice already started (louder by the power sum) instead of
    // doubling it in step, which would add up to a clipping peak; every start is still counted.
    void play_one_shot(AudioClipRef one_shot_clip, float volume_scale = 1);
    // Silences the main voice and every one-shot.
    void stop();
    // The main voice, on the device's clock: false once a non-looping clip has run out.
    bool is_playing() const;
    // Playback position of the main voice in seconds of the clip.
    double time() const;

    void set_volume(float v);
    void set_pitch(float p);

    VoiceId main_voice() const { return main_; }
    const std::vector<OneShot>& one_shots() const { return one_shots_; }

    void on_enable() override;
    void on_disable() override;
    void on_destroy() override;
    void advance(double game_dt, double real_dt) override;
    void snapshot(nlohmann::json& out) const override;

private:
    void Play() { play(); }
    void Stop() { stop(); }
    void PlayOneShot(const std::string& path);

    float voice_volume(float scale) const;
    // What the device gets: the source's volume for the voice times the mix's gain for its group.
    float device_volume(float scale, int group) const;
    float voice_pitch() const;
    // Pushes volume/pitch/mute to every voice and remembers what was pushed.
    void apply();
    void record(const AudioClip& c, bool one_shot, float scale);
    bool can_play(const AudioClipRef& c, const char* what);
    // The world's mix, asked for by every source every frame: looked up once, it lives as long as the world.
    AudioMix& mix() const;
    mutable AudioMix* mix_ = nullptr;

    VoiceId main_ = 0;
    int main_group_ = -1;
    std::vector<OneShot> one_shots_;
    std::uint64_t applied_mix_ = 0;
    float applied_volume_ = 1, applied_pitch_ = 1;
    bool applied_mute_ = false;
    bool awake_played_ = false;
};

}  // namespace platform
