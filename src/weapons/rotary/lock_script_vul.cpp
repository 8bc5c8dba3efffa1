/*
 * Runs the rotary gun's motor as sequences. A press flips paliBool and starts Mode, which either
 * frees the trigger and hands over to Radi, stepping for as long as the switch is on, or sets safe
 * and hands over to neRadi for the run-down. The barrels are moved through the shared pozicija and
 * rotateFloat, which vulcan_cyl reads each frame.
 */
#include "weapons/rotary/lock_script_vul.h"

#include "platform/world.h"
#include "weapons/shared/trigger_core.h"

namespace fireline {

using namespace platform;

void lock_script_vul::describe(Describe<lock_script_vul>& d) {
    d.field("start_gun", &lock_script_vul::start_gun);
    d.field("minigun_end", &lock_script_vul::minigun_end);
    d.field("anim", &lock_script_vul::anim);
    d.field("aud", &lock_script_vul::aud);
    d.field("paliBool", &lock_script_vul::paliBool);
    d.static_field("lock_locked", &lock_script_vul::lock_locked, true);
    d.static_field("lock_auto", &lock_script_vul::lock_auto, false);
    d.static_field("prstDole", &lock_script_vul::prstDole, false);
    d.method("OnMouseDown", &lock_script_vul::OnMouseDown);
    d.method("OnMouseUp", &lock_script_vul::OnMouseUp);
}
FIRELINE_COMPONENT(lock_script_vul)

void lock_script_vul::on_enable() {
    GameObject* lock = world().find("lock");
    if (!lock) world().log().warning("lock_script_vul: no lock in the scene");
    anim = lock ? lock->get<Animation>() : nullptr;
    aud = lock ? lock->get<AudioSource>() : nullptr;
    // A gun shown again while switched on spins up again.
    if (paliBool) start_sequence(Mode());
}

void lock_script_vul::start() {
    // Automatic is left as it was; safe wins in the trigger.
    lock_locked = true;
    paliBool = false;
    prstDole = false;
}

void lock_script_vul::OnMouseDown() {
    paliBool = !paliBool;
    prstDole = true;
    // Must come before the new Mode: a quick second tap could otherwise leave an earlier Mode
    // waiting or a Radi still looping, and two loops would step the barrels at double rate.
    stop_all_sequences();
    running_down_ = {};
    start_sequence(Mode());
    if (aud) aud->play_one_shot(start_gun);
}

void lock_script_vul::OnMouseUp() { prstDole = false; }

Sequence lock_script_vul::Mode() {
    // The rotary has no handle: its motor switch, worked, clears a stoppage.
    trigger_core::clear_stoppage();
    if (paliBool) {
        // The trigger is freed before the wait, so the gun can fire while the barrels have yet to
        // start spinning by themselves.
        lock_locked = false;
        lock_auto = true;
        if (anim) anim->play("locked_auto");
        co_await wait_seconds(0.3);
        start_sequence(Radi());
        if (running_down_) stop_sequence(running_down_);
        running_down_ = {};
    } else {
        world().log().info("0");
        if (aud) aud->play_one_shot(minigun_end);
        lock_locked = true;
        lock_auto = false;
        if (anim) anim->play("auto_locked");
        running_down_ = start_sequence(neRadi());
    }
}

Sequence lock_script_vul::Radi() {
    while (paliBool) {
        // The wait comes first, so the first step falls about 0.42 s after the press: 0.3 in Mode
        // and 0.12 here.
        co_await wait_seconds(0.12);
        state::vulcan_cyl::rotateFloat = 0.2f;
        ++state::vulcan_cyl::pozicija;
    }
}

Sequence lock_script_vul::neRadi() {
    // A smaller share of the turn per frame than the 0.2 of the spin, so the barrels lag behind
    // the count and coast after the last step.
    state::vulcan_cyl::rotateFloat = 0.04f;
    for (int i = 0; i < 4; ++i) {
        ++state::vulcan_cyl::pozicija;
        world().log().info("1");
        co_await wait_seconds(0.105);
    }
    running_down_ = {};
}

}  // namespace fireline
