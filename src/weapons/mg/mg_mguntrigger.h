#pragma once
// The trigger of the magazine-fed machine guns, on the template's part "trigger". While held it fires at the
// template's rate in the mode the selector flags give, gated by the shared weapon state it only reads.

#include "platform/anim/animation.h"
#include "platform/audio/audio_source.h"
#include "platform/registry.h"
#include "weapons/shared/weapon_state.h"

namespace fireline {

class mg_mguntrigger : public platform::Component, public state::mg_mguntrigger {
public:
    float fireRate = 0.12f;
    float nextFire = 0;
    bool lockFree = false;
    bool opalio_cekaj = false;
    bool opalio_single_ne_pucaj_vise = false;
    platform::AudioClipRef GunShot, Shells_falls, Locked;
    platform::Ref<platform::GameObject> CauraEff, MetakEff, SmokeEff, SmokeC;
    platform::Ref<platform::Animation> anim;
    platform::Ref<platform::AudioSource> aud;
    platform::Ref<platform::GameObject> hg_go;
    platform::Ref<platform::Animation> bta;
    platform::Ref<platform::GameObject> cauraGO;
    platform::Ref<platform::GameObject> m16_go;
    platform::Ref<platform::Animation> anim2;
    bool m60 = false, MG4 = false, MG7 = false, MG10 = false, MG11 = false, MG12 = false;
    bool Transp = false;
    platform::Ref<platform::GameObject> MetakIn1, MetakIn2, MetakIn3, MetakIn4;
    int bulFired = 0;

    static void describe(platform::Describe<mg_mguntrigger>& d);
    void on_enable() override;
    void start() override;

    // Hold tick: every frame the finger rests on the trigger (or on the fire tool button).
    void OnMouseOver();
    // Release.
    void OnMouseUp();
    void Pucaj();

    void BulletsOn();
    void BulletsOff();
    void ShellsAnim();
    void SmokeAnim();
    void SmokeCAnim();
    void BulletsAnim();
    void trigger_back();
    void trigger_fwd();

    platform::Sequence Shells();
    platform::Sequence WaitShells();
    platform::Sequence WaitAnim();

    // The recoil clip on "MasterParent" for this gun's flags and the pitch it leaves on the trigger's source
    // (0: unchanged).
    const char* recoil_clip(float& pitch) const;

private:
    // The shot itself, once `Pucaj` found the gun ready.
    void fire();
    void show_cartridges(bool on);
};

}  // namespace fireline
