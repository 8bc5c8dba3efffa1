/*
 * Starts, follows and silences the voices of one emitter on the world's audio device. A start has
 * to pass can_play, takes its clip's group from the mix, plays at the source's volume times that
 * group's gain and is written to the sound log. After that the source holds only voice ids and the
 * values it last pushed. advance drops one-shots that have ended and calls apply when volume,
 * pitch, mute or the mix's version differ from those values. Disabling or destroying the source
 * stops its voices.
 */
#include "platform/audio/audio_source.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/audio/audio_mix.h"
#include "platform/audio/sound_log.h"
#include "platform/registry.h"
#include "platform/res/resources.h"
#include "platform/world.h"

namespace platform {

void AudioSource::describe(Describe<AudioSource>& d) {
    d.field("clip", &AudioSource::clip);
    d.field("volume", &AudioSource::volume);
    d.field("pitch", &AudioSource::pitch);
    d.field("loop", &AudioSource::loop);
    d.field("playOnAwake", &AudioSource::playOnAwake);
    d.field("mute", &AudioSource::mute);
    d.method("Play", &AudioSource::Play);
    d.method("Stop", &AudioSource::Stop);
    d.method("PlayOneShot", &AudioSource::PlayOneShot);
}
FIRELINE_COMPONENT(AudioSource)

float AudioSource::voice_volume(float scale) const {
    // The finite test comes first because std::clamp would let a NaN through. Scale has no upper
    // limit: volume 0.5 with scale 3 gives 1.5 before the mix's gain.
    if (mute || !std::isfinite(volume) || !std::isfinite(scale)) return 0;
    return std::clamp(volume, 0.f, 1.f) * std::max(0.f, scale);
}

float AudioSource::device_volume(float scale, int group) const { return voice_volume(scale) * mix().gain(group); }

float AudioSource::voice_pitch() const { return std::isfinite(pitch) ? std::max(0.f, pitch) : 1.f; }

bool AudioSource::can_play(const AudioClipRef& c, const char* what) {
    if (!c) {
        world().log().warning(std::string("AudioSource on ") + object().path() + ": " + what + " without a clip");
        return false;
    }
    if (!is_active_and_enabled()) {
        world().log().warning(std::string("AudioSource on ") + object().path() + ": " + what +
                              " on a disabled or inactive source is ignored");
        return false;
    }
    return true;
}

AudioMix& AudioSource::mix() const {
    if (!mix_) mix_ = &world().service<AudioMix>();
    return *mix_;
}

void AudioSource::record(const AudioClip& c, bool one_shot, float scale) {
    SoundLog& log = world().service<SoundLog>();
    // The object's path is only worth building when the details are kept.
    log.record({world().time().frame, log.capacity() ? object().path() : std::string(), c.path, one_shot,
                voice_volume(scale), voice_pitch()});
}

void AudioSource::play() {
    if (!can_play(clip, "Play")) return;
    AudioDevice& dev = world().audio();
    // The old voice has to stop before main_ is overwritten; after that its id is lost, and a
    // looping voice would go on with nobody able to stop it.
    if (main_) dev.stop(main_);
    main_group_ = mix().group_of(clip->path);
    main_ = dev.play(*clip, {device_volume(1, main_group_), voice_pitch(), loop});
    record(*clip, false, 1);
    // Marks the current values as pushed, so the next advance does not send them again, and brings
    // running one-shots up to date if a field was changed since.
    apply();
}

void AudioSource::play_one_shot(AudioClipRef one_shot_clip, float volume_scale) {
    if (!can_play(one_shot_clip, "PlayOneShot")) return;
    const std::uint64_t frame = world().time().frame;
    for (OneShot& s : one_shots_)
        if (s.clip == one_shot_clip.get() && s.frame == frame) {
            // Two starts at scale 1 give sqrt(1 + 1), about 1.41, and a third gives about 1.73. A
            // negative scale adds nothing.
            s.scale = std::sqrt(s.scale * s.scale + std::max(0.f, volume_scale) * std::max(0.f, volume_scale));
            record(*one_shot_clip, true, volume_scale);
            apply();
            return;
        }
    const int group = mix().group_of(one_shot_clip->path);
    const VoiceId v = world().audio().play(*one_shot_clip, {device_volume(volume_scale, group), voice_pitch(), false});
    // Id 0 means the device started nothing, so there is no voice to follow; the start is logged
    // all the same.
    if (v) one_shots_.push_back({v, volume_scale, group, one_shot_clip.get(), frame});
    record(*one_shot_clip, true, volume_scale);
    apply();
}

void AudioSource::PlayOneShot(const std::string& path) {
    AudioClipRef c = world().resources().audio(path);
    if (!c) {
        world().log().error("AudioSource on " + object().path() + ": PlayOneShot: no sound '" + path + "'");
        return;
    }
    play_one_shot(std::move(c));
}

void AudioSource::stop() {
    AudioDevice& dev = world().audio();
    if (main_) dev.stop(main_);
    main_ = 0;
    for (const OneShot& s : one_shots_) dev.stop(s.voice);
    one_shots_.clear();
}

// main_ keeps its id after the clip has run out, so only the device can tell whether it still
// sounds.
bool AudioSource::is_playing() const { return main_ && world().audio().playing(main_); }

double AudioSource::time() const { return main_ ? world().audio().position(main_) : 0; }

void AudioSource::set_volume(float v) {
    volume = v;
    apply();
}

void AudioSource::set_pitch(float p) {
    pitch = p;
    apply();
}

void AudioSource::apply() {
    AudioDevice& dev = world().audio();
    if (main_) dev.set(main_, device_volume(1, main_group_), voice_pitch());
    for (const OneShot& s : one_shots_) dev.set(s.voice, device_volume(s.scale, s.group), voice_pitch());
    applied_mix_ = mix().version();
    applied_volume_ = volume;
    applied_pitch_ = pitch;
    applied_mute_ = mute;
}

void AudioSource::on_enable() {
    if (playOnAwake && !awake_played_) {
        // Set even without a clip, so a source enabled again does not start by itself a second
        // time.
        awake_played_ = true;
        if (clip) play();
    }
}

void AudioSource::on_disable() { stop(); }

void AudioSource::on_destroy() { stop(); }

void AudioSource::advance(double, double) {
    AudioDevice& dev = world().audio();
    std::erase_if(one_shots_, [&](const OneShot& s) { return !dev.playing(s.voice); });
    // Content and scripts may assign the fields directly; playing voices still have to hear about it.
    // Compared bitwise so a NaN written by a script does not count as a change every frame.
    if (std::memcmp(&volume, &applied_volume_, sizeof volume) || std::memcmp(&pitch, &applied_pitch_, sizeof pitch) ||
        mute != applied_mute_ || applied_mix_ != mix().version())
        apply();
}

void AudioSource::snapshot(nlohmann::json& out) const {
    out["audio"] = {{"clip", clip ? nlohmann::json(clip->path) : nlohmann::json(nullptr)},
                    {"playing", is_playing()},
                    {"volume", volume},
                    {"pitch", pitch},
                    {"loop", loop}};
}

}  // namespace platform
