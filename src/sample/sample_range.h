#pragma once
// The runtime's own sample: a target on a small range. Tapping it fires a shot (sound, smoke, a host call and a
// stored hit count). It exists to exercise the runtime and the headless driver end to end.

#include "platform/audio/audio_source.h"
#include "platform/particles/particle_system.h"
#include "platform/registry.h"

namespace sample {

class SampleRange : public platform::Component {
public:
    platform::AudioClipRef shot;
    platform::Ref<platform::ParticleSystem> smoke;
    platform::Ref<platform::GameObject> marker;
    int hits = 0;

    static void describe(platform::Describe<SampleRange>& d);
    void start() override;
    void OnMouseDown();
    void OpenSite();
    void Greet(const std::string& who);
    void OnApplicationQuit();

private:
    platform::Sequence blink_marker();
};

}  // namespace sample
