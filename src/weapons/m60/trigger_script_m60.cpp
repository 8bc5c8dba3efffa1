/*
 * Fires for as long as the trigger is held. OnMouseOver, paced by trigger_core::due, spends its
 * first due tick on registering the press and calls Pucaj on later ones. Pucaj fires only when the
 * handle has cocked the gun and the counter is above zero; it then starts the shot's effects and
 * delayed sequences and counts one round off. OnMouseUp clears pressed, so the next hold begins
 * with a press again.
 */
#include "weapons/m60/trigger_script_m60.h"

#include "platform/world.h"
#include "weapons/shared/bullets_m60.h"
#include "weapons/shared/part_helpers.h"
#include "weapons/shared/trigger_core.h"

namespace fireline {

using namespace platform;
using namespace parts;

void trigger_script_m60::describe(Describe<trigger_script_m60>& d) {
    d.field("fireRate", &trigger_script_m60::fireRate);
    d.field("GunShot", &trigger_script_m60::GunShot);
    d.field("Shells_falls", &trigger_script_m60::Shells_falls);
    d.field("Locked", &trigger_script_m60::Locked);
    d.field("nextFire", &trigger_script_m60::nextFire);
    d.field("opalio_cekaj", &trigger_script_m60::opalio_cekaj);
    d.field("anim", &trigger_script_m60::anim);
    d.field("aud", &trigger_script_m60::aud);
    d.field("CauraEff", &trigger_script_m60::CauraEff);
    d.field("bta", &trigger_script_m60::bta);
    d.static_field("pressed", &trigger_script_m60::pressed, false);
    d.method("OnMouseOver", &trigger_script_m60::OnMouseOver);
    d.method("OnMouseUp", &trigger_script_m60::OnMouseUp);
    d.method("Pucaj", &trigger_script_m60::Pucaj);
    d.method("trigger_back", &trigger_script_m60::trigger_back);
    d.method("trigger_fwd", &trigger_script_m60::trigger_fwd);
    d.method("ShellsAnim", &trigger_script_m60::ShellsAnim);
}
FIRELINE_COMPONENT(trigger_script_m60)

void trigger_script_m60::on_enable() {
    World& w = world();
    look_up(w, CauraEff, "Caure");
    look_up_on(w, bta, "MasterParent");
    look_up_on(w, anim, "trigger");
    look_up_on(w, aud, "trigger");
}

void trigger_script_m60::start() { opalio_cekaj = false; }

void trigger_script_m60::OnMouseOver() {
    // No selector and no finger-elsewhere rule: the handle and the box are worked between bursts.
    if (!trigger_core::due(world(), object(), nextFire, fireRate)) return;
    // The first due tick only takes the trigger back: the first shot waits one more interval.
    const bool first = trigger_core::register_press(
        pressed, [this] { trigger_back(); }, aud.get(), Locked,
        {!state::reload_script_m60::OnceReloaded, !state::clip_script_m60::clip, state::bullets_m60::Bullets == 0});
    // Placed before the return because it runs on the press tick as well as on later ones, and is
    // told which of the two it is.
    trigger_core::stoppage_click(first, aud.get(), Locked);
    if (first) return;
    Pucaj();
}

void trigger_script_m60::OnMouseUp() {
    pressed = false;
    trigger_fwd();
}

void trigger_script_m60::Pucaj() {
    // A return inside this block leaves only the lambda, so guarded gets control back even when no
    // shot is fired.
    trigger_core::guarded(opalio_cekaj, [this] {
        // The box is not asked: a chambered, counted round fires with the box off.
        if (!state::reload_script_m60::OnceReloaded || state::bullets_m60::Bullets <= 0) return;
        World& w = world();
        if (anim) anim->play("trigger_back");
        trigger_core::flash_at(object());
        trigger_core::shot_effects(w);
        if (aud) aud->play_one_shot(GunShot);
        // These three run alongside the rest of the shot: the case is emitted after 0.022 s, the
        // recoil turns back after 0.1 s, and the sound of falling shells comes last.
        start_sequence(Shells());
        start_sequence(WaitAnim());
        start_sequence(WaitShells());
        // The bolt jumps to the back of its clip and runs home at double speed.
        GameObject* panel = w.find("rel_panel");
        Animation* bolt = panel ? panel->get<Animation>() : nullptr;
        fade_clip(bolt, "rel_panel", 0, 2);
        fade_clip(bolt, "rel_panel", 1, -2);
        // With one round left this brings the counter to 0, and the next call stops at the check
        // at the top of the block.
        trigger_core::count_off<bullets_m60>(w, "trigger_script_m60");
    });
}

void trigger_script_m60::trigger_back() { fade_clip(anim.get(), "trigger_back", 0, 3); }
// The release has no clip of its own: it plays trigger_back from its end with a negative speed.
void trigger_script_m60::trigger_fwd() { fade_clip(anim.get(), "trigger_back", 1, -2.5f); }
void trigger_script_m60::ShellsAnim() { emit(CauraEff.get(), 1); }

// Not a coroutine itself: it hands on the sequence that sound_after returns, and Pucaj starts
// that.
Sequence trigger_script_m60::Shells() { return trigger_core::sound_after(aud, Shells_falls, 1.3); }

Sequence trigger_script_m60::WaitShells() {
    co_await wait_seconds(0.022);
    ShellsAnim();
}

Sequence trigger_script_m60::WaitAnim() {
    // The kick goes out at speed 2.3 and comes back at 1, so the return is the slower part. Each
    // shot starts its own sequence, so with shots less than 0.1 s apart a new kick begins before
    // the previous one has turned back.
    trigger_core::kick_back(bta.get(), "m60_recoil", 0, 2.3f);
    co_await wait_seconds(0.1);
    trigger_core::kick_back(bta.get(), "m60_recoil", 1, -1);
}

}  // namespace fireline
