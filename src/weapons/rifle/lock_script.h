#pragma once
// The rifle's tap selector: each tap swaps safe and automatic.

#include "platform/anim/animation.h"
#include "platform/audio/audio_source.h"
#include "platform/registry.h"
#include "weapons/shared/weapon_state.h"

namespace fireline {

class lock_script : public platform::Component, public state::lock_script {
public:
    platform::AudioClipRef cock;
    platform::Ref<platform::Animation> anim;
    platform::Ref<platform::AudioSource> aud;

    static void describe(platform::Describe<lock_script>& d);

    void start() override;
    void OnMouseUp();
};

}  // namespace fireline
