/*
 * Declares the component behind a machine gun's magazine or belt. The flags set per gun choose
 * which extra effects a press has, while whether the magazine is in lives in the inherited shared
 * state, where the triggers read it.
 */
#pragma once
// The magazine or belt of the machine guns: each tap takes it out or puts it in.

#include "platform/anim/animation.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/registry.h"
#include "weapons/shared/weapon_state.h"

namespace fireline {

class mg_clip_script : public platform::Component, public state::mg_clip_script {
public:
    // off is the sound of a press refused by a closed cover.
    platform::AudioClipRef clip_in, clip_out, off;
    platform::Ref<platform::Animation> anim2;
    platform::Ref<platform::Animator> animator;
    platform::Ref<platform::AudioSource> aud;
    bool gatling = false;
    bool noReload = false;
    bool clipButton = false;
    bool Transp = false;
    // True when the gun has a feed cover; without one, start() marks the cover open for good.
    bool plocica = false;

    static void describe(platform::Describe<mg_clip_script>& d);

    void start() override;

    void OnMouseDown();
    void OnMouseUp();
    void PozReklamu();
    void clip_r();
    void clip_l();
    platform::Sequence MagOn();
    platform::Sequence Shake();

private:
    void set_bulets(int n);
    void tell_trigger(const char* message);
};

}  // namespace fireline
