#pragma once
// The rifle's tap selector: each tap swaps safe and automatic.

#include "platform/anim/animation.h"
#include "platform/audio/audio_source.h"
#include "platform/registry.h"

namespace fireline {

class lock_script : public platform::Component {
public:
    platform::AudioClipRef cock;
    platform::Ref<platform::Animation> anim;
    platform::Ref<platform::AudioSource> aud;

    // Class-wide state other parts read and write directly.
    static bool lock_locked;
    static bool lock_auto;

    static void describe(platform::Describe<lock_script>& d);

    void start() override;
    void OnMouseUp();
};

}  // namespace fireline
