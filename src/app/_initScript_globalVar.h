#pragma once
// The start-up object: holds the lifetime round count, runs the short settings load at start, runs the shared
// per-shot effects and takes the host's answer to the camera-permission request.

#include <string>

#include "host_facade/LeaderBoard.h"
#include "platform/registry.h"
#include "platform/ui/graphic.h"
#include "state/game_state.h"

namespace fireline {

class _initScript_globalVar : public SignInDisplay, public state::_initScript_globalVar {
public:
    static platform::Ref<_initScript_globalVar> instance;

    platform::SpriteRef SpriteDefLeader;
    platform::Ref<platform::Image> ImageForLeaderboard;
    platform::Ref<platform::Text> PlayerName;
    platform::Ref<platform::GameObject> settings1, settings2;

    static void describe(platform::Describe<_initScript_globalVar>& d);
    void awake() override;
    void on_enable() override;

    // Once per shot, from every trigger (their shot-effects hook, set at start-up). Throws what fails inside (a missing
    // switch list or menu controller, a failing host call); the triggers catch it and log it once a world, so the count
    // is always made first.
    static void a_PucajnEfekti(platform::World& w);

    // Host callback: "True" or "False", letter case ignored.
    void GivePremissionToCameraFromAS(const std::string& itsBool);

    // Leaderboard buttons, forwarded to the leaderboard facade.
    void GoToLeaderBoard(int i);
    void LogIn();
    void LogOut();

    platform::Sequence Pocetna_podesavanja();

    // The leaderboard facade shows the signed-in name and avatar here.
    bool show_name(const std::string& name) override;
    bool show_avatar(const platform::SpriteRef& picture) override;
    void show_signed_out(const std::string& label) override;

private:
    bool duplicate_ = false;
};

}  // namespace fireline
