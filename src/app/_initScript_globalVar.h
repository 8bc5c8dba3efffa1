#pragma once
// The start-up object: holds the lifetime round count, runs the short settings load at start, runs the shared
// per-shot effects and takes the host's answer to the camera-permission request.

#include <string>

#include "platform/registry.h"
#include "platform/ui/graphic.h"

namespace fireline {

class _initScript_globalVar : public platform::Component {
public:
    static platform::Ref<_initScript_globalVar> instance;
    static int ukupno_metaka;

    platform::SpriteRef SpriteDefLeader;
    platform::Ref<platform::Image> ImageForLeaderboard;
    platform::Ref<platform::Text> PlayerName;
    platform::Ref<platform::GameObject> settings1, settings2;

    static void describe(platform::Describe<_initScript_globalVar>& d);
    void awake() override;
    void on_enable() override;

    // Once per shot, from every trigger. Throws what fails inside (a missing switch list or menu controller, a
    // failing host call); the triggers catch and ignore it, so the count is always made first.
    static void a_PucajnEfekti(platform::World& w);

    // Host callback: "True" or "False", letter case ignored.
    void GivePremissionToCameraFromAS(const std::string& itsBool);

    // Leaderboard buttons, forwarded to the leaderboard facade.
    void GoToLeaderBoard(int i);
    void LogIn();
    void LogOut();

    platform::Sequence Pocetna_podesavanja();

private:
    bool duplicate_ = false;
};

}  // namespace fireline
