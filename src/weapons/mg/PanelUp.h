#pragma once
// The feed cover of the belt-fed guns: it must be open to move the belt and cannot close over one.

#include "platform/audio/audio_source.h"
#include "platform/registry.h"
#include "weapons/shared/weapon_state.h"

namespace fireline {

class PanelUp : public platform::Component, public state::PanelUp {
public:
    platform::Ref<platform::AudioSource> aud;
    platform::AudioClipRef on, off;

    static void describe(platform::Describe<PanelUp>& d);

    void start() override;
    void OnMouseUp();

private:
    void play(const platform::AudioClipRef& c);
};

}  // namespace fireline
