#pragma once
// The rotary gun's trigger: fires at its rate while held and the spin switch is on, turning the barrel cluster
// one step per shot; it stays still while a finger is on the switch, the box or the movable body.

#include "platform/anim/animation.h"
#include "platform/audio/audio_source.h"
#include "platform/registry.h"
#include "weapons/shared/weapon_state.h"

namespace fireline {

class trigger_script_vul : public platform::Component, public state::trigger_script_vul {
public:
    float fireRate = 0.15f;
    platform::AudioClipRef GunShot, Shells_falls, Locked;
    float nextFire = 0;
    bool opalio_cekaj = false;
    platform::Ref<platform::Animation> anim;
    platform::Ref<platform::AudioSource> aud;
    platform::Ref<platform::GameObject> CauraEff;
    platform::Ref<platform::Animation> bta;

    static void describe(platform::Describe<trigger_script_vul>& d);

    void on_enable() override;
    void start() override;

    void OnMouseOver();
    void OnMouseUp();
    void Pucaj();
    void trigger_back();
    void trigger_fwd();
    void ShellsAnim();

    platform::Sequence Shells();
    platform::Sequence WaitShells();
    platform::Sequence WaitAnim();

    static bool finger_on_another_part();
};

}  // namespace fireline
