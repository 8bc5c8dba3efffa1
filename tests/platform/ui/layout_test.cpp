/*
 * Checks the arithmetic that turns a screen size and a set of anchors into pixels. The scale
 * factor is tested first as a plain function, then a table of placements is laid out on a canvas
 * at several aspect ratios and compared with rects worked out by hand. Later tests nest, resize,
 * turn and flatten elements, reading the rect back straight after each change with no frame run in
 * between. Screen coordinates start at the bottom left and y grows upwards.
 */
#include <cmath>
#include <functional>

#include "ui_fixture.h"

namespace fireline_test {
namespace {

// Compares the four edges one by one with a tolerance of a twentieth of a pixel, enough for float
// rounding. The checks don't stop the test, so one bad rect shows all its wrong edges.
void expect_rect(const UiRect& got, Vec2 min, Vec2 max, const std::string& what) {
    constexpr float tol = 0.05f;
    EXPECT_NEAR(got.min.x, min.x, tol) << what;
    EXPECT_NEAR(got.min.y, min.y, tol) << what;
    EXPECT_NEAR(got.max.x, max.x, tol) << what;
    EXPECT_NEAR(got.max.y, max.y, tol) << what;
}

// The expected scale is (w / 1920)^(1 - match) * (h / 1080)^match. For 2560x1080 at match 0.5 the
// ratios are 1.3333 and 1, and the root of their product is 1.1547. At match 0.25 the width counts
// three times as much as the height: 1024x768 gives 0.5333^0.75 * 0.7111^0.25 = 0.5731.
TEST(CanvasScale, WeightedGeometricMeanOfTheTwoRatios) {
    struct Case {
        float w, h, match, want;
    } cases[] = {
        {1920, 1080, 0.5f, 1.0f},        {1280, 720, 0.5f, 0.6666667f},   // same shape: every match agrees
        {1280, 720, 0.0f, 0.6666667f},   {2560, 1080, 0.0f, 1.3333333f},  // width only
        {2560, 1080, 1.0f, 1.0f},        {2560, 1080, 0.5f, 1.1547005f},  // height only, the mean
        {1440, 1080, 0.5f, 0.8660254f},  {1024, 768, 0.25f, 0.5731040f},
        {2560, 1080, -3.0f, 1.3333333f}, {2560, 1080, 7.0f, 1.0f},  // out of range: clamped
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Canvas::scale_for({c.w, c.h}, {1920, 1080}, c.match), c.want, 1e-5f)
            << c.w << "x" << c.h << " match " << c.match;
    // Nonsense in gives a usable scale, never a NaN or infinity that would blank the UI.
    EXPECT_NEAR(Canvas::scale_for({1920, 1080}, {0, -5}, 0.5f), 1.0f, 1e-6f);
    // For a screen of no size, such as a minimised window, only a finite result is asked for, not
    // a particular value.
    EXPECT_TRUE(std::isfinite(Canvas::scale_for({0, 0}, {1920, 1080}, 0.5f)));
    // Clamping with plain comparisons can let a NaN through. The answer expected here is the one
    // for an even 0.5 match.
    EXPECT_NEAR(Canvas::scale_for({2560, 1080}, {1920, 1080}, std::nanf("")), 1.1547005f, 1e-5f);
}

// Expanding takes the smaller of the two ratios. 1680x720 has 0.875 and 0.6667, so 0.6667 wins.
// The 0.5 match passed in must have no effect: with it, 1024x768 would give 0.6158 instead of
// 0.5333.
TEST(CanvasScale, ExpandFitsTheWholeReferenceAtEveryAspect) {
    struct Case {
        float w, h, want;
    } cases[] = {{1920, 1080, 1.0f},      {1280, 720, 0.6666667f}, {1024, 768, 0.5333333f},
                 {1680, 720, 0.6666667f}, {2560, 1080, 1.0f},      {720, 1280, 0.375f}};
    for (const Case& c : cases) {
        const float s = Canvas::scale_for({c.w, c.h}, {1920, 1080}, 0.5f, true);
        EXPECT_NEAR(s, c.want, 1e-5f) << c.w << "x" << c.h;
        // The reference area, scaled, may not stick out of the screen on either axis; the
        // hundredth of a pixel allows for rounding.
        EXPECT_LE(1920 * s, c.w + 0.01f);
        EXPECT_LE(1080 * s, c.h + 0.01f);
    }
}

TEST_F(UiWorld, BadReferenceResolutionIsReportedAndFallsBack) {
    make(2560, 1080);
    GameObject* o = w->create_object("Bad");
    auto* c = o->add<Canvas>();
    EXPECT_FALSE(logged("referenceResolution")) << "nothing is wrong yet";
    // The field is changed while the canvas is off, so the bad value is in place when the canvas
    // is enabled again and the report is looked for.
    c->set_enabled(false);
    c->referenceResolution = {0, 0};
    c->set_enabled(true);
    EXPECT_TRUE(logged("Bad: Canvas referenceResolution"));
    // 1.1547 is what a 1920x1080 reference at an even match gives on this screen, so a zero
    // reference ends up with that same scale.
    EXPECT_NEAR(c->scale_factor(), 1.1547005f, 1e-5f);
}

struct Resolution {
    int w, h;
    float scale;
};
// Each scale is the root of the width ratio times the height ratio against 1920x1080. For 1024x768
// that is sqrt(0.5333 * 0.7111) = 0.6158.
constexpr Resolution kResolutions[] = {
    {1440, 1080, 0.8660254f}, {1024, 768, 0.6158403f},  // 4:3
    {1920, 1080, 1.0f},       {1280, 720, 0.6666667f},  // 16:9
    {2560, 1080, 1.1547005f},                           // 21:9
};

// Anchors are fractions of the parent's rect. The size is the span between the anchors plus
// size_delta, and pos moves the pivot away from its anchor point; pos and size_delta are in canvas
// units, so they are multiplied by the scale while the anchor span is not.
struct Placement {
    const char* name;
    Vec2 anchor_min, anchor_max, pivot, pos, size_delta;
    // The expected screen rect from the screen size and the scale factor.
    std::function<UiRect(float w, float h, float s)> want;
};

TEST_F(UiWorld, ElementsSitWhereTheirAnchorsSayAtEveryAspect) {
    const Placement placements[] = {
        {"bottom left",
         {0, 0},
         {0, 0},
         {0, 0},
         {20, 30},
         {200, 100},
         [](float, float, float s) {
             return UiRect{{20 * s, 30 * s}, {220 * s, 130 * s}};
         }},
        {"top right",
         {1, 1},
         {1, 1},
         {1, 1},
         {-20, -30},
         {200, 100},
         [](float w, float h, float s) {
             // The pivot is the element's own top right corner, 20 and 30 units in from the
             // screen's. The 200x100 size then reaches left and down, which gives 220 and 130.
             return UiRect{{w - 220 * s, h - 130 * s}, {w - 20 * s, h - 30 * s}};
         }},
        {"top left",
         {0, 1},
         {0, 1},
         {0, 1},
         {10, -10},
         {50, 50},
         [](float, float h, float s) {
             return UiRect{{10 * s, h - 60 * s}, {60 * s, h - 10 * s}};
         }},
        {"bottom right",
         {1, 0},
         {1, 0},
         {1, 0},
         {-10, 10},
         {50, 50},
         [](float w, float, float s) {
             return UiRect{{w - 60 * s, 10 * s}, {w - 10 * s, 60 * s}};
         }},
        {"centre",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {300, 120},
         [](float w, float h, float s) {
             return UiRect{{w / 2 - 150 * s, h / 2 - 60 * s}, {w / 2 + 150 * s, h / 2 + 60 * s}};
         }},
        {"centre, pivot bottom left, offset",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {100, -50},
         {80, 40},
         [](float w, float h, float s) {
             // The pivot is the bottom left corner, so the offset places that corner and the size
             // is added to it: 100 + 80 = 180 across, -50 + 40 = -10 up.
             return UiRect{{w / 2 + 100 * s, h / 2 - 50 * s}, {w / 2 + 180 * s, h / 2 - 10 * s}};
         }},
        {"stretched with margins",
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {0, 0},
         {-40, -60},
         [](float w, float h, float s) {
             // With the anchors at opposite corners, size_delta is what the rect lacks of its
             // parent. The middle pivot shares it out evenly: 40 units become 20 on each side, 60
             // become 30 above and below.
             return UiRect{{20 * s, 30 * s}, {w - 20 * s, h - 30 * s}};
         }},
        {"top bar",
         {0, 1},
         {1, 1},
         {0.5f, 1},
         {0, 0},
         {0, 80},
         [](float w, float h, float s) {
             // Stretched across but not down: the width is the screen's with nothing added, while
             // the height is size_delta alone and hangs from the pivot at the top edge.
             return UiRect{{0, h - 80 * s}, {w, h}};
         }},
        {"left column",
         {0, 0},
         {0, 1},
         {0, 0.5f},
         {0, 0},
         {150, -100},
         [](float, float h, float s) {
             // The 100 units missing in height split into 50 at each end because the pivot is
             // halfway up; the width of 150 grows from the left edge.
             return UiRect{{0, 50 * s}, {150 * s, h - 50 * s}};
         }},
        {"middle half",
         {0.25f, 0.5f},
         {0.75f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {0, 40},
         [](float w, float h, float s) {
             // Anchors a quarter and three quarters across give half the screen's width, unscaled.
             // Only the height of 40 depends on the scale.
             return UiRect{{w / 4, h / 2 - 20 * s}, {3 * w / 4, h / 2 + 20 * s}};
         }},
    };
    for (const Resolution& r : kResolutions) {
        make(r.w, r.h);
        // Stops here on a wrong scale, since every expected rect below is built from it and would
        // fail for the same reason.
        ASSERT_NEAR(canvas->scale_factor(), r.scale, 1e-5f);
        const float W = static_cast<float>(r.w), H = static_cast<float>(r.h), s = r.scale;
        expect_rect(canvas->root_frame().screen_rect(), {0, 0}, {W, H}, "the canvas covers the screen");
        for (const Placement& p : placements) {
            auto* rt = element(p.name, nullptr, p.anchor_min, p.anchor_max, p.pivot, p.pos, p.size_delta)
                           ->get<RectTransform>();
            const UiRect want = p.want(W, H, s);
            const std::string what = std::string(p.name) + " at " + std::to_string(r.w) + "x" + std::to_string(r.h);
            expect_rect(rt->screen_rect(), want.min, want.max, what);
            EXPECT_NEAR(rt->screen_center().x, want.center().x, 0.05f) << what;
            EXPECT_NEAR(rt->screen_center().y, want.center().y, 0.05f) << what;
            EXPECT_TRUE(rt->contains(want.center())) << what;
            // One pixel beyond the top right corner on both axes, which is well over the rounding
            // error and must already count as outside.
            EXPECT_FALSE(rt->contains(want.max + Vec2(1, 1))) << what;
        }
    }
}

TEST_F(UiWorld, ChildrenLayOutInsideTheirParentAndPlainObjectsPassTheRectThrough) {
    make(1280, 720);  // scale 2/3
    GameObject* panel = element("panel", nullptr, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-300, -300});
    GameObject* group = w->create_object("group", panel);  // no RectTransform
    group->transform().local_position = {500, 500, 0};     // ignored: UI layout comes from rects
    GameObject* a = element("a", panel, {0, 1}, {0, 1}, {0, 1}, {30, -30}, {150, 60});
    GameObject* b = element("b", group, {0, 1}, {0, 1}, {0, 1}, {30, -30}, {150, 60});
    const float s = 2.0f / 3.0f;
    // The panel is inset 150 canvas units (100 pixels) on every side.
    expect_rect(panel->get<RectTransform>()->screen_rect(), {100, 100}, {1180, 620}, "panel");
    // Top left corner of both inner elements: 30 units is 20 pixels, so it lies at (120, 600). The
    // same numbers serve for "a" and "b" because the plain group between "b" and the panel adds
    // nothing.
    const Vec2 tl{100 + 30 * s, 620 - 30 * s};
    expect_rect(a->get<RectTransform>()->screen_rect(), {tl.x, tl.y - 60 * s}, {tl.x + 150 * s, tl.y}, "child");
    expect_rect(b->get<RectTransform>()->screen_rect(), {tl.x, tl.y - 60 * s}, {tl.x + 150 * s, tl.y}, "grandchild");
    UiFrame f;
    ASSERT_TRUE(ui_frame_of(*group, f));
    expect_rect(f.screen_rect(), {100, 100}, {1180, 620}, "a plain object has its parent's rect");

    // set_size keeps the anchors and fits the rect to the size asked for.
    auto* prt = panel->get<RectTransform>();
    // The panel still has its stretched anchors, so the size asked for has to come out despite a
    // span of 1920x1080 canvas units. 1000x400 units is about 667x267 pixels, centred on (640,
    // 360).
    prt->set_size({1000, 400});
    expect_rect(prt->screen_rect(), {640 - 1000 * s / 2, 360 - 400 * s / 2}, {640 + 1000 * s / 2, 360 + 400 * s / 2},
                "resized panel");
}

TEST_F(UiWorld, RotationAndScaleTurnTheRectAboutItsPivot) {
    GameObject* o = box("bar", {0, 0}, {200, 100});
    auto* rt = o->get<RectTransform>();
    o->set_local_euler({0, 0, 90});
    // The rect is asked for right after the turn, so it must follow the transform at once. Corner
    // 0 is the one that was bottom left before turning.
    const auto c = rt->screen_corners();
    // Bottom left (-100, -50) turns to (50, -100) about the centre of the screen.
    EXPECT_NEAR(c[0].x, 1010, 0.01f);
    EXPECT_NEAR(c[0].y, 440, 0.01f);
    expect_rect(rt->screen_rect(), {910, 440}, {1010, 640}, "rotated bounds");
    // 80 pixels above the centre: outside the lying bar, which reached only 50 up, and inside the
    // standing one, which reaches 100.
    EXPECT_TRUE(rt->contains({960, 620})) << "inside the standing bar";
    EXPECT_FALSE(rt->contains({1040, 540})) << "where the bar was before it turned";

    o->set_local_euler({0, 0, 0});
    o->transform().local_scale = {2, 2, 1};
    expect_rect(rt->screen_rect(), {760, 440}, {1160, 640}, "scaled");
    // Without any area even the pivot point, which lay inside at every other scale, must miss.
    o->transform().local_scale = {0, 0, 1};
    EXPECT_FALSE(rt->contains({960, 540})) << "squashed to nothing, it takes nothing";
}

// With no canvas above it an element has no frame to work from. Each query must still answer
// without crashing: no canvas, no frame, no hit and an empty rect.
TEST_F(UiWorld, AnElementOffEveryCanvasIsNowhere) {
    GameObject* loose = w->create_object("loose");
    auto* rt = loose->add<RectTransform>();
    EXPECT_EQ(rt->canvas(), nullptr);
    UiFrame f;
    EXPECT_FALSE(ui_frame_of(*loose, f));
    EXPECT_FALSE(rt->contains({0, 0}));
    EXPECT_FALSE(rt->contains({50, 50}));
    EXPECT_EQ(rt->screen_rect().size(), Vec2(0, 0));
}

}  // namespace
}  // namespace fireline_test
