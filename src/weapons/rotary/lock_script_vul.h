#pragma once
// The rotary gun's spin switch on "lock": a tap spins the barrels up and frees the trigger, the next tap runs
// them down in four slowing steps and puts the gun on safe.

#include "platform/anim/animation.h"
#include "platform/audio/audio_source.h"
#include "platform/registry.h"
#include "weapons/shared/weapon_state.h"

namespace fireline {

class lock_script_vul : public platform::Component, public state::lock_script_vul {
public:
    platform::AudioClipRef start_gun, minigun_end;
    platform::Ref<platform::Animation> anim;
    platform::Ref<platform::AudioSource> aud;
    bool paliBool = false;  // the switch is on: the barrels spin

    static void describe(platform::Describe<lock_script_vul>& d);

    void on_enable() override;
    void start() override;

    void OnMouseDown();
    void OnMouseUp();

    platform::Sequence Mode();
    platform::Sequence Radi();
    platform::Sequence neRadi();

private:
    platform::SequenceHandle running_down_;
};

}  // namespace fireline
