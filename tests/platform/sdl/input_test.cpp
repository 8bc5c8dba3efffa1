/*
 * Feeds hand-made SDL events to SdlInput and checks what the game then reads from Input, with no
 * window open. Each test sends events, which handle() turns into pointer, touch, key and wheel
 * changes, and then calls frame(), after which pressed, held and released can be read. Since those
 * last one frame, the number of frame() calls between checks is part of what is tested. Later
 * tests cover what happens to held things when focus goes or a controller is unplugged.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include "platform/backend/sdl/sdl_input.h"
#include "platform/input/input.h"

namespace {

using namespace platform;

// A 640 x 360 point window on a 2x high-DPI screen: 1280 x 720 drawable pixels.
struct SdlInputTest : ::testing::Test {
    SdlInput map;
    Input in;

    // Mouse positions come in window points and double on their way to pixels; finger positions
    // are fractions of the window and scale by 1280 and 720 directly.
    void SetUp() override { map.set_sizes(640, 360, 1280, 720); }

    // What the world does at the start of a frame, after the front end handed over the events.
    void frame() {
        // The mapper goes first: it is given the input to write to, and the input then starts its
        // own frame with that in place.
        map.begin_frame(in);
        in.begin_frame();
    }
    void send(const SDL_Event& e) { map.handle(e, in); }

    // which tells a real mouse (0 here) from the copy SDL makes of a finger, marked
    // SDL_TOUCH_MOUSEID.
    static SDL_Event mouse_button(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        e.button.button = button;
        e.button.x = x;
        e.button.y = y;
        e.button.which = which;
        return e;
    }
    static SDL_Event mouse_motion(int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        e.motion.which = which;
        return e;
    }
    // x and y run from 0 to 1 across the window, measured from the top left, as SDL reports
    // touches.
    static SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    }
    static SDL_Event key(Uint32 type, SDL_Keycode sym, SDL_Scancode scan, bool repeat = false) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = sym;
        e.key.keysym.scancode = scan;
        e.key.repeat = repeat ? 1 : 0;
        return e;
    }
    // preciseY carries the fraction, while y is cut to whole steps: for 0.5 they are 0.5 and 0, so
    // half steps count only if the mapper reads preciseY.
    static SDL_Event wheel(float y, bool flipped = false) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.preciseY = y;
        e.wheel.y = static_cast<Sint32>(y);
        e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
        return e;
    }
};

TEST_F(SdlInputTest, MouseIsThePrimaryPointerInDrawablePixelsFromTheBottomLeft) {
    send(mouse_motion(100, 50));
    frame();
    // SDL counts down from the top and the game counts up from the bottom: (100, 50) points are
    // (200, 100) pixels, and 720 - 100 = 620.
    EXPECT_EQ(in.pointer_position(), (Vec2{200, 620}));
    EXPECT_FALSE(in.pointer_held());

    send(mouse_button(SDL_MOUSEBUTTONDOWN, 100, 350));
    frame();
    EXPECT_TRUE(in.pointer_pressed());
    EXPECT_EQ(in.pointer_position(), (Vec2{200, 20}));
    ASSERT_EQ(in.touch_count(), 1);
    EXPECT_EQ(in.touches()[0].id, 0);

    send(mouse_button(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_RIGHT));
    send(mouse_button(SDL_MOUSEBUTTONUP, 10, 10, SDL_BUTTON_RIGHT));
    frame();
    EXPECT_TRUE(in.pointer_held()) << "other buttons leave the pointer alone";

    send(mouse_button(SDL_MOUSEBUTTONUP, 320, 180));
    frame();
    EXPECT_TRUE(in.pointer_released());
    // The release moves the pointer too, though no motion event came: 320, 180 doubles to 640,
    // 360, the middle of the screen.
    EXPECT_EQ(in.pointer_position(), (Vec2{640, 360}));
}

// Down and up both arrive before a frame has run. The press takes the first frame and the release
// waits for the second; applied at once, they would cancel out and the click would be lost.
TEST_F(SdlInputTest, AClickBetweenTwoFramesIsStillSeenPressedThenReleased) {
    send(mouse_button(SDL_MOUSEBUTTONDOWN, 100, 100));
    send(mouse_button(SDL_MOUSEBUTTONUP, 100, 100));
    frame();
    EXPECT_TRUE(in.pointer_pressed());
    frame();
    EXPECT_TRUE(in.pointer_released());
    frame();
    EXPECT_FALSE(in.pointer_held());
}

TEST_F(SdlInputTest, FirstFingerDrivesThePointerAndFurtherFingersAreExtraTouches) {
    send(finger(SDL_FINGERDOWN, 11, 0.25f, 0.25f));
    // SDL's own mouse copy of the finger must not count twice.
    send(mouse_button(SDL_MOUSEBUTTONDOWN, 600, 10, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID));
    frame();
    EXPECT_TRUE(in.pointer_pressed());
    // A quarter of 1280 is 320; a quarter of 720 is 180 from the top, so 540 from the bottom. Had
    // the mouse copy at 600, 10 counted, the pointer would be at 1200, 700.
    EXPECT_EQ(in.pointer_position(), (Vec2{320, 540}));
    ASSERT_EQ(in.touch_count(), 1);

    send(finger(SDL_FINGERDOWN, 22, 0.5f, 0.5f));
    frame();
    ASSERT_EQ(in.touch_count(), 2);
    // The game's touch ids are its own small numbers, not SDL's: the pointer's touch is 0 and
    // finger 22 gets 1.
    EXPECT_EQ(in.touches()[1].id, 1);
    EXPECT_EQ(in.touches()[1].phase, TouchPhase::began);
    EXPECT_EQ(in.touches()[1].position, (Vec2{640, 360}));

    frame();
    EXPECT_EQ(in.touches()[1].phase, TouchPhase::stationary);

    send(finger(SDL_FINGERMOTION, 22, 0.75f, 0.5f));
    send(finger(SDL_FINGERMOTION, 11, 0.3f, 0.25f));
    frame();
    EXPECT_EQ(in.touches()[1].phase, TouchPhase::moved);
    // The finger went from 0.5 to 0.75 of 1280 pixels, that is from 640 to 960.
    EXPECT_EQ(in.touches()[1].delta, (Vec2{320, 0}));
    EXPECT_EQ(in.pointer_position(), (Vec2{384, 540}));

    send(finger(SDL_FINGERDOWN, 33, 0.1f, 0.1f));
    send(finger(SDL_FINGERUP, 22, 0.75f, 0.5f));
    frame();
    ASSERT_EQ(in.touch_count(), 3);
    EXPECT_EQ(in.touches()[1].phase, TouchPhase::ended);
    // Finger 33 went down before 22 lifted, so id 1 was still taken and it got 2.
    EXPECT_EQ(in.touches()[2].id, 2);
    EXPECT_EQ(in.touches()[2].phase, TouchPhase::began);

    frame();
    ASSERT_EQ(in.touch_count(), 2) << "an ended touch is reported once";
    // Finger 33 has moved up to place 1 in the list but keeps id 2, so a touch must be followed by
    // its id and not by its place.
    EXPECT_EQ(in.touches()[1].id, 2);

    send(finger(SDL_FINGERUP, 11, 0.3f, 0.25f));
    frame();
    EXPECT_TRUE(in.pointer_released());
    // Finger 33 is still down at this point and stays an extra touch; it is the newly placed
    // finger that becomes the pointer.
    send(finger(SDL_FINGERDOWN, 44, 0.875f, 0.875f));
    frame();
    EXPECT_TRUE(in.pointer_pressed()) << "with the primary finger gone, the next finger takes over";
    EXPECT_EQ(in.pointer_position(), (Vec2{1120, 90}));
}

TEST_F(SdlInputTest, AFingerWhileTheMouseIsDownIsAnExtraTouch) {
    send(mouse_button(SDL_MOUSEBUTTONDOWN, 100, 100));
    send(finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f));
    frame();
    // The mouse had the pointer first and keeps it, so finger 7 becomes touch 1 although no other
    // finger is down.
    EXPECT_EQ(in.pointer_position(), (Vec2{200, 520}));
    ASSERT_EQ(in.touch_count(), 2);
    EXPECT_EQ(in.touches()[1].id, 1);
}

TEST_F(SdlInputTest, KeysArriveByTheirGameNames) {
    struct Case {
        SDL_Keycode sym;
        SDL_Scancode scan;
        const char* name;
    } cases[] = {
        {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, "back"},
        {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, "back"},
        {SDLK_1, SDL_SCANCODE_1, "1"},
        {SDLK_9, SDL_SCANCODE_9, "9"},
        {SDLK_KP_4, SDL_SCANCODE_KP_4, "4"},
        {SDLK_SPACE, SDL_SCANCODE_SPACE, "space"},
        {SDLK_0, SDL_SCANCODE_0, "0"},
        {SDLK_r, SDL_SCANCODE_R, "r"},
        {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, "shift"},
        {SDLK_F5, SDL_SCANCODE_F5, "f5"},
        // By place, not by what the layout types: AZERTY's number row gives & and its A sits where Q is.
        {SDLK_AMPERSAND, SDL_SCANCODE_1, "1"},
        {SDLK_a, SDL_SCANCODE_Q, "q"},
    };
    // Each round ends with the key up. That matters for Escape and Backspace, which share a name:
    // the second gives a fresh press only once the first has let go.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        send(key(SDL_KEYDOWN, c.sym, c.scan));
        frame();
        EXPECT_TRUE(in.key_pressed(c.name));
        send(key(SDL_KEYDOWN, c.sym, c.scan, true));
        frame();
        EXPECT_TRUE(in.key(c.name));
        EXPECT_FALSE(in.key_pressed(c.name)) << "auto-repeat is not a new press";
        send(key(SDL_KEYUP, c.sym, c.scan));
        frame();
        EXPECT_TRUE(in.key_released(c.name));
    }
    // handle() returns false for an event it makes no use of.
    EXPECT_FALSE(map.handle(key(SDL_KEYDOWN, SDLK_PRINTSCREEN, SDL_SCANCODE_PRINTSCREEN), in)) << "keys nobody binds";
    EXPECT_EQ(SdlInput::key_name(SDL_SCANCODE_F11), "") << "F11 is the window's own";
}

// Several keys can stand for one name, so the name has to stay down while one of them still is.
// Letting go at the first key up would release "back" under a player still holding Backspace.
TEST_F(SdlInputTest, BackIsHeldUntilTheLastOfItsKeysLetsGo) {
    send(key(SDL_KEYDOWN, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE));
    send(key(SDL_KEYDOWN, SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE));
    frame();
    send(key(SDL_KEYUP, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE));
    frame();
    EXPECT_TRUE(in.key("back"));
    send(key(SDL_KEYUP, SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE));
    frame();
    EXPECT_TRUE(in.key_released("back"));
}

TEST_F(SdlInputTest, WheelStepsAddUpWithinAFrame) {
    send(wheel(1));
    send(wheel(0.5f));
    frame();
    EXPECT_FLOAT_EQ(in.scroll(), 1.5f);
    send(wheel(2, true));
    frame();
    EXPECT_FLOAT_EQ(in.scroll(), -2.0f) << "natural scrolling is turned back";
    frame();
    EXPECT_FLOAT_EQ(in.scroll(), 0.0f);
}

TEST_F(SdlInputTest, LosingFocusLetsGoOfEverything) {
    send(mouse_button(SDL_MOUSEBUTTONDOWN, 100, 100));
    send(key(SDL_KEYDOWN, SDLK_1, SDL_SCANCODE_1));
    frame();
    // Comes while the mouse holds the pointer, so release_all has a pointer, a key and an extra
    // touch to let go of.
    send(finger(SDL_FINGERDOWN, 5, 0.5f, 0.5f));
    frame();
    map.release_all(in);
    frame();
    EXPECT_TRUE(in.pointer_released());
    EXPECT_TRUE(in.key_released("1"));
    // Released touches are still listed for this one frame, so the game gets to see them end.
    ASSERT_EQ(in.touch_count(), 2);
    EXPECT_EQ(in.touches()[1].phase, TouchPhase::ended);
    frame();
    EXPECT_EQ(in.touch_count(), 0);
}

// A click between frames is normally played out over the next two. Here release_all comes before a
// frame has shown it, so the waiting press is dropped, and interrupted() tells the game of the
// break.
TEST_F(SdlInputTest, AClickAndAKeyNoFrameHasSeenAreForgottenWhenFocusGoes) {
    send(mouse_button(SDL_MOUSEBUTTONDOWN, 100, 100));
    send(mouse_button(SDL_MOUSEBUTTONUP, 100, 100));
    send(key(SDL_KEYDOWN, SDLK_SPACE, SDL_SCANCODE_SPACE));
    send(key(SDL_KEYUP, SDLK_SPACE, SDL_SCANCODE_SPACE));
    map.release_all(in);
    frame();
    EXPECT_FALSE(in.pointer_pressed());
    EXPECT_FALSE(in.pointer_held());
    EXPECT_FALSE(in.key_pressed("space")) << "a press from before the player left fires nothing on return";
    EXPECT_TRUE(in.interrupted());
    frame();
    EXPECT_FALSE(in.interrupted()) << "for one frame";
}

// which is the controller's instance id; it lets a test hold buttons on two pads at once.
SDL_Event pad_button(Uint32 type, SDL_JoystickID which, Uint8 button) {
    SDL_Event e{};
    e.type = type;
    e.cbutton.which = which;
    e.cbutton.button = button;
    return e;
}

SDL_Event pad_axis(SDL_JoystickID which, Uint8 axis, Sint16 value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = which;
    e.caxis.axis = axis;
    e.caxis.value = value;
    return e;
}

// Button B shares the name "back" with Escape, while the pad's own Back button arrives as
// pad_select.
TEST_F(SdlInputTest, ControllerButtonsArriveByName) {
    struct Case {
        Uint8 button;
        const char* name;
    } cases[] = {
        {SDL_CONTROLLER_BUTTON_A, "pad_a"},
        {SDL_CONTROLLER_BUTTON_B, "back"},
        {SDL_CONTROLLER_BUTTON_X, "pad_x"},
        {SDL_CONTROLLER_BUTTON_Y, "pad_y"},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, "pad_lb"},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, "pad_rb"},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, "pad_up"},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, "pad_down"},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, "pad_left"},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, "pad_right"},
        {SDL_CONTROLLER_BUTTON_START, "pad_start"},
        {SDL_CONTROLLER_BUTTON_BACK, "pad_select"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        send(pad_button(SDL_CONTROLLERBUTTONDOWN, 3, c.button));
        frame();
        EXPECT_TRUE(in.key_pressed(c.name));
        send(pad_button(SDL_CONTROLLERBUTTONUP, 3, c.button));
        frame();
        EXPECT_TRUE(in.key_released(c.name));
    }
    EXPECT_FALSE(map.handle(pad_button(SDL_CONTROLLERBUTTONDOWN, 3, SDL_CONTROLLER_BUTTON_GUIDE), in));
}

// Two thresholds keep a trigger resting near one point from pressing again and again. Half of
// 32767 is about 16384 and a quarter about 8192, so 12000 keeps a pressed trigger down, while
// 14000 does not press one that was let go.
TEST_F(SdlInputTest, TriggersPressPastHalfWayAndLetGoBelowAQuarter) {
    struct Step {
        Sint16 value;
        bool held;
    } steps[] = {{8000, false}, {20000, true}, {12000, true}, {30000, true}, {4000, false}, {14000, false}};
    for (const Step& st : steps) {
        SCOPED_TRACE(st.value);
        send(pad_axis(1, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, st.value));
        frame();
        EXPECT_EQ(in.key("pad_rt"), st.held);
    }
    send(pad_axis(1, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767));
    frame();
    EXPECT_TRUE(in.key("pad_lt"));
    EXPECT_FALSE(map.handle(pad_axis(1, SDL_CONTROLLER_AXIS_LEFTX, 32767), in)) << "sticks are not used";
}

TEST_F(SdlInputTest, AnUnpluggedControllerLetsGoOfWhatItHeldAndNothingElse) {
    send(pad_button(SDL_CONTROLLERBUTTONDOWN, 1, SDL_CONTROLLER_BUTTON_A));
    send(pad_axis(1, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767));
    send(pad_button(SDL_CONTROLLERBUTTONDOWN, 2, SDL_CONTROLLER_BUTTON_B));
    send(key(SDL_KEYDOWN, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE));
    send(pad_button(SDL_CONTROLLERBUTTONDOWN, 2, SDL_CONTROLLER_BUTTON_X));
    frame();
    // Pad 2 holds B and X. X has no other holder and must be released, but "back" is also held by
    // Escape and stays down; pad 1 is not touched until its own removal below.
    map.pad_removed(2, in);
    frame();
    EXPECT_TRUE(in.key_released("pad_x"));
    EXPECT_TRUE(in.key("back")) << "Escape still holds it";
    EXPECT_TRUE(in.key("pad_a"));
    EXPECT_TRUE(in.interrupted());
    map.pad_removed(1, in);
    frame();
    EXPECT_TRUE(in.key_released("pad_a"));
    EXPECT_TRUE(in.key_released("pad_rt"));
}

}  // namespace
