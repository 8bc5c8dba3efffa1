#pragma once
// The M60's trigger, on the template's part "trigger". No selector: held, it fires automatically, the first shot
// one interval after the press; shells fly as particles and the gun kicks with its own clip "m60_recoil".

#include "platform/anim/animation.h"
#include "platform/audio/audio_source.h"
#include "platform/registry.h"
#include "platform/sequence.h"
#include "weapons/shared/weapon_state.h"

namespace fireline {

class trigger_script_m60 : public platform::Component, public state::trigger_script_m60 {
public:
    float fireRate = 0.12f;
    platform::AudioClipRef GunShot, Shells_falls, Locked;
    float nextFire = 0;
    bool opalio_cekaj = false;
    platform::Ref<platform::Animation> anim;
    platform::Ref<platform::AudioSource> aud;
    platform::Ref<platform::GameObject> CauraEff;
    platform::Ref<platform::Animation> bta;

    static void describe(platform::Describe<trigger_script_m60>& d);
    void on_enable() override;
    void start() override;

    // Hold tick: every frame the finger rests on the trigger (or on the fire tool button).
    void OnMouseOver();
    // Release.
    void OnMouseUp();
    void Pucaj();
    void trigger_back();
    void trigger_fwd();
    void ShellsAnim();

    platform::Sequence Shells();
    platform::Sequence WaitShells();
    platform::Sequence WaitAnim();
};

}  // namespace fireline
