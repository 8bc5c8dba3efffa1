#pragma once
// The trigger of the rifle-type guns, on the template's part "trigger". While held and off safe it fires in
// automatic at the template's rate, as long as a round is chambered and the rifle counter shows rounds left.
// Each shot throws out a shell object ("Prefab/ShellAnimHold") at "Caure".

#include "platform/anim/animation.h"
#include "platform/audio/audio_source.h"
#include "platform/registry.h"
#include "weapons/shared/weapon_state.h"

namespace fireline {

class trigger_script : public platform::Component, public state::trigger_script {
public:
    float fireRate = 0.12f;
    platform::AudioClipRef GunShot, Shells_falls, Locked;
    float nextFire = 0;
    bool opalio_cekaj = false;
    platform::Ref<platform::Animation> anim;
    platform::Ref<platform::AudioSource> aud;
    platform::Ref<platform::AudioSource> aud2;
    platform::Ref<platform::Animation> bta;
    platform::Ref<platform::GameObject> player;

    static void describe(platform::Describe<trigger_script>& d);
    void on_enable() override;
    void start() override;

    // Hold tick: every frame the finger rests on the trigger (or on the fire tool button).
    void OnMouseOver();
    // Release.
    void OnMouseUp();
    void Pucaj();
    void trigger_back();
    void trigger_fwd();

    platform::Sequence Shells();
    platform::Sequence WaitShells();
    platform::Sequence Caure();
    platform::Sequence WaitAnim();
};

}  // namespace fireline
