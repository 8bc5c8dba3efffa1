/*
 * Moves a weapon's selector one step between safe, automatic and single for each vertical swipe or
 * key stroke. A press records the start point and sets `down`; the release turns the movement into
 * a unit vector and hands it to `swipe`, which spends `down` on the step it takes. The key takes
 * the same path with a fixed direction instead of a measured one. The position lives in the shared
 * static flags `locked`, `auto_` and `semi`, which the trigger code reads.
 */
#include "weapons/mg/kalasLock.h"

#include <glm/geometric.hpp>

#include "platform/anim/animator.h"
#include "platform/world.h"
#include "weapons/shared/weapon_state.h"

namespace fireline {

using namespace platform;

void kalasLock::describe(Describe<kalasLock>& d) {
    d.field("lockFree", &kalasLock::lockFree);
    d.field("on", &kalasLock::on);
    d.field("off", &kalasLock::off);
    d.static_field("locked", &kalasLock::locked, false);
    d.static_field("semi", &kalasLock::semi, false);
    d.static_field("auto", &kalasLock::auto_, false);
    d.static_field("down", &kalasLock::down, false);
    d.static_field("prstDole", &kalasLock::prstDole, false);
    d.method("OnMouseDown", &kalasLock::OnMouseDown);
    d.method("OnMouseUp", &kalasLock::OnMouseUp);
    d.method("ActionDown", &kalasLock::ActionDown);
    d.method("ActionUp", &kalasLock::ActionUp);
}
FIRELINE_COMPONENT(kalasLock)

void kalasLock::on_enable() {
    GameObject* lock = world().find("lock");
    if (!lock) world().log().warning("kalasLock: no lock in the scene");
    zvuk = lock ? lock->get<AudioSource>() : nullptr;
}

void kalasLock::start() {
    locked = true;
    semi = false;
    // With lockFree the weapon starts on automatic, so the first step up puts it on safe and the
    // first step down on single.
    if (lockFree) {
        locked = false;
        auto_ = true;
    }
    down = false;
    prstDole = false;
    // The swipe selector's safe flag must not let a shot through on this weapon.
    state::mg_swipeHoriz::locked = true;
}

void kalasLock::OnMouseDown() {
    firstPressPos = world().input().pointer_position();
    down = true;
    prstDole = true;
}

void kalasLock::play(const AudioClipRef& c) {
    if (zvuk) zvuk->play_one_shot(c);
}

void kalasLock::lever(const char* state) {
    GameObject* k = world().find("Kocnica");
    Animator* a = k ? k->get<Animator>() : nullptr;
    if (!a) {
        world().log().warning("kalasLock: no Kocnica animator in the scene");
        return;
    }
    a->speed = 0.7f;
    a->play(state);
}

void kalasLock::OnMouseUp() {
    prstDole = false;
    secondPressPos = world().input().pointer_position();
    const Vec2 d = secondPressPos - firstPressPos;
    // Normalizing a zero vector would divide by zero, so a tap without movement passes {0, 0},
    // which matches neither branch of `swipe` and moves nothing.
    swipe(glm::length(d) > 0 ? glm::normalize(d) : Vec2{0, 0});
}

// The selector action's key: one step along safe, automatic, single and back again, towards fire first.
void kalasLock::ActionDown() {
    down = true;
    prstDole = true;
}

void kalasLock::ActionUp() {
    prstDole = false;
    // The direction turns only at the ends and is kept while on automatic: safe goes down to
    // automatic, then single; single goes up to automatic, then safe.
    if (locked) key_back_ = false;
    if (semi) key_back_ = true;
    swipe(key_back_ ? Vec2{0, 1} : Vec2{0, -1});
}

void kalasLock::swipe(Vec2 direction) {
    currentSwipe = direction;
    if (!down) return;
    Log& log = world().log();
    log.info("True");
    // For a unit vector this means within 30 degrees of vertical: {0.3, 0.95} steps the selector,
    // {0.7, 0.7} does nothing.
    const bool sideways_ok = currentSwipe.x > -0.5f && currentSwipe.x < 0.5f;
    bool applied = false;
    if (currentSwipe.y > 0 && sideways_ok) {
        if (down && locked) {
            down = false;
            play(off);
            log.info("up swipe");
            applied = true;
        }
        // Clearing `down` in each step stops the chain: without it, single would become automatic
        // here and safe in the next block, two steps for one swipe.
        if (down && semi) {
            down = false;
            lever("semi_auto");
            semi = false;
            auto_ = true;
            play(on);
            log.info("semi_auto");
            applied = true;
        }
        if (down && auto_) {
            down = false;
            lever("auto_locked");
            auto_ = false;
            locked = true;
            log.info("auto_locked");
            play(on);
            applied = true;
        }
    }
    if (currentSwipe.y < 0 && sideways_ok) {
        if (down && locked) {
            down = false;
            lever("locked_auto");
            locked = false;
            auto_ = true;
            log.info("locked_auto");
            play(on);
            applied = true;
        }
        if (down && auto_) {
            down = false;
            lever("auto_semi");
            auto_ = false;
            semi = true;
            log.info("auto_semi");
            play(on);
            applied = true;
        }
        // Single is the lower end: the `off` sound plays and the position stays, as it does for
        // safe on an upward swipe.
        if (down && semi) {
            down = false;
            log.info("swipe down");
            play(off);
            applied = true;
        }
    }
    if (applied) log.info(std::string("down = ") + (down ? "True" : "False"));
}

}  // namespace fireline
