/*
 * Simulates playback with a table of voices instead of sound. play adds an entry under a new id,
 * advance moves each position by real time times pitch and erases a voice that has run out, and
 * playing only asks whether the entry still exists. For an id not in the table, set and stop do
 * nothing and position gives 0.
 */
#include "platform/audio/headless_device.h"

#include <algorithm>
#include <cmath>

namespace platform {

VoiceId HeadlessAudio::play(const AudioClip& clip, const VoiceParams& p) {
    if (clip.seconds <= 0) return 0;
    // Ids start at 1, which leaves 0 to mean that nothing was started.
    const VoiceId id = ++next_;
    voices_[id] = {clip.seconds, 0, p.volume, p.pitch, p.loop};
    return id;
}

void HeadlessAudio::set(VoiceId v, float volume, float pitch) {
    if (auto it = voices_.find(v); it != voices_.end()) {
        it->second.volume = volume;
        it->second.pitch = pitch;
    }
}

void HeadlessAudio::stop(VoiceId v) { voices_.erase(v); }

std::optional<VoiceParams> HeadlessAudio::params(VoiceId v) const {
    auto it = voices_.find(v);
    if (it == voices_.end()) return std::nullopt;
    return VoiceParams{it->second.volume, it->second.pitch, it->second.loop};
}

bool HeadlessAudio::playing(VoiceId v) const { return voices_.count(v) > 0; }

double HeadlessAudio::position(VoiceId v) const {
    auto it = voices_.find(v);
    return it == voices_.end() ? 0 : it->second.position;
}

void HeadlessAudio::advance(double real_dt) {
    if (paused_) return;
    for (auto it = voices_.begin(); it != voices_.end();) {
        Voice& v = it->second;
        v.position += real_dt * std::max(0.f, v.pitch);
        if (v.position >= v.length) {
            if (v.loop) {
                // The remainder keeps the overshoot: a 2 s loop that reaches 2.3 goes on at 0.3.
                v.position = std::fmod(v.position, v.length);
            } else {
                it = voices_.erase(it);
                continue;
            }
        }
        ++it;
    }
}

}  // namespace platform
