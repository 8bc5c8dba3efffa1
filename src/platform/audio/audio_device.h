#pragma once
// What an AudioSource plays through: the headless voice model, or OpenAL Soft in the desktop build.

#include <cstdint>

#include "platform/res/assets.h"

namespace platform {

using VoiceId = std::uint64_t;

struct VoiceParams {
    float volume = 1;
    float pitch = 1;
    bool loop = false;
};

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    // 0 when the voice could not start.
    virtual VoiceId play(const AudioClip& clip, const VoiceParams& p) = 0;
    virtual void set(VoiceId v, float volume, float pitch) = 0;
    virtual void stop(VoiceId v) = 0;
    virtual bool playing(VoiceId v) const = 0;
    // Playback position in seconds of the clip (0 when not playing).
    virtual double position(VoiceId v) const = 0;
    // Once a frame with the frame's real duration.
    virtual void advance(double real_dt) = 0;
    // Focus loss: everything pauses and resumes together.
    virtual void pause_all(bool paused) = 0;
};

}  // namespace platform
