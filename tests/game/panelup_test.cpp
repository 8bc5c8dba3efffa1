// The feed cover: opens while closed, closes only over an empty feed, and its two sounds.

#include <gtest/gtest.h>

#include "../fixtures/weapons/mech2/stage.h"
#include "weapons/mg/PanelUp.h"
#include "weapons/mg/mg_clip_script.h"

namespace {

using namespace platform;
using fireline::mg_clip_script;
using fireline::PanelUp;

// Taps a staged weapon's cover and feed at fixed screen points, then checks static flags, the two
// cover pictures and the clips played. The cover state lives in PanelUp::panelOpen and the belt
// state in mg_clip_script::clip, so each case builds a new stage and sets up its starting state
// before the tap under test.
const std::string kOn = "weapons/belt/cover_open";
const std::string kOff = "weapons/belt/cover_close";

struct CoverCase {
    const char* what;
    bool open, belt_in;
    std::vector<std::string> sounds;
    bool open_after;
    bool up_shown;  // the open-cover picture
};

TEST(PanelUp, TapRules) {
    const CoverCase cases[] = {
        {"closed opens", false, false, {kOn, kOff}, true, true},
        {"open and empty closes", true, false, {kOff, kOn}, false, false},
        {"open over a belt closes over it", true, true, {kOff, kOn}, false, false},
    };
    for (const CoverCase& c : cases) {
        mech2::Stage s;
        s.weapon("belt");
        s.frames();
        EXPECT_FALSE(PanelUp::panelOpen) << "a cover starts closed";
        EXPECT_TRUE(s.shown("PanelDown"));
        EXPECT_FALSE(s.shown("PanelUp"));
        if (c.open) {
            s.press(s.screen({2, -2}));
            s.release();
        }
        ASSERT_EQ(PanelUp::panelOpen, c.open);
        // Written straight to the static flag after any opening tap, so the case decides the belt
        // state the next tap meets.
        mg_clip_script::clip = c.belt_in;
        // Marked after the setup tap, so an open case compares only the closing pair, kOff then
        // kOn.
        const std::size_t m = s.mark();
        s.press(s.screen({2, -2}));
        s.release();
        std::vector<std::string> played;
        for (const auto& st : s.sounds_since(m)) played.push_back(st.clip);
        EXPECT_EQ(played, c.sounds) << c.what;
        EXPECT_EQ(PanelUp::panelOpen, c.open_after) << c.what;
        EXPECT_EQ(s.shown("PanelUp"), c.up_shown) << c.what;
        EXPECT_EQ(s.shown("PanelDown"), !c.up_shown) << c.what;
    }
}

TEST(PanelUp, OpenCoverLetsTheBeltMove) {
    mech2::Stage s;
    s.weapon("belt");
    s.frames();
    s.press(s.screen({2, -2}));
    s.release();
    // The second point is the belt's: with the cover up, this tap sets clip.
    s.press(s.screen({-2, -2}));
    s.release();
    EXPECT_TRUE(mg_clip_script::clip);
}

}  // namespace
