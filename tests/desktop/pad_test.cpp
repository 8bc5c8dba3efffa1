// The game played with a game controller through the real SDL back end: SDL's virtual joystick stands in for a
// controller, plugged in and out while the window runs frames.

#include <filesystem>
#include <memory>
#include <string>

#include <SDL.h>
#include <gtest/gtest.h>

#include "desktop_game.h"
#include "desktop_host/desktop_host.h"
#include "menu/pad_focus.h"
#include "platform/audio/sound_log.h"
#include "platform/backend/sdl/sdl_front_end.h"
#include "platform/session.h"
#include "platform/store/settings_store.h"
#include "platform/ui/rect_transform.h"
#include "platform/world.h"
#include "weapons/mg/kalasLock.h"
#include "weapons/mg/mg_clip_script.h"
#include "weapons/mg/mg_gizmo.h"
#include "weapons/mg/mg_swipeHoriz.h"
#include "weapons/shared/mg_bulletsNo.h"

namespace {

namespace fs = std::filesystem;
using namespace platform;

constexpr const char* kShot = "weapons/mg6/shot";

struct PadGame : fireline_test::DesktopGame {
    GameObject* focused() {
        GameObject* o = w().find("_pad");
        auto* f = o ? o->get<fireline::PadFocus>() : nullptr;
        return f ? f->focused.get() : nullptr;
    }
    bool ring_shown() {
        GameObject* top = w().find_path("_pad/ring/top");
        return top && top->active_in_hierarchy();
    }
    int shots() const { return static_cast<int>(const_cast<PadGame*>(this)->w().service<SoundLog>().count(kShot)); }

    // The MG6 in the gun view, loaded, cocked and on automatic.
    void ready_gun() {
        w().find_path("InitMenu/Panel_main-menu2")->send("choose", Arg(1));
        frames(20);
        ASSERT_NE(w().find("InitMenuMain"), nullptr) << "the gun view is up";
        fireline::mg_bulletsNo::Bullets = 30;
        fireline::mg_gizmo::OnceReloaded = true;
        fireline::mg_clip_script::clip = true;
        fireline::kalasLock::locked = true;
        fireline::kalasLock::semi = fireline::kalasLock::auto_ = false;
        fireline::mg_swipeHoriz::locked = false;
        fireline::mg_swipeHoriz::auto_ = true;
    }
    void window_event(Uint8 event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        e.window.windowID = SDL_GetWindowID(fe->window());
        SDL_PushEvent(&e);
    }

    // Loading screen, then A twice: the first takes the focus to the continue button, the second presses it.
    void into_menu() {
        for (int i = 0; i < 300 && !stopped && !w().find("ContinueBtn"); ++i) frames(1);
        ASSERT_NE(w().find("ContinueBtn"), nullptr);
        button(SDL_CONTROLLER_BUTTON_A, true);
        frames(1);
        EXPECT_TRUE(w().input().key("pad_a")) << "the button arrives as a key";
        button(SDL_CONTROLLER_BUTTON_A, false);
        frames(2);
        ASSERT_NE(focused(), nullptr);
        EXPECT_EQ(focused()->name(), "ContinueBtn");
        tap(SDL_CONTROLLER_BUTTON_A);
        for (int i = 0; i < 200 && !stopped && !w().find("Panel_main-menu1"); ++i) frames(1);
        ASSERT_NE(w().find("Panel_main-menu1"), nullptr);
        // The start-up settings load closes its panel after a second.
        for (int i = 0; i < 100000 && !stopped && w().find("PanelSettings"); ++i) frames(1);
    }
};

TEST_F(PadGame, TheDpadMovesAVisibleFocusRingInTheMenu) {
    plug();
    into_menu();
    tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    GameObject* first = focused();
    ASSERT_NE(first, nullptr) << "the first press picks a control";
    EXPECT_TRUE(ring_shown());
    tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    GameObject* second = focused();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_LT(second->get<RectTransform>()->screen_center().y, first->get<RectTransform>()->screen_center().y)
        << "down is down";
    // A presses what has the focus: PLAY opens the line-up.
    for (int i = 0; i < 10 && focused() && focused()->name() != "btn_play"; ++i) tap(SDL_CONTROLLER_BUTTON_DPAD_UP);
    ASSERT_NE(focused(), nullptr);
    tap(SDL_CONTROLLER_BUTTON_A);
    frames(5);
    EXPECT_NE(w().find("Panel_main-menu2"), nullptr);
}

// Both fire controls, held: shots with their sound, a round gone for each; unplugged mid-burst, the fire stops.
TEST_F(PadGame, EachFireControlFiresAndUnpluggingMidBurstStopsIt) {
    const struct {
        const char* name;
        bool trigger;  // the right trigger, else A
    } cases[] = {{"right trigger", true}, {"A", false}};
    plug();
    into_menu();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!stick) {
            plug();
            tap(SDL_CONTROLLER_BUTTON_B);  // back from the last case's gun view to the line-up
            frames(5);
        }
        ready_gun();
        const int before = shots();
        if (c.trigger) trigger(true);
        else button(SDL_CONTROLLER_BUTTON_A, true);
        seconds(0.5);
        const int burst = shots() - before;
        EXPECT_GT(burst, 1) << "held, it is a finger resting on the fire button";
        EXPECT_EQ(30 - fireline::mg_bulletsNo::Bullets, burst) << "every shot heard is a round fired";
        unplug();
        frames(2);
        EXPECT_LE(shots() - before, burst + 1) << "the controller gone, the fire stops";
        const int after = shots();
        seconds(0.5);
        EXPECT_EQ(shots(), after);
    }
}

// Focus lost, or the window minimised: the same stop, the same clean return.
TEST_F(PadGame, LookingAwayStopsGameTimeAndTheTriggerAndComingBackFiresNothing) {
    const struct {
        const char* name;
        Uint8 away, back;
    } cases[] = {{"focus lost", SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED},
                 {"minimised", SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED}};
    plug();
    into_menu();
    ready_gun();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int start = shots();
        trigger(true);
        seconds(0.3);
        ASSERT_GT(shots(), start);
        window_event(c.away);
        frames(1);
        const double time = w().time().time, real = w().time().realtime;
        const std::uint64_t frame = w().time().frame;
        const int fired = shots();
        frames(10);  // SDL_Delay between looks: a good half second of the player away
        EXPECT_EQ(w().time().frame, frame) << "no frame while away";
        EXPECT_EQ(w().time().time, time);
        EXPECT_EQ(w().time().realtime, real) << "real-time waits stand still too";
        EXPECT_EQ(shots(), fired);
        // Back with the trigger still pulled: nothing fires until it is pulled again, and time carries on from
        // where it stopped without catching up.
        window_event(c.back);
        frames(1);
        EXPECT_LT(w().time().realtime - real, 0.1) << "no burst of catch-up time";
        seconds(0.3);
        EXPECT_EQ(shots(), fired);
        trigger(false);
        frames(2);
        trigger(true);
        seconds(0.3);
        EXPECT_GT(shots(), fired) << "a fresh pull fires";
        trigger(false);
        frames(2);
        fireline::mg_bulletsNo::Bullets = 30;
    }
}

}  // namespace
