#pragma once
// The game in a real SDL window (offscreen, software renderer) with the desktop's host, for tests that play it
// as a player does: keys and mouse as SDL events, a game controller through SDL's virtual joystick.

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include <SDL.h>
#include <gtest/gtest.h>

#include "desktop_host/desktop_host.h"
#include "platform/backend/sdl/sdl_front_end.h"
#include "platform/session.h"
#include "platform/store/settings_store.h"
#include "platform/world.h"

namespace fireline_test {

namespace fs = std::filesystem;
using namespace platform;

struct DesktopGame : ::testing::Test {
    fs::path dir;
    std::unique_ptr<SdlFrontEnd> fe;
    std::unique_ptr<Session> session;
    int pad = -1;                   // the virtual joystick's device index
    SDL_Joystick* stick = nullptr;  // our handle on it, to move its buttons
    bool stopped = false;

    // Set before SetUp runs: the window's options beyond the test defaults.
    double frame_length = 0;
    int width = 1280, height = 720;

    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        // An offscreen window never has the keyboard focus, and SDL keeps controllers quiet without it.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        dir = fs::path(testing::TempDir()) / ("fireline_desktop_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        {
            // A returning player with every gun: no first-run screens in the way.
            Log quiet;
            SettingsStore st(quiet);
            st.open(dir / "settings.db");
            st.set_string("PrviPut", "no");
            st.set_ints("vr_Oruzja", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
            st.save();
        }
        launch();
    }
    void launch() {
        WindowOptions o;
        o.config_dir = dir;
        o.software_renderer = true;
        o.vsync = false;
        o.sound = false;  // the world's own voices: every start is in its sound log
        o.frame_length = frame_length;
        o.width = width, o.height = height;
        fe = std::make_unique<SdlFrontEnd>(o);
        ASSERT_TRUE(fe->open());
        SessionConfig cfg;
        cfg.content_dir = FIRELINE_CONTENT_DIR;
        cfg.asset_dir = FIRELINE_ASSET_DIR;
        cfg.data_dir = dir;
        session = std::make_unique<Session>(cfg);
        ASSERT_TRUE(session->boot([](World& w) { return std::make_unique<fireline::DesktopHost>(w); },
                                  [&](World& w) { fe->attach(w); }));
    }
    // Quits as the player does and starts the game again on the same data folder.
    void restart() {
        fe->detach(w());
        session->quit();
        session.reset();
        fe.reset();
        stopped = false;
        launch();
    }
    void TearDown() override {
        unplug();
        if (session && session->running()) {
            fe->detach(session->world());
            session->quit();
        }
        session.reset();
        fe.reset();
        fs::remove_all(dir);
    }

    World& w() { return session->world(); }
    void frames(int n) {
        for (int i = 0; i < n && !stopped; ++i)
            if (!fe->frame(w())) {
                stopped = true;
                ADD_FAILURE() << "the window stopped" << (w().quit_requested() ? ": the game asked to quit" : "");
            }
    }
    // Frames run on the clock, as fast as the software renderer draws: wait in game time.
    void seconds(double s) {
        const double until = w().time().time + s;
        for (int i = 0; i < 100000 && !stopped && w().time().time < until; ++i) frames(1);
    }

    void plug() {
        SDL_VirtualJoystickDesc d{};
        d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        d.naxes = SDL_CONTROLLER_AXIS_MAX;
        d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        d.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
        d.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
        d.name = "test pad";
        pad = SDL_JoystickAttachVirtualEx(&d);
        ASSERT_GE(pad, 0) << SDL_GetError();
        ASSERT_TRUE(SDL_IsGameController(pad)) << "a virtual controller has a mapping of its own";
        stick = SDL_JoystickOpen(pad);
        ASSERT_NE(stick, nullptr) << SDL_GetError();
        frames(2);  // the front end hears of it and opens it as a controller
    }
    void unplug() {
        if (stick) SDL_JoystickClose(stick);
        stick = nullptr;
        if (pad >= 0) SDL_JoystickDetachVirtual(pad);
        pad = -1;
    }
    void button(SDL_GameControllerButton b, bool down) { SDL_JoystickSetVirtualButton(stick, b, down ? 1 : 0); }
    void tap(SDL_GameControllerButton b) {
        button(b, true);
        frames(2);
        button(b, false);
        frames(2);
    }
    // A virtual controller's trigger spans the joystick axis's whole range: its minimum is a trigger let go.
    void axis(SDL_GameControllerAxis a, bool pulled) { SDL_JoystickSetVirtualAxis(stick, a, pulled ? 32767 : -32768); }
    void trigger(bool pulled) { axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, pulled); }

    // A key by its place on the keyboard, as SDL reports it; `sym` is what the layout types there.
    void key(SDL_Scancode sc, bool down, SDL_Keycode sym = SDLK_UNKNOWN) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = sc;
        e.key.keysym.sym = sym == SDLK_UNKNOWN ? SDL_GetKeyFromScancode(sc) : sym;
        e.key.windowID = SDL_GetWindowID(fe->window());
        SDL_PushEvent(&e);
    }
    void key_tap(SDL_Scancode sc, SDL_Keycode sym = SDLK_UNKNOWN) {
        key(sc, true, sym);
        frames(2);
        key(sc, false, sym);
        frames(2);
    }
};

}  // namespace fireline_test
