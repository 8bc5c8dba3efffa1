#pragma once
// Lives across scene loads: holds the unlock request of the reward video, takes the host's answers of the
// second video path and loads the interface language once.

#include <string>

#include "platform/audio/audio_source.h"
#include "platform/registry.h"
#include "state/game_state.h"

namespace fireline {

class GameModeSelection : public platform::Component, public state::GameModeSelection {
public:
    static platform::Ref<GameModeSelection> Instance;
    static bool imaRewardVideo;
    static platform::AudioClipRef nextButtonAudio;

    platform::AudioClipRef aclip;

    static void describe(platform::Describe<GameModeSelection>& d);
    void awake() override;
    void on_enable() override;
    void start() override;

    void PlayBackAudio();

    // Host callbacks, one text argument each.
    void IzAS_OdgledaoVideo(const std::string& ima);
    void onIncomplete(const std::string& ima);
    void IzAS_statusRewardVideo(const std::string& ima);

    // The second request path; nothing in the game calls these.
    static bool DaLiImaVideo(platform::World& w);
    static void PrikaziRewardVideo(platform::World& w);
};

}  // namespace fireline
