#pragma once
// The feed cover of the belt-fed guns: it must be open to move the belt and cannot close over one.

#include "platform/audio/audio_source.h"
#include "platform/registry.h"

namespace fireline {

class PanelUp : public platform::Component {
public:
    platform::Ref<platform::AudioSource> aud;
    platform::AudioClipRef on, off;

    // Class-wide state other parts read and write directly.
    static bool panelOpen;

    static void describe(platform::Describe<PanelUp>& d);

    void start() override;
    void OnMouseUp();

private:
    void play(const platform::AudioClipRef& c);
};

}  // namespace fireline
