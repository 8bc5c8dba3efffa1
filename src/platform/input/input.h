#pragma once
// Pointer, touch and key state for one frame, as the front end reports it.

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"

namespace platform {

enum class TouchPhase { began, moved, stationary, ended, cancelled };
const char* to_string(TouchPhase p);

struct Touch {
    int id = 0;
    TouchPhase phase = TouchPhase::began;
    Vec2 position{0, 0};  // screen pixels, origin bottom left
    Vec2 delta{0, 0};
};

// What the player last pressed something with: the game names that device's inputs.
enum class Device { mouse, keyboard, pad, touch };

class Input {
public:
    // What the front end sets before a frame.
    void set_pointer(Vec2 position, bool held);
    void set_scroll(float amount) { scroll_next_ = amount; }
    void key_down(const std::string& name);
    void key_up(const std::string& name);
    // The primary pointer is a finger (touch screens) rather than a mouse, from its next press on.
    void set_pointer_is_finger(bool finger) { pointer_finger_ = finger; }
    // The device of the latest press, where the key's name does not say (a controller's B is "back").
    void note_device(Device d) { device_ = d; }
    // Extra touches beyond the primary pointer (touch screens); the primary pointer is always touch 0.
    void set_extra_touches(std::vector<Touch> t) { extra_ = std::move(t); }

    // The front end lost the player (focus gone, say): every key and the pointer let go, and a press no frame has
    // seen yet is forgotten, so nothing acts on it later.
    void let_go_all();
    // Something let go of the player's controls behind the game's back (focus lost, a device unplugged): the
    // next frame reads interrupted(), so a latched control can let go too.
    void interrupt() { interrupt_next_ = true; }

    // The world calls this at the start of input sampling.
    void begin_frame();

    // What the game reads during the frame.
    Vec2 pointer_position() const { return pos_; }
    Vec2 pointer_delta() const { return pos_ - prev_pos_; }
    bool pointer_held() const { return held_; }
    bool pointer_pressed() const { return held_ && !prev_held_; }
    bool pointer_released() const { return !held_ && prev_held_; }
    float scroll() const { return scroll_; }
    // Keys are asked for by name many times a frame: no string is made to ask.
    bool key(std::string_view name) const { return keys_.count(name) > 0; }
    bool key_pressed(std::string_view name) const { return pressed_.count(name) > 0; }
    bool key_released(std::string_view name) const { return released_.count(name) > 0; }
    // Takes this frame's press of a key away from everything that reads input after: true when there was one.
    bool take_press(std::string_view name) {
        const auto it = pressed_.find(name);
        if (it == pressed_.end()) return false;
        pressed_.erase(it);
        return true;
    }
    // No key down, pressed or let go this frame: what a reader of many keys can ask first.
    bool keys_idle() const { return keys_.empty() && pressed_.empty() && released_.empty(); }
    bool interrupted() const { return interrupted_; }
    Device last_device() const { return device_; }
    const std::vector<Touch>& touches() const { return touches_; }
    int touch_count() const { return static_cast<int>(touches_.size()); }

    // While it lives, the primary pointer reads as this extra finger (held unless it ended): how the world hands a
    // second finger's press, drag and release to the part it touches, which reads "the pointer" as the first does.
    class AsPrimary {
    public:
        AsPrimary(Input& in, const Touch& t);
        ~AsPrimary();
        AsPrimary(const AsPrimary&) = delete;
        AsPrimary& operator=(const AsPrimary&) = delete;

    private:
        Input& in_;
        Vec2 pos_, prev_pos_;
        bool held_, prev_held_;
    };

private:
    Vec2 next_pos_{0, 0}, pos_{0, 0}, prev_pos_{0, 0};
    bool next_held_ = false, held_ = false, prev_held_ = false;
    float scroll_next_ = 0, scroll_ = 0;
    std::set<std::string, std::less<>> keys_, next_keys_, pressed_, released_, tapped_;
    std::vector<Touch> touches_, extra_;
    bool interrupt_next_ = false, interrupted_ = false;
    bool pointer_finger_ = false;
    Device device_ = Device::mouse;
};

}  // namespace platform
