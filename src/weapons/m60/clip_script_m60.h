#pragma once
// The M60's belt box: each press takes it off or hangs it on. Off, a chambered round stays counted; on, the
// counter fills to 100 (101 with a round still chambered).

#include "platform/anim/animation.h"
#include "platform/audio/audio_source.h"
#include "platform/registry.h"
#include "weapons/shared/weapon_state.h"

namespace fireline {

class clip_script_m60 : public platform::Component, public state::clip_script_m60 {
public:
    platform::AudioClipRef clip_in, clip_out;
    platform::Ref<platform::Animation> anim;
    platform::Ref<platform::AudioSource> aud;

    static void describe(platform::Describe<clip_script_m60>& d);
    void on_enable() override;
    void start() override;

    void OnMouseDown();
};

}  // namespace fireline
