#pragma once
// The trigger of the belt-fed machine guns: fires like the machine-gun trigger and also draws the belt (up to
// fifty cartridge sprites "MetakR1".."MetakR50"), drops the empty belt and shows a fresh one 0.75 s later.

#include <array>

#include "platform/anim/animation.h"
#include "platform/audio/audio_source.h"
#include "platform/registry.h"
#include "weapons/shared/weapon_state.h"

namespace fireline {

class mg_gatlingtrigger : public platform::Component, public state::mg_gatlingtrigger {
public:
    static constexpr int kBelt = 50;
    std::array<platform::Ref<platform::GameObject>, kBelt> MetakR;  // MetakR[0] is "MetakR1", the last to go
    bool shortRed = false;
    bool noReload = false;
    float fireRate = 0.12f;
    float nextFire = 0;
    bool opalio_cekaj = false;
    bool opalio_single_ne_pucaj_vise = false;
    platform::AudioClipRef GunShot, Shells_falls, Locked, SmokedBarrel;
    bool doubleBarrel = false;
    platform::Ref<platform::GameObject> CauraEff, smokeEff, smokeEff1, clipHold, beltLinks;
    platform::Ref<platform::Animation> anim;
    platform::Ref<platform::AudioSource> aud;
    platform::Ref<platform::GameObject> hg_go;
    platform::Ref<platform::Animation> bta;
    platform::Ref<platform::GameObject> cauraGO;
    bool MG1 = false, MG2 = false, MG3 = false, MG4 = false, MG5 = false, MG8 = false, MG9 = false, MG11 = false;
    int bulFired = 0;

    static void describe(platform::Describe<mg_gatlingtrigger>& d);
    void on_enable() override;
    void start() override;
    void update() override;

    void OnMouseOver();
    void OnMouseUp();
    void Pucaj();

    void redenikOn();
    void redenikOff();
    void shortROFF();
    void shortRON();
    void RedDelay();
    void ShellsAnim();
    void smokeAnim();
    void smokeAnim1();
    void LinksAnim();
    void trigger_back();
    void trigger_fwd();

    platform::Sequence Shells();
    platform::Sequence WaitShells();
    platform::Sequence WaitAnim();
    platform::Sequence ShowRed();
    platform::Sequence SmokeSound();
    platform::Sequence PozReklamu();

    // The recoil clip on "MasterParent" and the pitch it leaves on the trigger's source (0: unchanged).
    const char* recoil_clip(float& pitch) const;

private:
    // The shot itself, once `Pucaj` found the gun ready.
    void fire();
    // Cartridge n of the belt, 1..50.
    void show_round(int n, bool on);
    void show_rounds(int from, int to, bool on);
};

}  // namespace fireline
