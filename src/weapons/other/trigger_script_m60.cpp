/*
 * Fires the M60 from a held trigger. The first due tick of a press pulls the trigger back and
 * sounds the reasons the gun is not ready; later ticks call Pucaj at the fireRate interval. Pucaj
 * needs a cocked gun and a counted round, then plays the effects, starts three sequences for shell
 * sound, recoil and shell, and takes one round off the counter on gui_bullets. Release clears
 * pressed, so the next hold begins with a pull again.
 */
#include "weapons/other/trigger_script_m60.h"

#include "app/_initScript_globalVar.h"
#include "platform/world.h"
#include "scene/tool_button_rule.h"
#include "weapons/other/clip_script_m60.h"
#include "weapons/other/m60_parts.h"
#include "weapons/other/reload_script_m60.h"
#include "weapons/shared/part_helpers.h"

namespace fireline {

using namespace platform;
using namespace parts;

bool trigger_script_m60::pressed = false;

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
    if (!finger_held(world())) return;
    const float now = static_cast<float>(world().time().time);
    if (!(now > nextFire)) return;
    // Counted from now, not from the old nextFire, so a late frame delays the following shots
    // instead of bunching them. With fireRate 0.1, a pull at 2.0 s allows the first shot on the
    // first tick after 2.1 s.
    nextFire = now + fireRate;
    if (pressed) {
        Pucaj();
        return;
    }
    // The first due tick only takes the trigger back: the first shot waits one more interval.
    pressed = true;
    trigger_back();
    if (aud) {
        // The checks are independent: an uncocked, empty gun without its box asks for the click
        // three times.
        if (!reload_script_m60::OnceReloaded) aud->play_one_shot(Locked);
        if (!clip_script_m60::clip) aud->play_one_shot(Locked);
        if (bullets_m60::Bullets == 0) aud->play_one_shot(Locked);
    }
}

void trigger_script_m60::OnMouseUp() {
    pressed = false;
    trigger_fwd();
}

void trigger_script_m60::Pucaj() {
    // Stops a second shot from starting inside this one; the flag is released at the end, also
    // when the gun was not ready.
    if (opalio_cekaj) return;
    opalio_cekaj = true;
    // The box is not asked: a chambered, counted round fires with the box off.
    if (reload_script_m60::OnceReloaded && bullets_m60::Bullets > 0) {
        World& w = world();
        if (anim) anim->play("trigger_back");
        GameObject* holder = object().parent();
        play_particles(holder ? holder->child("eff_pucaj") : nullptr);
        // The phone's effects never stop a shot.
        try {
            // An exception passing out of here would leave opalio_cekaj set, and each later call
            // would return at once.
            _initScript_globalVar::a_PucajnEfekti(w);
        } catch (...) {
        }
        if (aud) aud->play_one_shot(GunShot);
        start_sequence(Shells());
        start_sequence(WaitAnim());
        start_sequence(WaitShells());
        // The bolt jumps to the back of its clip and runs home at double speed.
        GameObject* panel = w.find("rel_panel");
        Animation* bolt = panel ? panel->get<Animation>() : nullptr;
        fade_clip(bolt, "rel_panel", 0, 2);
        fade_clip(bolt, "rel_panel", 1, -2);
        // With no counter in the scene the shot has still happened; a warning is logged and the
        // count stays as it was.
        if (bullets_m60* c = m60::counter(w)) c->dec_bulets();
    }
    opalio_cekaj = false;
}

void trigger_script_m60::trigger_back() { fade_clip(anim.get(), "trigger_back", 0, 3); }
void trigger_script_m60::trigger_fwd() { fade_clip(anim.get(), "trigger_back", 1, -2.5f); }
void trigger_script_m60::ShellsAnim() { emit(CauraEff.get(), 1); }

Sequence trigger_script_m60::Shells() {
    // Leaves the shell time to land; aud is tested after the wait, when it is used.
    co_await wait_seconds(1.3);
    if (aud) aud->play_one_shot(Shells_falls);
}

Sequence trigger_script_m60::WaitShells() {
    co_await wait_seconds(0.022);
    ShellsAnim();
}

// Recoil runs forwards at 2.3 times speed for 0.1 s, then jumps to the end of the clip and returns
// at normal speed.
Sequence trigger_script_m60::WaitAnim() {
    auto kick = [this](double from, float speed) {
        if (!bta) return;
        // If the clip has no state, position and speed stay unset but play is still called.
        if (AnimationState* s = bta->state("m60_recoil")) {
            s->set_normalized_time(from);
            s->speed = speed;
        }
        bta->play("m60_recoil");
    };
    kick(0, 2.3f);
    co_await wait_seconds(0.1);
    kick(1, -1);
}

}  // namespace fireline
