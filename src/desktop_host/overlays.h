#pragma once
// The desktop host's own screens, standing in for the phone's system screens: a reward video, the leaderboard,
// the camera prompt, a short notice and the torch flash. Each sits on the root of a template under
// templates/desktop, on a canvas above the game, and runs on real time so the game's slow motion never slows them.

#include <functional>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "platform/ui/graphic.h"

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
};

// The best scores of one board, highest first; the player's own row in amber.
class DesktopLeaderboard : public platform::Component {
public:
    platform::Ref<platform::GameObject> board;

    static void describe(platform::Describe<DesktopLeaderboard>& d);
    void show(const std::vector<BoardRow>& rows, const std::string& me);
    void Close();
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
