// Changing a part action's key or button in the Controls group's list, through the real SDL window: the new
// input is pressed, a clash is refused, the choice outlives a restart and the first-use caption names it; keys are
// bound by place, so an AZERTY layout's number row holds the tool buttons and its own key names are shown; a
// controller works the list with the focus ring.

#include <SDL.h>

#include "controls/part_actions.h"
#include "desktop_game.h"
#include "desktop_host/controls.h"
#include "menu/pad_focus.h"
#include "platform/ui/graphic.h"

namespace {

using namespace fireline_test;

struct Remap : DesktopGame {
    Remap() { frame_length = 1.0 / 60; }

    void into_menu() {
        for (int i = 0; i < 600 && !stopped && !w().find_path("InitMenu/Panel_main-menu1"); ++i) {
            if (GameObject* c = w().find("ContinueBtn"); c && i % 30 == 29) c->send("OnPointerClick");
            frames(1);
        }
        ASSERT_NE(w().find_path("InitMenu/Panel_main-menu1"), nullptr) << "past the loading screen";
        seconds(1.2);  // the start-up settings load opens and closes its panel
    }
    std::string text_of(const std::string& path) {
        GameObject* o = w().find_path(path);
        auto* t = o ? o->get<Text>() : nullptr;
        return t ? t->text : std::string("(no " + path + ")");
    }
    std::string message() { return text_of("PanelSettings/keys/message/text"); }
    std::string shown(const char* action, const char* column) {
        return text_of(std::string("PanelSettings/keys/row_") + action + "/" + column + "/text");
    }
    void click(const std::string& path) {
        GameObject* o = w().find_path(path);
        ASSERT_NE(o, nullptr) << path;
        o->send("OnPointerClick");
        frames(2);
    }
    void open_list() {
        click("InitMenu/Panel_main-menu1/btn_settings");
        click("PanelSettings/controls/btn_keys");
        GameObject* list = w().find_path("PanelSettings/keys");
        ASSERT_TRUE(list && list->active_in_hierarchy());
    }
    std::string caption() {
        GameObject* box = w().find_path("InitMenuMain/guide/box");
        return box && box->active_in_hierarchy() ? text_of("InitMenuMain/guide/box/text") : std::string();
    }
    std::string counter() { return text_of("InitMenuMain/gui_bullets/txt_bullets_num"); }
    void open_mg6() {
        w().find_path("InitMenu/Panel_main-menu2")->send("choose", Arg(1));
        for (int i = 0; i < 200 && !stopped && caption().empty(); ++i) frames(1);
    }
    GameObject* focused() {
        GameObject* o = w().find("_pad");
        auto* f = o ? o->get<fireline::PadFocus>() : nullptr;
        return f ? f->focused.get() : nullptr;
    }
    bool focus_is(const std::string& path) {
        const std::string at = focused() ? focused()->path() : "";
        return at.size() >= path.size() && at.compare(at.size() - path.size(), path.size(), path) == 0;
    }
    // The d-pad moves the ring until it rests on `path` (each way in turn, as a player looks for it).
    bool ring_to(const std::string& path) {
        const SDL_GameControllerButton ways[] = {SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
                                                 SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_BUTTON_DPAD_LEFT};
        for (SDL_GameControllerButton way : ways)
            for (int i = 0; i < 12 && !stopped; ++i) {
                if (focus_is(path)) return true;
                tap(way);
            }
        return focus_is(path);
    }
};

TEST_F(Remap, AReboundReloadKeyWorksAfterARestartAndTheCaptionNamesIt) {
    into_menu();
    open_list();
    EXPECT_EQ(shown("magazine", "key"), "R");
    click("PanelSettings/keys/row_magazine/key");
    EXPECT_NE(message().find("Press a key for Load or unload"), std::string::npos) << message();
    EXPECT_EQ(shown("magazine", "key"), "...");
    key_tap(SDL_SCANCODE_Q);
    EXPECT_EQ(shown("magazine", "key"), "Q");
    EXPECT_EQ(message(), "Load or unload is now on Q");
    // Quit as a player does, and come back.
    restart();
    into_menu();
    open_mg6();
    key_tap(SDL_SCANCODE_LSHIFT);  // the keyboard is in the player's hands
    EXPECT_EQ(caption(), "Step 1 of 4: Load the magazine \u2014 key Q");
    key_tap(SDL_SCANCODE_R);
    seconds(0.8);
    EXPECT_EQ(counter(), "0/30") << "R works nothing now";
    key_tap(SDL_SCANCODE_Q);
    seconds(0.8);
    EXPECT_EQ(counter(), "30/30");
}

// A key another action holds, or one that is fixed, is refused with the reason and the list keeps waiting; Esc
// keeps what was there; the defaults button puts every action back.
TEST_F(Remap, AClashIsRefusedAndTheDefaultsComeBackInOnePress) {
    into_menu();
    open_list();
    const struct {
        SDL_Scancode key;
        const char* says;
    } refused[] = {{SDL_SCANCODE_C, "C is taken by Charging handle"}, {SDL_SCANCODE_3, "3 is taken by tool button 3"}};
    click("PanelSettings/keys/row_magazine/key");
    for (const auto& r : refused) {
        SCOPED_TRACE(r.says);
        key_tap(r.key);
        EXPECT_EQ(message().rfind(r.says, 0), 0u) << message();
        EXPECT_EQ(shown("magazine", "key"), "...") << "still waiting";
        EXPECT_EQ(fireline::binding(w(), "magazine").key, "r");
        EXPECT_EQ(fireline::binding(w(), "handle").key, "c");
    }
    key_tap(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(message(), "Load or unload keeps R");
    EXPECT_TRUE(w().find_path("PanelSettings")->active_in_hierarchy()) << "Esc answered the list, not the panel";
    click("PanelSettings/keys/row_handle/key");
    key_tap(SDL_SCANCODE_V);
    EXPECT_EQ(shown("handle", "key"), "V");
    click("PanelSettings/keys/btn_defaults");
    EXPECT_EQ(shown("handle", "key"), "C");
    EXPECT_EQ(fireline::binding(w(), "handle").key, "c");
    // Closing the settings closes the list: the panel opens at its groups next time.
    key_tap(SDL_SCANCODE_ESCAPE);
    EXPECT_FALSE(w().find_path("PanelSettings")->active_in_hierarchy());
    click("InitMenu/Panel_main-menu1/btn_settings");
    EXPECT_FALSE(w().find_path("PanelSettings/keys")->active_self());
    restart();
    EXPECT_EQ(fireline::binding(w(), "handle").key, "c") << "the defaults were kept";
}

// What an AZERTY layout types for each place on the keyboard (SDL's own names elsewhere).
std::int32_t azerty(int scancode) {
    switch (scancode) {
    case SDL_SCANCODE_Q: return SDLK_a;
    case SDL_SCANCODE_A: return SDLK_q;
    case SDL_SCANCODE_W: return SDLK_z;
    case SDL_SCANCODE_Z: return SDLK_w;
    case SDL_SCANCODE_SEMICOLON: return SDLK_m;
    case SDL_SCANCODE_M: return SDLK_COMMA;
    case SDL_SCANCODE_1: return SDLK_AMPERSAND;
    case SDL_SCANCODE_2: return 0xe9;  // é
    case SDL_SCANCODE_3: return SDLK_QUOTEDBL;
    case SDL_SCANCODE_4: return SDLK_QUOTE;
    case SDL_SCANCODE_5: return SDLK_LEFTPAREN;
    default: return SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(scancode));
    }
}

TEST_F(Remap, OnAnAzertyKeyMapTheNumberRowHoldsTheToolButtonsAndKeysShowTheirOwnNames) {
    fe->layout = azerty;
    into_menu();
    open_mg6();
    // Its 4 types an apostrophe: the place is tool button 4's, the MG6's magazine.
    key_tap(SDL_SCANCODE_4, SDLK_QUOTE);
    seconds(0.8);
    EXPECT_EQ(counter(), "30/30");
    // The key at the place a US keyboard calls Q prints A here, and is shown so.
    w().find_path("InitMain/_init")->send("btn_menu_back");
    frames(3);
    w().find_path("InitMenu/Panel_main-menu2")->send("sakri_Menu2");
    w().find_path("InitMenu/Panel_main-menu2")->send("prikazi_Menu1");
    frames(2);
    open_list();
    click("PanelSettings/keys/row_selector/key");
    key_tap(SDL_SCANCODE_Q, SDLK_a);
    EXPECT_EQ(fireline::binding(w(), "selector").key, "q");
    EXPECT_EQ(shown("selector", "key"), "A");
    EXPECT_EQ(message(), "Selector is now on A");
    click("PanelSettings/keys/row_magazine/key");
    key_tap(SDL_SCANCODE_SEMICOLON, SDLK_m);
    EXPECT_EQ(shown("magazine", "key"), "M") << "AZERTY's M sits where a US keyboard has ;";
    EXPECT_EQ(fireline::binding(w(), "magazine").key, "semicolon");
    EXPECT_EQ(shown("motor", "key"), ",") << "the motor keeps its place, which prints a comma here";
}

TEST_F(Remap, TheFocusRingWorksTheListWithAController) {
    plug();
    into_menu();
    tap(SDL_CONTROLLER_BUTTON_START);
    frames(2);
    ASSERT_TRUE(w().find_path("PanelSettings")->active_in_hierarchy());
    ASSERT_TRUE(ring_to("PanelSettings/controls/btn_keys"));
    tap(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(w().find_path("PanelSettings/keys")->active_in_hierarchy());
    ASSERT_TRUE(ring_to("PanelSettings/keys/row_magazine/pad"));
    tap(SDL_CONTROLLER_BUTTON_A);
    EXPECT_NE(message().find("Press a controller button for Load or unload"), std::string::npos) << message();
    tap(SDL_CONTROLLER_BUTTON_Y);
    EXPECT_EQ(message().rfind("Y is taken by Charging handle", 0), 0u) << message();
    tap(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    EXPECT_EQ(fireline::binding(w(), "magazine").pad, "pad_left");
    EXPECT_EQ(shown("magazine", "pad"), "d-pad left");
    EXPECT_TRUE(focus_is("PanelSettings/keys/row_magazine/pad")) << "the press that bound it did not move the ring";
}

}  // namespace
