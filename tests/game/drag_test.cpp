// The movable weapon body: dragged only while zoomed in, blocking the triggers for as long as it is held,
// and sweeping loose shells away when it appears.

#include <gtest/gtest.h>

#include "../fixtures/weapons/mech2/stage.h"
#include "scene/btn_Zoom.h"
#include "weapons/touch/_drag.h"

namespace {

using namespace platform;
using fireline::_drag;

TEST(Drag, MovesOnlyWhileZoomedIn) {
    struct Case {
        int zoom;
        Vec3 expected;
    };
    const Case cases[] = {{0, {0, 0, 1}}, {1, {1, 0.5f, 1}}, {2, {1, 0.5f, 1}}};
    for (const Case& c : cases) {
        mech2::Stage s;
        fireline::btn_Zoom::zoom_ratio = c.zoom;
        GameObject* body = s.weapon("drag");
        s.frames();
        // Grab off centre: the grip point stays under the finger.
        s.press(s.screen({0.5f, 0.5f}));
        EXPECT_TRUE(_drag::prstDole);
        s.move(s.screen({1.0f, 0.75f}));
        s.move(s.screen({1.5f, 1.0f}));
        EXPECT_TRUE(_drag::prstDole) << "the triggers stay silent at any zoom";
        s.release();
        EXPECT_FALSE(_drag::prstDole);
        const Vec3 p = body->position();
        EXPECT_NEAR(p.x, c.expected.x, 1e-3) << "zoom " << c.zoom;
        EXPECT_NEAR(p.y, c.expected.y, 1e-3) << "zoom " << c.zoom;
        EXPECT_NEAR(p.z, c.expected.z, 1e-3) << "zoom " << c.zoom;
    }
}

TEST(Drag, ActivationRemovesLooseShellsAndRounds) {
    mech2::Stage s;
    const char* names[] = {"m16_shell(Clone)",           "t21_bullet(Clone)", "ShellAnimHold(Clone)",
                           "AnimHold_Bullet_Rif(Clone)", "flash(Clone)",      "ShellAnimHold"};
    for (const char* n : names) s.w->create_object(n);
    s.weapon("drag");
    s.frames();
    for (const char* n : names) {
        const std::string name = n;
        const bool loose = name.find("(Clone)") != std::string::npos && name != "flash(Clone)";
        EXPECT_EQ(s.find(name) == nullptr, loose) << name;
    }
}

}  // namespace
