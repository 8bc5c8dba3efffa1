/*
 * Turns a swipe or a key press into a move between safe and automatic, and writes the shared flags
 * the machine-gun trigger reads. OnMouseDown stores where the finger landed; OnMouseUp derives a
 * direction from it and calls towards_auto or towards_safe. Those change locked and auto_ at once,
 * while done follows 0.2 s later and decides whether a move is accepted. A refused move just plays
 * the off sound.
 */
#include "weapons/mg/mg_swipeHoriz.h"

#include <glm/geometric.hpp>

#include "platform/world.h"
#include "weapons/shared/weapon_state.h"

namespace fireline {

using namespace platform;

void mg_swipeHoriz::describe(Describe<mg_swipeHoriz>& d) {
    d.field("on", &mg_swipeHoriz::on);
    d.field("off", &mg_swipeHoriz::off);
    d.field("lockFree", &mg_swipeHoriz::lockFree);
    d.field("vertical", &mg_swipeHoriz::vertical);
    d.field("invert", &mg_swipeHoriz::invert);
    d.static_field("locked", &mg_swipeHoriz::locked, false);
    d.static_field("auto", &mg_swipeHoriz::auto_, false);
    d.static_field("prstDole", &mg_swipeHoriz::prstDole, false);
    d.method("OnMouseDown", &mg_swipeHoriz::OnMouseDown);
    d.method("OnMouseUp", &mg_swipeHoriz::OnMouseUp);
    d.method("ActionDown", &mg_swipeHoriz::ActionDown);
    d.method("ActionUp", &mg_swipeHoriz::ActionUp);
    d.method("DoneTrue", &mg_swipeHoriz::DoneTrue);
    d.method("DoneFalse", &mg_swipeHoriz::DoneFalse);
}
FIRELINE_COMPONENT(mg_swipeHoriz)

void mg_swipeHoriz::on_enable() {
    // Without a lock object both references stay null; lever and play then do nothing, but the
    // flags still change.
    GameObject* lock = world().find("lock");
    if (!lock) world().log().warning("mg_swipeHoriz: no lock in the scene");
    anim = lock ? lock->get<Animation>() : nullptr;
    aud = lock ? lock->get<AudioSource>() : nullptr;
    // A sideways lever follows the picture: unmirrored, its swipe sense is reversed.
    if (!vertical) invert = !state::mirror::mirorBool;
}

void mg_swipeHoriz::start() {
    if (lockFree) {
        locked = false;
        auto_ = true;
        state::kalasLock::locked = false;
        state::kalasLock::semi = false;
    } else {
        // The gun starts on safe, and both selectors' flags are set together because the trigger
        // fires when either one is clear.
        locked = true;
        auto_ = false;
        state::kalasLock::locked = true;
        state::kalasLock::semi = false;
        state::kalasLock::auto_ = false;
    }
    prstDole = false;
    done = false;
}

void mg_swipeHoriz::OnMouseDown() {
    firstPressPos = world().input().pointer_position();
    prstDole = true;
}

void mg_swipeHoriz::OnMouseUp() {
    prstDole = false;
    secondPressPos = world().input().pointer_position();
    const Vec2 d = secondPressPos - firstPressPos;
    // A tap without movement has length 0, which normalize would turn into NaN; the zero vector
    // matches no direction, so nothing moves.
    currentSwipe = glm::length(d) > 0 ? glm::normalize(d) : Vec2{0, 0};
    const float sx = currentSwipe.x, sy = currentSwipe.y;
    // A drag of (100, 30) normalizes to about (0.96, 0.29) and counts as right; (60, 80) gives
    // (0.6, 0.8) and counts as up. The limits keep the two apart: sy within 0.5 means sx beyond
    // 0.866, outside the 0.85 allowed for up. Swipes in the narrow gap between match nothing.
    const bool right = sx > 0 && sy > -0.5f && sy < 0.5f && !vertical;
    const bool left = sx < 0 && sy > -0.5f && sy < 0.5f && !vertical;
    const bool up = sy > 0 && sx > -0.85f && sx < 0.85f;
    const bool down = sy < 0 && sx > -0.85f && sx < 0.85f;
    if (right || up) invert ? towards_safe() : towards_auto();
    if (left || down) invert ? towards_auto() : towards_safe();
}

// The selector action's key: one step, towards automatic from safe, else back to safe.
void mg_swipeHoriz::ActionDown() { prstDole = true; }

void mg_swipeHoriz::ActionUp() {
    prstDole = false;
    // Goes by locked, which changes at once. A second key press within 0.2 s therefore asks for
    // the way back while done still holds the old position, and gets the off sound.
    if (locked) towards_auto();
    else towards_safe();
}

void mg_swipeHoriz::play(const AudioClipRef& c) {
    if (aud) aud->play_one_shot(c);
}

void mg_swipeHoriz::lever(float from, float speed) {
    if (!anim) return;
    AnimationState* s = anim->state("locked_auto");
    if (!s) {
        world().log().warning("mg_swipeHoriz: lock has no clip locked_auto");
        return;
    }
    // Start point and direction are set before the fade: 0 and 1 run the clip forwards, 1 and -1
    // run it back from its end.
    s->set_normalized_time(from);
    s->speed = speed;
    anim->cross_fade("locked_auto");
}

void mg_swipeHoriz::towards_auto() {
    if (done) {
        play(off);
        return;
    }
    lever(0, 1);
    locked = false;
    auto_ = true;
    play(on);
    start_sequence(DoneTrue());
}

void mg_swipeHoriz::towards_safe() {
    if (!done) {
        play(off);
        return;
    }
    lever(1, -1);
    locked = true;
    auto_ = false;
    play(on);
    start_sequence(DoneFalse());
}

Sequence mg_swipeHoriz::DoneTrue() {
    co_await wait_seconds(0.2);
    done = true;
}

Sequence mg_swipeHoriz::DoneFalse() {
    co_await wait_seconds(0.2);
    done = false;
}

}  // namespace fireline
