#pragma once
// The pressed charging handle: one press takes it back, the next sends it forward and chambers a round.

#include "platform/anim/animation.h"
#include "platform/audio/audio_source.h"
#include "platform/registry.h"
#include "weapons/shared/weapon_state.h"

namespace fireline {

class reload_script : public platform::Component, public state::reload_script {
public:
    platform::AudioClipRef Gun_Reload_Back, Gun_Reload_Fwd;
    bool noReload = false;
    platform::Ref<platform::Animation> anim;
    platform::Ref<platform::AudioSource> aud;
    platform::Ref<platform::Animation> anim2;

    static void describe(platform::Describe<reload_script>& d);

    void on_enable() override;
    void start() override;

    void OnMouseDown();
    void OnMouseUp();
    void ActionDown();
    void ActionUp();
    void rel_part_back();
    void rel_part_fwd();
    void rel_part_backS();
    void rel_part_fwdS();
    void rel_panel_back();
    void rel_panel_fwd();
};

}  // namespace fireline
