#pragma once
// SDL events to the world's input: the mouse or the first finger is the primary pointer (touch 0), further fingers
// are extra touches, the wheel scrolls, and a few keys arrive by name ("back", "1".."9", "space"), game controllers'
// buttons too ("pad_a"...; the triggers count as pressed past half way); what they mean is the game's.
//
// Positions are the game's screen pixels, origin bottom left: SDL's y is flipped and window points are scaled to
// drawable pixels on high-DPI screens. Feed every event to handle(), then call begin_frame() right before each
// World::step().

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/input/input.h"
#include "platform/math.h"

union SDL_Event;

namespace platform {

class SdlInput {
public:
    // The window in points and its drawable in pixels (equal unless high-DPI).
    void set_sizes(int window_w, int window_h, int drawable_w, int drawable_h);

    // True when the event meant something to the game's input.
    bool handle(const SDL_Event& e, Input& in);
    // Hands the frame's pointer, scroll and extra touches to the world's input.
    void begin_frame(Input& in);
    // Focus went away: every key, button and finger lets go so nothing stays stuck down.
    void release_all(Input& in);

    // A game controller went away: what it held lets go.
    void pad_removed(std::int32_t instance_id, Input& in);

    // The key name of a place on the keyboard (an SDL scancode; platform/input/key_names.h), whatever the layout
    // prints on it; "back" for Escape and Backspace; empty for keys nobody binds.
    static std::string key_name(int sdl_scancode);
    // The scancode of a key name (0 for none), and what the layout prints on that key: the layout's own key name,
    // except the number row and keypad, which show their digit (every layout prints it there). `layout` maps a
    // scancode to the layout's key code; SDL's own by default, a test's stand-in layout otherwise.
    static int scancode_of(const std::string& name);
    using Layout = std::int32_t (*)(int sdl_scancode);
    static std::string key_label(const std::string& name, Layout layout = nullptr);
    // The name a game controller's button arrives by ("pad_a", "pad_up", "pad_start"...; B is "back", the
    // system's back key, as on a phone); empty for buttons the game does not use.
    static std::string pad_button_name(int sdl_controller_button);

private:
    struct Finger {
        int id = 0;
        Vec2 position{0, 0}, reported{0, 0};
        bool began_reported = false;
        bool lifted = false;
    };

    Vec2 from_window(float x, float y) const;
    Vec2 from_touch(float x, float y) const;
    void primary_down(Vec2 p);
    void primary_move(Vec2 p);
    void primary_up(Vec2 p);
    int free_touch_id() const;
    void hold(const std::string& name, std::int32_t holder, bool down, Input& in);

    float window_w_ = 1, window_h_ = 1, drawable_w_ = 1, drawable_h_ = 1;

    Vec2 pointer_{0, 0};
    bool held_ = false;
    bool delivered_held_ = false;
    bool release_after_frame_ = false;  // pressed and let go between two frames: seen held for one frame first
    bool mouse_down_ = false;
    std::optional<std::int64_t> primary_finger_;
    std::map<std::int64_t, Finger> fingers_;  // extra touches by SDL finger id
    float scroll_ = 0;
    // game key name -> what holds it: SDL scancodes, or below zero a controller's button (pad_holder)
    std::map<std::string, std::set<std::int32_t>> keys_down_;
};

}  // namespace platform
