#pragma once
// The rotary gun's ammunition box: each tap takes it off or puts it on; off empties the counter, on fills it
// to 50.

#include "platform/anim/animation.h"
#include "platform/audio/audio_source.h"
#include "platform/registry.h"
#include "weapons/shared/weapon_state.h"

namespace fireline {

class clip_script_vul : public platform::Component, public state::clip_script_vul {
public:
    platform::AudioClipRef clip_in, clip_out;
    platform::Ref<platform::Animation> anim;
    platform::Ref<platform::AudioSource> aud;

    static void describe(platform::Describe<clip_script_vul>& d);

    void start() override;
    void OnMouseDown();
    void OnMouseUp();

private:
    void set_bulets(int n);
};

}  // namespace fireline
