#pragma once
// The M60's charging handle: held back while pressed, it runs forward on release and cocks the gun. Pulled on a
// cocked gun it throws the chambered round out, which costs one round.

#include "platform/anim/animation.h"
#include "platform/audio/audio_source.h"
#include "platform/registry.h"
#include "platform/sequence.h"
#include "weapons/shared/weapon_state.h"

namespace fireline {

class reload_script_m60 : public platform::Component, public state::reload_script_m60 {
public:
    platform::AudioClipRef Gun_Reload_Back, Gun_Reload_Fwd, Bull_Fall;
    platform::Ref<platform::Animation> anim;
    platform::Ref<platform::AudioSource> aud;
    platform::Ref<platform::Animation> anim2;
    platform::Ref<platform::GameObject> player;

    static void describe(platform::Describe<reload_script_m60>& d);
    void start() override;

    void OnMouseDown();
    void OnMouseUp();
    void rel_part_back();
    void rel_part_fwd();
    void rel_panel_back();
    void rel_panel_fwd();

    platform::Sequence WaitCaure();
    platform::Sequence Caure();
    platform::Sequence Bullets_Fall();

private:
    void pull_back();
    void run_forward();
};

}  // namespace fireline
