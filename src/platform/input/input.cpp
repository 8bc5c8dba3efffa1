/*
 * Gathers what the front end reports between frames and turns it into one steady state per frame.
 * Setters write the next_ fields and tapped_; begin_frame moves these into the fields the game
 * reads and works out presses, releases and touches by comparing them with the previous frame.
 * AsPrimary swaps another finger into the pointer fields for a while.
 */
#include "platform/input/input.h"

namespace platform {

const char* to_string(TouchPhase p) {
    switch (p) {
    case TouchPhase::began: return "began";
    case TouchPhase::moved: return "moved";
    case TouchPhase::stationary: return "stationary";
    case TouchPhase::ended: return "ended";
    case TouchPhase::cancelled: return "cancelled";
    }
    return "began";
}

void Input::set_pointer(Vec2 position, bool held) {
    // Only a new press changes the device; moving the pointer or holding it does not.
    if (held && !next_held_) device_ = pointer_finger_ ? Device::touch : Device::mouse;
    next_pos_ = position;
    next_held_ = held;
}

void Input::key_down(const std::string& name) {
    // "back" has no prefix and counts as keyboard, so a front end that knows better must call
    // note_device after this.
    device_ = name.rfind("pad_", 0) == 0 ? Device::pad : Device::keyboard;
    next_keys_.insert(name);
    tapped_.insert(name);
}

void Input::key_up(const std::string& name) { next_keys_.erase(name); }

// keys_ and held_ stay untouched, so the next begin_frame still reports the releases.
void Input::let_go_all() {
    next_keys_.clear();
    tapped_.clear();
    next_held_ = false;
    interrupt();
}

void Input::begin_frame() {
    interrupted_ = interrupt_next_;
    interrupt_next_ = false;
    prev_pos_ = pos_;
    prev_held_ = held_;
    pos_ = next_pos_;
    held_ = next_held_;
    scroll_ = scroll_next_;
    scroll_next_ = 0;

    pressed_.clear();
    released_.clear();
    // A key pressed and let go between two frames still counts as pressed in this one.
    for (auto& k : tapped_)
        if (!keys_.count(k)) pressed_.insert(k);
    for (auto& k : keys_)
        if (!next_keys_.count(k)) released_.insert(k);
    keys_ = next_keys_;
    // A key tapped between frames is in both pressed_ and released_ for this frame, though key()
    // says it is not down.
    for (auto& k : tapped_)
        if (!keys_.count(k)) released_.insert(k);
    tapped_.clear();

    touches_.clear();
    // The frame of the release still carries a touch, so that readers see it end.
    if (held_ || prev_held_) {
        Touch t;
        t.id = 0;
        t.position = pos_;
        t.delta = pos_ - prev_pos_;
        // A press may land far from the last position; that jump is not a drag.
        if (held_ && !prev_held_) t.phase = TouchPhase::began, t.delta = {0, 0};
        else if (!held_) t.phase = TouchPhase::ended;
        else if (t.delta != Vec2{0, 0}) t.phase = TouchPhase::moved;
        else t.phase = TouchPhase::stationary;
        touches_.push_back(t);
    }
    for (auto& t : extra_) {
        if (t.phase == TouchPhase::began) device_ = Device::touch;
        touches_.push_back(t);
    }
}

// Must end before the next begin_frame, or its destructor would put old values over the new
// frame's.
Input::AsPrimary::AsPrimary(Input& in, const Touch& t)
    : in_(in), pos_(in.pos_), prev_pos_(in.prev_pos_), held_(in.held_), prev_held_(in.prev_held_) {
    const bool down = t.phase != TouchPhase::ended && t.phase != TouchPhase::cancelled;
    in.pos_ = t.position;
    // Chosen so that pointer_delta() gives back the touch's own delta: position 50 with delta 5
    // makes the previous position 45.
    in.prev_pos_ = t.phase == TouchPhase::began ? t.position : t.position - t.delta;
    in.held_ = down;
    in.prev_held_ = t.phase != TouchPhase::began;
}

Input::AsPrimary::~AsPrimary() {
    in_.pos_ = pos_;
    in_.prev_pos_ = prev_pos_;
    in_.held_ = held_;
    in_.prev_held_ = prev_held_;
}

}  // namespace platform
