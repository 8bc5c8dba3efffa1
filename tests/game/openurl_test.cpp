/*
 * Runs an openUrl object for a single world step and reads the list of addresses the world
 * recorded, once with a main_init object in the scene and once without.
 */
#include <gtest/gtest.h>

#include "app/openUrl.h"
#include "platform/world.h"
#include "scene/main_init.h"

namespace {

using namespace platform;

TEST(OpenUrl, LeadsBackToTheMenuAndOpensTheStorePage) {
    World w;
    w.create_scene("test");
    GameObject* init = w.create_object("_init");
    init->add<fireline::main_init>();
    GameObject* link = w.create_object("full_edition");
    link->add<fireline::openUrl>();
    w.step(1.0 / 60);
    ASSERT_EQ(w.opened_urls().size(), 1u);
    EXPECT_EQ(w.opened_urls()[0], "https://play.google.com/store/apps/details?id=com.corvalen.mavrolith");
    EXPECT_DOUBLE_EQ(w.time().time_scale, 1.0) << "btn_menu_back ran";
}

// No _init object is created, so opening the page must not depend on finding one.
TEST(OpenUrl, WithoutTheGunControllerItStillOpensThePage) {
    World w;
    w.create_scene("test");
    w.create_object("full_edition")->add<fireline::openUrl>();
    w.step(1.0 / 60);
    EXPECT_EQ(w.opened_urls().size(), 1u);
}

}  // namespace
