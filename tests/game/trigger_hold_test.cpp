// Who holds a trigger: the pointer that pressed it, or the fire button's own controls. A mouse resting on the
// trigger with no button down while another tool button's key is held fires nothing, and letting that key go
// leaves the trigger unpressed, so the next press on safe still clicks.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <unistd.h>

#include "platform/backend/headless/scenario.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kMenu = R"(fresh
seed 3
pref PrviPut string no
pref vr_Oruzja ints 0,1,2,3,4,5,6,7,8,9,10,11,12
boot
frames 100
tap Canvas/ContinueBtn
frames 3
seconds 1
)";

struct Case {
    const char* gun;
    const char* ready;    // opens the gun and gets it loaded, cocked and off safe
    const char* trigger;  // the trigger's object path
    const char* key;      // another tool button's key, held with the mouse resting on the trigger
    const char* before;   // the counter then
    const char* after;    // and after 60 frames of it
    const char* pressed;  // the trigger class's press flag
};

const Case kCases[] = {
    {"Colt M1895",
     R"(message InitMenu/Panel_main-menu2 choose 0
frames 12
tap InitMenuMain/panel_gun_menu/btn_gun_meny_7
tap InitMain/MasterParent/colt1895/clip/clipGO/belt_box
frames 20
tap InitMain/MasterParent/colt1895/cover_pivot/cover
tap InitMain/MasterParent/colt1895/rel_button
tap InitMain/MasterParent/colt1895/rel_button
swipe InitMain/MasterParent/colt1895/selector_pivot/lock/selector -80 0
frames 15
)",
     "InitMain/MasterParent/colt1895/trigger_pivot/trigger", "7", "50/50", "50/50", "mg_gatlingtrigger.pressed"},
    // Key 6 is the R-30's stock.
    {"R-30",
     R"(tap InitMenu/Panel_main-menu1/btn_play
frames 2
tap InitMenu/Panel_main-menu2/btn_prev
frames 2
tap InitMenu/Panel_main-menu2/MoreWeap/bonus_0
frames 30
tap InitMain/MasterParent/r30/clip
frames 30
tap InitMain/MasterParent/r30/rel_button
tap InitMain/MasterParent/r30/rel_button
tap InitMain/MasterParent/r30/lock/selector
frames 5
)",
     "InitMain/MasterParent/r30/trigger_pivot/trigger", "6", "30/30", "30/30", "trigger_script.pressed"},
    // Key 3 is the M60's handle: pulled on a cocked gun it throws the chambered round out, the one round it costs.
    {"M60",
     R"(tap InitMenu/Panel_main-menu1/btn_play
frames 2
tap InitMenu/Panel_main-menu2/btn_prev
frames 2
tap InitMenu/Panel_main-menu2/MoreWeap/bonus_1
frames 30
tap InitMain/MasterParent/m60/kick/clip_full
frames 30
press InitMain/MasterParent/m60/kick/rel_button
frames 5
release
frames 20
)",
     "InitMain/MasterParent/m60/kick/trigger_pivot/trigger", "3", "100/100", "99/100", "trigger_script_m60.pressed"},
};

TEST(TriggerHold, AnotherToolButtonsKeyNeverFiresATriggerUnderARestingMouse) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.gun);
        const std::string counter = "expect-object InitMenuMain/gui_bullets/txt_bullets_num /text ";
        std::string script = std::string(kMenu) + c.ready;
        script += counter + "\"" + c.before + "\"\n";
        script += "move " + std::string(c.trigger) + "\nframes 2\n";
        script += "keydown " + std::string(c.key) + "\nframes 60\nkeyup " + c.key + "\nframes 30\n";
        script += counter + "\"" + c.after + "\"\n";
        script += "expect-static " + std::string(c.pressed) + " false\n";
        const fs::path data = fs::temp_directory_path() / ("fireline-trigger-hold-" + std::to_string(::getpid()));
        std::ostringstream err;
        {
            platform::ScenarioRunner runner({FIRELINE_CONTENT_DIR, FIRELINE_ASSET_DIR, data, 1920, 1080}, err);
            EXPECT_EQ(runner.run_text(script), 0) << err.str();
        }
        std::error_code ec;
        fs::remove_all(data, ec);
    }
}

}  // namespace
