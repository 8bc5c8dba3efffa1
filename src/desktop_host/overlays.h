#pragma once
// The desktop host's own screens, standing in for the phone's system screens: a reward video, the leaderboard,
// the camera prompt, a short notice and the torch flash. Each sits on the root of a template under
// templates/desktop, on a canvas above the game, and runs on real time so the game's slow motion never slows them.

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "platform/ui/graphic.h"
#include "state/drill_results.h"

namespace fireline {

// A short card the player can watch to the end or close early; `done` hears which, once.
class DesktopVideoCard : public platform::Component {
public:
    float seconds = 5;
    platform::Ref<platform::Image> bar;
    platform::Ref<platform::Text> countdown;
    platform::Ref<platform::GameObject> reel;
    std::vector<platform::SpriteRef> shots;  // the reel's pictures, each panned across in turn
    std::function<void(bool watched)> done;

    static void describe(platform::Describe<DesktopVideoCard>& d);
    void update() override;
    void Close();

private:
    void finish(bool watched);
    double elapsed_ = 0;
    bool finished_ = false;
};

struct BoardRow {
    std::string name;
    long long score = 0;
    std::string detail;  // a drill's time and hits; "" on the rounds board
};

// One gun's board of one drill.
struct GunBoard {
    std::string gun;    // its slug
    std::string shown;  // its name as the catalogue shows it
    std::vector<BoardRow> rows;
};

// What the leaderboard screen shows: the rounds board, and per drill (in kDrills order) a board per gun.
struct Boards {
    std::vector<BoardRow> rounds;
    std::array<std::vector<GunBoard>, kDrills.size()> drills;
};

// The boards, one at a time behind a row of tabs (the rounds board first, then each drill's, with its guns turned
// by arrows); highest first, the player's own row in amber. With a board server named, a drill's board has the
// world's top ten and the player's world rank beside it (the online panel), fetched when it is shown.
class DesktopLeaderboard : public platform::Component {
public:
    platform::Ref<platform::GameObject> board;
    platform::Ref<platform::GameObject> online;

    static void describe(platform::Describe<DesktopLeaderboard>& d);
    // Opens on tab (0 the rounds board, 1 + the drill's index), on gun's board where it has one; me's rows are
    // marked, and only a player signed out is asked to sign in.
    void show(Boards boards, const std::string& me, bool signed_in, int tab = 0, const std::string& gun = "");
    void Tab(int i);
    void NextGun() { turn(1); }
    void PrevGun() { turn(-1); }
    void Close();
    void update() override;

    int tab() const { return tab_; }
    // The gun whose board a drill's tab shows ("" on the rounds tab or with no runs).
    std::string gun() const;

private:
    void select(int tab, const std::string& gun);
    void turn(int by);
    void draw();
    void draw_online();
    Boards boards_;
    std::uint64_t online_seen_ = 0;  // the board client's generation drawn last
    bool online_fresh_ = false;      // the next drawing asks the server again
    std::string me_;
    std::string wanted_gun_;  // the gun a drill's tab opens on while none is shown
    bool signed_in_ = false;
    int tab_ = 0;
    std::size_t gun_ = 0;
};

// A yes/no question; `done` hears the answer once.
class DesktopDialog : public platform::Component {
public:
    std::function<void(bool yes)> done;

    static void describe(platform::Describe<DesktopDialog>& d);
    void Allow() { answer(true); }
    void Deny() { answer(false); }

private:
    void answer(bool yes);
    bool answered_ = false;
};

// A line at the bottom of the screen that fades out.
class DesktopNotice : public platform::Component {
public:
    float seconds = 2.5f;
    platform::Ref<platform::Text> label;
    platform::Ref<platform::Image> box;

    static void describe(platform::Describe<DesktopNotice>& d);
    void show(const std::string& text);
    void update() override;

private:
    double left_ = 0;
};

// A bright wash over the screen that dies away; a new pulse restarts it.
class DesktopFlash : public platform::Component {
public:
    float seconds = 0.18f;
    platform::Ref<platform::Image> picture;

    static void describe(platform::Describe<DesktopFlash>& d);
    void pulse();
    void update() override;

private:
    double left_ = 0;
    float alpha_ = -1;  // the picture's own alpha, read on the first pulse
};

}  // namespace fireline
