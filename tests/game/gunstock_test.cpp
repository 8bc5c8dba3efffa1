// The swinging stock and the zoom of the grenade-launcher stock.

#include <gtest/gtest.h>

#include "../fixtures/weapons/mech2/stage.h"
#include "platform/anim/animation.h"
#include "weapons/shared/gunstock.h"

namespace {

using namespace platform;
using fireline::gunstock;

// Builds one weapon template and keeps the component of its "stock" child. The constructor then
// runs frames() once, so a test starts from a stage that has already stepped.
struct StockStage : mech2::Stage {
    gunstock* stock = nullptr;
    explicit StockStage(const char* tpl) {
        stock = weapon(tpl)->child("stock")->get<gunstock>();
        frames();
    }
    Camera* cam() { return w->main_camera(); }
    // A full tap at one fixed screen point, press and then release. The view has already moved one
    // frame's worth when this returns, as the smooth-speed test measures.
    void tap() {
        press(screen({6, -2}));
        release();
    }
};

TEST(Gunstock, EachTapSwingsTheStock) {
    // The state flag is static and outlives each stage. Both rounds expect it false at the start,
    // and the second tap brings it back to false before the next template is built.
    for (const char* tpl : {"stock", "stock_m203"}) {
        StockStage s(tpl);
        const bool m203 = std::string(tpl) == "stock_m203";
        auto* anim = s.find("Drska_Levo")->get<Animation>();
        EXPECT_FALSE(gunstock::drska);
        const std::size_t m = s.mark();
        s.tap();
        EXPECT_TRUE(gunstock::drska) << tpl;
        EXPECT_FLOAT_EQ(anim->state("Gunstock")->speed, 1);
        EXPECT_FLOAT_EQ(s.stock->targetOrtho, m203 ? 3.7f : 5) << tpl;
        // At 5 units a second the 1.3 units from 5 to 3.7 take 0.26 s, so one second leaves the
        // view at rest on its target.
        s.seconds(1);
        EXPECT_FLOAT_EQ(s.cam()->orthographicSize, m203 ? 3.7f : 5) << tpl;
        s.tap();
        EXPECT_FALSE(gunstock::drska) << tpl;
        EXPECT_FLOAT_EQ(anim->state("Gunstock")->speed, -1);
        s.seconds(1);
        EXPECT_FLOAT_EQ(s.cam()->orthographicSize, 5) << tpl;
        // The mark was set before the first tap, so two sounds in all means one for each swing,
        // opening and closing.
        EXPECT_EQ(s.sounds_since(m).size(), 2u) << tpl;
    }
}

TEST(Gunstock, ViewFollowsAtTheSmoothSpeed) {
    StockStage s("stock_m203");
    s.tap();
    // 5 view units a second: 1/12 of a unit per frame, from the frame of the release on.
    EXPECT_NEAR(s.cam()->orthographicSize, 5 - 5.0f / 60, 1e-4);
    s.frames();
    EXPECT_NEAR(s.cam()->orthographicSize, 5 - 5.0f / 60 * 2, 1e-4);
}

TEST(Gunstock, WheelZoomStopsAtTheZoomButtonSizes) {
    StockStage s("stock_m203");
    s.cam()->orthographicSize = 3.95f;  // between the button's sizes, so the wheel acts
    s.w->input().set_scroll(10);
    s.frames();
    EXPECT_FLOAT_EQ(s.stock->targetOrtho, 2) << "clamped to minOrtho";
    s.seconds(1);
    EXPECT_FLOAT_EQ(s.cam()->orthographicSize, 2);
    // At 2 the wheel no longer acts.
    s.w->input().set_scroll(-20);
    s.frames();
    EXPECT_FLOAT_EQ(s.cam()->orthographicSize, 2);
    EXPECT_FLOAT_EQ(s.stock->targetOrtho, 2);
}

TEST(Gunstock, WheelIsIgnoredWithoutTheLauncher) {
    StockStage s("stock");
    s.w->input().set_scroll(3);
    s.frames(10);
    EXPECT_FLOAT_EQ(s.cam()->orthographicSize, 5);
}

}  // namespace
