/*
 * Turns SDL's mouse, touch, keyboard and controller events into calls on an Input. Keys and
 * buttons go through at once as key_down and key_up, while the pointer, the wheel and extra
 * touches gather in members until begin_frame hands them over. The mouse and the first finger
 * share one pointer, and while one of them holds it the other cannot move it. primary_up can hold
 * back a release until begin_frame has shown the press. Both position conversions scale by the
 * sizes from set_sizes, so those must be kept up to date.
 */
#include "platform/backend/sdl/sdl_input.h"

#include <algorithm>

#include <SDL.h>

namespace platform {

void SdlInput::set_sizes(int window_w, int window_h, int drawable_w, int drawable_h) {
    // Sizes below 1 become 1, because from_window divides by the window size and a zero would give
    // positions that are not finite.
    window_w_ = static_cast<float>(std::max(1, window_w));
    window_h_ = static_cast<float>(std::max(1, window_h));
    drawable_w_ = static_cast<float>(std::max(1, drawable_w));
    drawable_h_ = static_cast<float>(std::max(1, drawable_h));
}

// With an 800 by 600 window over a 1600 by 1200 drawable, the window point (200, 150) becomes x =
// 200 * 1600 / 800 = 400 and y = 1200 - 150 * 1200 / 600 = 900.
Vec2 SdlInput::from_window(float x, float y) const {
    return {x * drawable_w_ / window_w_, drawable_h_ - y * drawable_h_ / window_h_};
}

// SDL gives finger positions as fractions of the window, so only the drawable size counts here:
// (0.25, 0.25) on a 1600 by 1200 drawable becomes (400, 900).
Vec2 SdlInput::from_touch(float x, float y) const { return {x * drawable_w_, (1 - y) * drawable_h_}; }

namespace {

// Places on the keyboard and their names; the digits of the keypad count as the number row's.
const std::vector<std::pair<SDL_Scancode, const char*>>& places() {
    // Built on the first call and then shared. The order matters: scancode_of stops at the first
    // match, so where several places share a name, the earliest one stands for it.
    static const std::vector<std::pair<SDL_Scancode, const char*>> t = [] {
        static const char* const letters[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",
                                              "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z"};
        static const char* const digits[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"};
        static const char* const fkeys[] = {"f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9", "f10"};
        std::vector<std::pair<SDL_Scancode, const char*>> v;
        // SDL numbers letters, digits and function keys in unbroken runs, so counting up from the
        // first is enough. Its digit runs go from 1 to 9 and then 0, hence the "0" at the end of
        // digits.
        for (int i = 0; i < 26; ++i) v.emplace_back(static_cast<SDL_Scancode>(SDL_SCANCODE_A + i), letters[i]);
        for (int i = 0; i < 10; ++i) v.emplace_back(static_cast<SDL_Scancode>(SDL_SCANCODE_1 + i), digits[i]);
        // The keypad comes after the number row, so scancode_of("1") yields SDL_SCANCODE_1 and not
        // SDL_SCANCODE_KP_1.
        for (int i = 0; i < 10; ++i) v.emplace_back(static_cast<SDL_Scancode>(SDL_SCANCODE_KP_1 + i), digits[i]);
        for (int i = 0; i < 10; ++i) v.emplace_back(static_cast<SDL_Scancode>(SDL_SCANCODE_F1 + i), fkeys[i]);
        // Escape leads the places named "back" and is therefore what scancode_of("back") gives.
        // F11 has no entry, so handle() returns false for it.
        const std::pair<SDL_Scancode, const char*> rest[] = {
            {SDL_SCANCODE_ESCAPE, "back"},
            {SDL_SCANCODE_BACKSPACE, "back"},
            {SDL_SCANCODE_AC_BACK, "back"},
            {SDL_SCANCODE_SPACE, "space"},
            {SDL_SCANCODE_RETURN, "enter"},
            {SDL_SCANCODE_KP_ENTER, "enter"},
            {SDL_SCANCODE_TAB, "tab"},
            {SDL_SCANCODE_LSHIFT, "shift"},
            {SDL_SCANCODE_RSHIFT, "shift"},
            {SDL_SCANCODE_LCTRL, "ctrl"},
            {SDL_SCANCODE_RCTRL, "ctrl"},
            {SDL_SCANCODE_LALT, "alt"},
            {SDL_SCANCODE_RALT, "alt"},
            {SDL_SCANCODE_UP, "up"},
            {SDL_SCANCODE_DOWN, "down"},
            {SDL_SCANCODE_LEFT, "left"},
            {SDL_SCANCODE_RIGHT, "right"},
            {SDL_SCANCODE_INSERT, "insert"},
            {SDL_SCANCODE_DELETE, "delete"},
            {SDL_SCANCODE_HOME, "home"},
            {SDL_SCANCODE_END, "end"},
            {SDL_SCANCODE_PAGEUP, "pageup"},
            {SDL_SCANCODE_PAGEDOWN, "pagedown"},
            {SDL_SCANCODE_MINUS, "minus"},
            {SDL_SCANCODE_EQUALS, "equals"},
            {SDL_SCANCODE_LEFTBRACKET, "leftbracket"},
            {SDL_SCANCODE_RIGHTBRACKET, "rightbracket"},
            {SDL_SCANCODE_BACKSLASH, "backslash"},
            {SDL_SCANCODE_SEMICOLON, "semicolon"},
            {SDL_SCANCODE_APOSTROPHE, "apostrophe"},
            {SDL_SCANCODE_GRAVE, "grave"},
            {SDL_SCANCODE_COMMA, "comma"},
            {SDL_SCANCODE_PERIOD, "period"},
            {SDL_SCANCODE_SLASH, "slash"},
            {SDL_SCANCODE_F12, "f12"},
        };
        for (auto e : rest) v.push_back(e);
        return v;
    }();
    return t;
}

}  // namespace

std::string SdlInput::key_name(int scancode) {
    for (auto [sc, name] : places())
        if (sc == scancode) return name;
    return {};
}

int SdlInput::scancode_of(const std::string& name) {
    for (auto [sc, n] : places())
        if (name == n) return sc;
    // 0 is SDL_SCANCODE_UNKNOWN, which no entry uses, so key_label can test the result as a truth
    // value.
    return 0;
}

std::string SdlInput::key_label(const std::string& name, Layout layout) {
    const int sc = scancode_of(name);
    if (!sc || name == "back") return {};
    // Digits leave before the layout is asked: on a French layout the key named "1" has the key
    // code of an ampersand, yet its label stays "1".
    if (name.size() == 1 && name[0] >= '0' && name[0] <= '9') return name;
    // On a French layout the place named "q" has the key code of the letter a, so its label is
    // "A".
    const SDL_Keycode code = layout ? layout(sc) : SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(sc));
    // The text is copied out at once, since SDL may reuse its buffer on the next call.
    std::string label = code == SDLK_UNKNOWN ? "" : SDL_GetKeyName(code);
    // SDL names the letter keys in capitals already; a layout's own letters (é, ç) it gives as typed.
    return label;
}

// B gives the same name as Escape and Backspace, so all of them count as holders of one key. The
// controller's own Back button is a different key, "pad_select".
std::string SdlInput::pad_button_name(int button) {
    switch (button) {
    case SDL_CONTROLLER_BUTTON_A: return "pad_a";
    case SDL_CONTROLLER_BUTTON_B: return "back";
    case SDL_CONTROLLER_BUTTON_X: return "pad_x";
    case SDL_CONTROLLER_BUTTON_Y: return "pad_y";
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return "pad_lb";
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return "pad_rb";
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return "pad_up";
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return "pad_down";
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return "pad_left";
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return "pad_right";
    case SDL_CONTROLLER_BUTTON_START: return "pad_start";
    case SDL_CONTROLLER_BUTTON_BACK: return "pad_select";
    default: return {};
    }
}

namespace {

// Controllers' buttons hold keys under negative numbers, clear of the scancodes; the triggers count as buttons
// past the last one.
constexpr std::int32_t kPadSlots = 64;
// The triggers' numbers must stay below kPadSlots, or one controller's holders would run into the
// next one's.
constexpr int kLeftTrigger = SDL_CONTROLLER_BUTTON_MAX, kRightTrigger = SDL_CONTROLLER_BUTTON_MAX + 1;
// A trigger presses past half way and lets go below a quarter, so a finger resting near the middle does not
// chatter.
constexpr int kTriggerPress = 16384, kTriggerLetGo = 8192;

// Controller 2, button 3 gives -1 - (2 * 64 + 3) = -132. The extra -1 keeps button 0 of controller
// 0 below zero too.
std::int32_t pad_holder(std::int32_t instance, int button) { return -1 - (instance * kPadSlots + button); }
// Undoes pad_holder: -132 gives 131, and 131 / 64 = 2. The sign test keeps keyboard holders out:
// scancode 4 would give -5 / 64 = 0 and pass for controller 0.
bool held_by_pad(std::int32_t holder, std::int32_t instance) {
    return holder < 0 && (-1 - holder) / kPadSlots == instance;
}

}  // namespace

// Calls go out only when a name gains its first holder or loses its last. With A down on two
// controllers, key_down is sent once and key_up follows the second release. A repeated down or a
// stray up changes nothing, which lets trigger motion call this for every value.
void SdlInput::hold(const std::string& name, std::int32_t holder, bool down, Input& in) {
    auto& holders = keys_down_[name];
    if (down) {
        const bool first = holders.empty();
        if (holders.insert(holder).second && first) in.key_down(name);
    } else if (holders.erase(holder) && holders.empty()) {
        in.key_up(name);
    }
}

void SdlInput::pad_removed(std::int32_t instance, Input& in) {
    bool any = false;
    for (auto& [name, holders] : keys_down_) {
        // A name stays in the map after its last holder has gone. Without this test, every such
        // name would get another key_up here.
        const bool had = !holders.empty();
        // Other holders stay: if Escape and this controller's B both hold "back", it remains down.
        std::erase_if(holders, [&](std::int32_t h) { return held_by_pad(h, instance); });
        if (had && holders.empty()) {
            in.key_up(name);
            any = true;
        }
    }
    if (any) in.interrupt();
}

void SdlInput::primary_down(Vec2 p) {
    pointer_ = p;
    held_ = true;
    // A new press cancels a release still waiting for its frame; otherwise begin_frame would let
    // go of a pointer that is down again.
    release_after_frame_ = false;
}

void SdlInput::primary_move(Vec2 p) { pointer_ = p; }

void SdlInput::primary_up(Vec2 p) {
    pointer_ = p;
    // If no frame has seen the press, held_ stays true and the release waits: the next begin_frame
    // reports held, the one after it not held. A press already delivered ends at once.
    if (held_ && !delivered_held_) release_after_frame_ = true;
    else held_ = false;
}

// Finds the lowest number from 1 up that no extra finger has; with 1 and 3 taken it gives 2.
// Fingers already lifted but still in the map count as taken.
int SdlInput::free_touch_id() const {
    for (int id = 1;; ++id) {
        const bool used =
            std::any_of(fingers_.begin(), fingers_.end(), [&](const auto& f) { return f.second.id == id; });
        if (!used) return id;
    }
}

bool SdlInput::handle(const SDL_Event& e, Input& in) {
    switch (e.type) {
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) return false;  // SDL's copy of a finger: the finger counts
        if (primary_finger_) return false;
        primary_move(from_window(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
        return true;
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || primary_finger_) return false;
        mouse_down_ = true;
        in.set_pointer_is_finger(false);
        primary_down(from_window(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
        return true;
    case SDL_MOUSEBUTTONUP:
        // An up counts only if its down was accepted. This skips the end of a click begun while a
        // finger was the pointer, or one that release_all has already dropped.
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouse_down_) return false;
        mouse_down_ = false;
        primary_up(from_window(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
        return true;
    case SDL_MOUSEWHEEL: {
        if (e.wheel.which == SDL_TOUCH_MOUSEID) return false;
        float amount = e.wheel.preciseY;
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) amount = -amount;
        // Wheel events between two frames add up: 1 and 0.5 reach the world as 1.5.
        scroll_ += amount;
        return true;
    }
    case SDL_FINGERDOWN: {
        if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return false;  // SDL's copy of the mouse
        const Vec2 p = from_touch(e.tfinger.x, e.tfinger.y);
        // held_ is tested too because a quick tap can be over while its release still waits for a
        // frame. A finger landing then becomes an extra touch instead of overwriting that tap.
        if (!primary_finger_ && !mouse_down_ && !held_) {
            primary_finger_ = e.tfinger.fingerId;
            in.set_pointer_is_finger(true);
            primary_down(p);
            return true;
        }
        auto [it, fresh] = fingers_.try_emplace(e.tfinger.fingerId);
        if (!fresh && !it->second.lifted) return true;  // a repeated down: ignore
        // Resetting sets the entry's id to 0, so free_touch_id does not count the number this
        // finger had before.
        it->second = Finger{};
        it->second.id = free_touch_id();
        it->second.position = it->second.reported = p;
        return true;
    }
    case SDL_FINGERMOTION: {
        if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return false;
        const Vec2 p = from_touch(e.tfinger.x, e.tfinger.y);
        if (primary_finger_ && *primary_finger_ == e.tfinger.fingerId) {
            primary_move(p);
            return true;
        }
        if (auto it = fingers_.find(e.tfinger.fingerId); it != fingers_.end() && !it->second.lifted) {
            it->second.position = p;
            return true;
        }
        return false;
    }
    case SDL_FINGERUP: {
        if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return false;
        const Vec2 p = from_touch(e.tfinger.x, e.tfinger.y);
        if (primary_finger_ && *primary_finger_ == e.tfinger.fingerId) {
            primary_finger_.reset();
            primary_up(p);
            return true;
        }
        if (auto it = fingers_.find(e.tfinger.fingerId); it != fingers_.end()) {
            it->second.position = p;
            // The entry must outlive the finger, since begin_frame still has to report the end and
            // erases it afterwards.
            it->second.lifted = true;
            return true;
        }
        return false;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        const std::string name = pad_button_name(e.cbutton.button);
        if (name.empty()) return false;
        hold(name, pad_holder(e.cbutton.which, e.cbutton.button), e.type == SDL_CONTROLLERBUTTONDOWN, in);
        if (e.type == SDL_CONTROLLERBUTTONDOWN) in.note_device(Device::pad);
        return true;
    }
    case SDL_CONTROLLERAXISMOTION: {
        const bool left = e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT;
        if (!left && e.caxis.axis != SDL_CONTROLLER_AXIS_TRIGGERRIGHT) return false;
        const char* name = left ? "pad_lt" : "pad_rt";
        const std::int32_t holder = pad_holder(e.caxis.which, left ? kLeftTrigger : kRightTrigger);
        // Values between the two limits call nothing and keep the state: 20000 presses, 12000
        // still holds, 8000 lets go.
        if (e.caxis.value >= kTriggerPress) hold(name, holder, true, in);
        else if (e.caxis.value < kTriggerLetGo) hold(name, holder, false, in);
        return true;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const std::string name = key_name(e.key.keysym.scancode);
        if (name.empty()) return false;
        auto& holders = keys_down_[name];
        const std::int32_t scan = e.key.keysym.scancode;
        if (e.type == SDL_KEYDOWN) {
            // A key kept down through release_all goes on repeating; without this line the repeat
            // would press it again.
            if (e.key.repeat) return true;
            const bool first = holders.empty();
            holders.insert(scan);
            if (first) in.key_down(name);
        } else {
            // Escape and Backspace (or both shift keys) hold one name: it lets go with the last of them.
            if (holders.erase(scan) && holders.empty()) in.key_up(name);
        }
        return true;
    }
    default: return false;
    }
}

void SdlInput::begin_frame(Input& in) {
    // The pointer goes out before the waiting release is applied below, so a short click is seen
    // held in this frame.
    in.set_pointer(pointer_, held_);
    delivered_held_ = held_;
    if (release_after_frame_) {
        held_ = false;
        release_after_frame_ = false;
    }
    in.set_scroll(scroll_);
    scroll_ = 0;

    std::vector<Touch> touches;
    for (auto it = fingers_.begin(); it != fingers_.end();) {
        Finger& f = it->second;
        Touch t;
        t.id = f.id;
        t.position = f.position;
        // Movement is measured from the last reported position, so several motions become one
        // step: from (100, 100) through (110, 100) to (130, 100) gives (30, 0).
        t.delta = f.position - f.reported;
        if (!f.began_reported) {
            t.phase = TouchPhase::began;
            t.delta = {0, 0};
            f.began_reported = true;
        } else if (f.lifted) {
            t.phase = TouchPhase::ended;
        } else {
            t.phase = t.delta != Vec2{0, 0} ? TouchPhase::moved : TouchPhase::stationary;
        }
        f.reported = f.position;
        touches.push_back(t);
        // An ended touch is reported once; one lifted before its first frame still shows its began first.
        if (t.phase == TouchPhase::ended) it = fingers_.erase(it);
        else ++it;
    }
    // The map is ordered by SDL's finger id, so the touches are put in order of their own numbers
    // here.
    std::sort(touches.begin(), touches.end(), [](const Touch& a, const Touch& b) { return a.id < b.id; });
    in.set_extra_touches(std::move(touches));
}

void SdlInput::release_all(Input& in) {
    for (auto& [name, holders] : keys_down_)
        if (!holders.empty()) in.key_up(name);
    // With the holders forgotten, the real key-up that may come later finds nothing to erase and
    // sends no second key_up.
    keys_down_.clear();
    mouse_down_ = false;
    primary_finger_.reset();
    // A click no frame has seen yet is dropped, not replayed when the player comes back.
    held_ = release_after_frame_ = false;
    // The entries stay, so the next begin_frame can report their end; a finger not yet reported
    // shows its began first and ends a frame later.
    for (auto& [id, f] : fingers_) f.lifted = true;
    in.let_go_all();
}

}  // namespace platform
