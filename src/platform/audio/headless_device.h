#pragma once
// Voices without sound: each plays on the frame clock for its clip's length over its pitch.

#include <optional>
#include <unordered_map>

#include "platform/audio/audio_device.h"

namespace platform {

class HeadlessAudio final : public AudioDevice {
public:
    VoiceId play(const AudioClip& clip, const VoiceParams& p) override;
    void set(VoiceId v, float volume, float pitch) override;
    void stop(VoiceId v) override;
    bool playing(VoiceId v) const override;
    double position(VoiceId v) const override;
    void advance(double real_dt) override;
    void pause_all(bool paused) override { paused_ = paused; }
    std::size_t voice_count() const { return voices_.size(); }
    // What a live voice is currently set to (what tests check).
    std::optional<VoiceParams> params(VoiceId v) const;

private:
    struct Voice {
        double length;
        double position = 0;
        float volume, pitch;
        bool loop;
    };
    std::unordered_map<VoiceId, Voice> voices_;
    VoiceId next_ = 0;
    bool paused_ = false;
};

}  // namespace platform
