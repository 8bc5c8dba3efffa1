/*
 * Fires the rotary gun for as long as the trigger is held. A hold tick goes through the finger
 * check, the rate check and the press handling, and then to Pucaj, which makes the final decision
 * from the lock and the round count. A shot plays its sound and effects, moves the barrels on,
 * starts the delayed shell and recoil sequences and finally counts off the round. The box, switch
 * and barrels are reached through shared state, so no references to them are kept here.
 */
#include "weapons/rotary/trigger_script_vul.h"

#include "platform/world.h"
#include "weapons/shared/bullets_vul.h"
#include "weapons/shared/part_helpers.h"
#include "weapons/shared/trigger_core.h"

namespace fireline {

using namespace platform;
using namespace parts;

void trigger_script_vul::describe(Describe<trigger_script_vul>& d) {
    d.field("fireRate", &trigger_script_vul::fireRate);
    d.field("GunShot", &trigger_script_vul::GunShot);
    d.field("Shells_falls", &trigger_script_vul::Shells_falls);
    d.field("Locked", &trigger_script_vul::Locked);
    d.field("nextFire", &trigger_script_vul::nextFire);
    d.field("opalio_cekaj", &trigger_script_vul::opalio_cekaj);
    d.field("anim", &trigger_script_vul::anim);
    d.field("aud", &trigger_script_vul::aud);
    d.field("CauraEff", &trigger_script_vul::CauraEff);
    d.field("bta", &trigger_script_vul::bta);
    d.static_field("pressed", &trigger_script_vul::pressed, false);
    d.method("OnMouseOver", &trigger_script_vul::OnMouseOver);
    d.method("OnMouseUp", &trigger_script_vul::OnMouseUp);
    d.method("Pucaj", &trigger_script_vul::Pucaj);
    d.method("trigger_back", &trigger_script_vul::trigger_back);
    d.method("trigger_fwd", &trigger_script_vul::trigger_fwd);
    d.method("ShellsAnim", &trigger_script_vul::ShellsAnim);
}
FIRELINE_COMPONENT(trigger_script_vul)

void trigger_script_vul::on_enable() {
    World& w = world();
    look_up(w, CauraEff, "Caure");
    look_up_on(w, bta, "MasterParent");
    look_up_on(w, anim, "trigger");
    look_up_on(w, aud, "trigger");
}

void trigger_script_vul::start() { opalio_cekaj = false; }

// Comes before trigger_core::due, so a tick with the finger on the switch, the box or the body
// does not reach the rate timer.
bool trigger_script_vul::finger_on_another_part() {
    return state::clip_script_vul::prstDole || state::lock_script_vul::prstDole || state::_drag::prstDole;
}

void trigger_script_vul::OnMouseOver() {
    if (finger_on_another_part()) return;
    if (!trigger_core::due(world(), object(), nextFire, fireRate)) return;
    // The braced conditions are the reasons for a Locked click: box off, no rounds, on safe. They
    // do not hold back the call to Pucaj below.
    trigger_core::register_press(
        pressed, [this] { trigger_back(); }, aud.get(), Locked,
        {!state::clip_script_vul::clip, state::bullets_vul::Bullets == 0, state::lock_script_vul::lock_locked});
    // Pucaj itself refuses on safe.
    if (state::lock_script_vul::lock_auto || state::lock_script_vul::lock_locked) Pucaj();
}

void trigger_script_vul::OnMouseUp() {
    trigger_fwd();
    // Lets the next accepted tick count as a new press, with its own pull and clicks.
    pressed = false;
}

void trigger_script_vul::Pucaj() {
    // A return inside the lambda leaves just the lambda, so control goes back to guarded, which
    // holds opalio_cekaj.
    trigger_core::guarded(opalio_cekaj, [this] {
        // The box only adds a click: a spun-up gun with rounds counted fires.
        if (state::lock_script_vul::lock_locked || state::bullets_vul::Bullets <= 0) return;
        if (anim) anim->play("trigger_back");
        if (aud) aud->play_one_shot(GunShot);
        trigger_core::flash_at(object());
        // The smoke and sparks set under the flash go with it.
        GameObject* holder = object().parent();
        // The flash is a sibling of the trigger, found through their parent. With no parent or no
        // eff_pucaj the shot goes on without these particles.
        if (GameObject* flash = holder ? holder->child("eff_pucaj") : nullptr)
            for (const auto& c : flash->children()) replay_particles(c.get());
        trigger_core::shot_effects(world());
        // Adds to the steps of the spin itself: in 0.6 s the motor gives about 5 steps and firing
        // at 0.15 about 4, so the barrels turn faster under fire.
        ++state::vulcan_cyl::pozicija;
        start_sequence(Shells());
        start_sequence(WaitAnim());
        start_sequence(WaitShells());
        // The last round still fires: with Bullets at 1 the check above passes, and it is counted
        // off here.
        trigger_core::count_off<bullets_vul>(world(), "trigger_script_vul");
    });
}

void trigger_script_vul::trigger_back() { fade_clip(anim.get(), "trigger_back", 0, 2); }
void trigger_script_vul::trigger_fwd() { fade_clip(anim.get(), "trigger_back", 1, -2); }
void trigger_script_vul::ShellsAnim() { emit(CauraEff.get(), 1); }

// Not a coroutine itself: it hands on the sequence that sound_after makes, and gives it the
// reference aud, not a bare pointer.
Sequence trigger_script_vul::Shells() { return trigger_core::sound_after(aud, Shells_falls, 1.3); }

Sequence trigger_script_vul::WaitShells() {
    co_await wait_seconds(0.022);
    ShellsAnim();
}

Sequence trigger_script_vul::WaitAnim() {
    // Out fast, back at its own pace.
    trigger_core::kick_back(bta.get(), "Vulcan_recoil", 0, 1.5f);
    // At speed 1.5 the outward run covers 0.18 s of the clip in this time, then the return starts
    // from the clip's end.
    co_await wait_seconds(0.12);
    trigger_core::kick_back(bta.get(), "Vulcan_recoil", 1, -1);
}

}  // namespace fireline
