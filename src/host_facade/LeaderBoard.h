#pragma once
// The one online leaderboard (lifetime rounds fired) and the sign-in around it. The host signs in and out,
// submits, shows the board and saves the player's avatar into a folder the game names; this facade wraps those
// calls, keeps the signed-in flag and puts the name and avatar on the menu's leaderboard button.

#include <string>

#include "platform/registry.h"
#include "platform/ui/graphic.h"

namespace fireline {

// Where the menu shows who is signed in: the start-up object's name label and avatar. That object sits floors
// above this facade, so it lends itself through the world's SignInDisplaySlot while it lives.
class SignInDisplay : public platform::Component {
public:
    // False when there is no label or image to show it on.
    virtual bool show_name(const std::string& name) = 0;
    virtual bool show_avatar(const platform::SpriteRef& picture) = 0;
    // The default avatar and the given text on the label.
    virtual void show_signed_out(const std::string& label) = 0;
};
struct SignInDisplaySlot {
    platform::Ref<SignInDisplay> display;
};

class LeaderBoard : public platform::Component {
public:
    static bool Login;
    static std::string iconPath;

    static constexpr const char* kIconFolder = "UserIcon";

    static void describe(platform::Describe<LeaderBoard>& d);
    void on_enable() override;

    // Signed in: signs out instead, so the menu's button toggles.
    static void LogIn(platform::World& w);
    // The flag changes only when the host calls back.
    static void LogOut(platform::World& w);
    static void LeaderboardOpen(platform::World& w, int i);
    // Sent as "<score>_<board>".
    static void AddScore(platform::World& w, const std::string& AddScore, int whatleaderboard);

    // Called by name on the object (menu buttons and the menu controller).
    void LogIn() { LogIn(world()); }
    void LeaderboardOpen(int i) { LeaderboardOpen(world(), i); }
    void SendImagePath(const std::string& none);

    // Host callbacks.
    void IsLogIn(const std::string& name);
    void LogOut(const std::string& name);
    void UpdatePic(const std::string& imgname);

    platform::Sequence FetchImage(std::string imageName);
};

}  // namespace fireline
