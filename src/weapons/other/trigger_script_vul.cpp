/*
 * Turns a held trigger into single shots of a rotary gun. OnMouseOver is the hold tick: it drops
 * ticks that come too soon, treats the first accepted one as the press, with its pull and clicks,
 * and then calls Pucaj. Pucaj fires if the gun is off safe and rounds are counted, and starts
 * three timed sequences for the shell's sound, the shell itself and the recoil. Safe, box and
 * round count are statics owned by other components, and OnMouseUp must clear pressed before a new
 * press can be recognised.
 */
#include "weapons/other/trigger_script_vul.h"

#include "app/_initScript_globalVar.h"
#include "platform/particles/particle_system.h"
#include "platform/world.h"
#include "scene/tool_button_rule.h"
#include "weapons/other/_drag.h"
#include "weapons/other/clip_script_vul.h"
#include "weapons/other/lock_script_vul.h"
#include "weapons/other/vulcan_cyl.h"
#include "weapons/shared/bullets_vul.h"
#include "weapons/shared/part_helpers.h"

namespace fireline {

using namespace platform;
using namespace parts;

bool trigger_script_vul::pressed = false;

namespace {

// The recoil is played from a placed point, not cross-faded: out fast, back at its own pace.
void kick(Animation* a, double from, float speed) {
    AnimationState* s = a ? a->state("Vulcan_recoil") : nullptr;
    if (!s) return;
    // A start of 0 goes with a positive speed; a start of 1 goes with a negative one, so the clip
    // runs from its end back to its beginning.
    s->set_normalized_time(from);
    s->speed = speed;
    a->play("Vulcan_recoil");
}

}  // namespace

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

// Asked before the timer, so a finger on the box, the lock or the dragged body neither fires nor
// moves nextFire.
bool trigger_script_vul::finger_on_another_part() {
    return clip_script_vul::prstDole || lock_script_vul::prstDole || _drag::prstDole;
}

void trigger_script_vul::OnMouseOver() {
    if (finger_on_another_part()) return;
    if (!finger_held(world())) return;
    const float now = static_cast<float>(world().time().time);
    if (!(now > nextFire)) return;
    // Counted from now, not from the old nextFire, so a slow frame is not made up with extra
    // shots. With a fireRate of 0.15, a tick accepted at 2.00 blocks the ticks up to and including
    // 2.15.
    nextFire = now + fireRate;

    if (!pressed) {
        pressed = true;
        trigger_back();
        if (aud) {
            // The three reasons add up: a gun with no box, no rounds and on safe plays Locked
            // three times at the press, and not again while it is held.
            if (!clip_script_vul::clip) aud->play_one_shot(Locked);
            if (bullets_vul::Bullets == 0) aud->play_one_shot(Locked);
            if (lock_script_vul::lock_locked) aud->play_one_shot(Locked);
        }
    }
    // Pucaj itself refuses on safe.
    if (lock_script_vul::lock_auto || lock_script_vul::lock_locked) Pucaj();
}

void trigger_script_vul::OnMouseUp() {
    trigger_fwd();
    pressed = false;
}

void trigger_script_vul::Pucaj() {
    // Guards against a call made from inside a shot. It is released at the end of this call, so
    // the rate of fire rests on nextFire alone.
    if (opalio_cekaj) return;
    opalio_cekaj = true;
    // The box only adds a click: a spun-up gun with rounds counted fires.
    if (!lock_script_vul::lock_locked && bullets_vul::Bullets > 0) {
        if (anim) anim->play("trigger_back");
        if (aud) aud->play_one_shot(GunShot);
        // The flash plays with the smoke and sparks set under it.
        GameObject* holder = object().parent();
        if (GameObject* flash = holder ? holder->child("eff_pucaj") : nullptr) {
            play_particles(flash);
            for (const auto& c : flash->children()) play_particles(c.get());
        }
        // A failure in the effects is dropped, so the shot still moves the barrels, counts off its
        // round and gets to the release of opalio_cekaj.
        try {
            _initScript_globalVar::a_PucajnEfekti(world());
        } catch (...) {
        }
        ++vulcan_cyl::pozicija;
        start_sequence(Shells());
        start_sequence(WaitAnim());
        start_sequence(WaitShells());
        GameObject* gui = world().find("gui_bullets");
        if (auto* counter = gui ? gui->get<bullets_vul>() : nullptr) counter->dec_bulets();
        else world().log().warning("trigger_script_vul: no counter bullets_vul on gui_bullets");
    }
    opalio_cekaj = false;
}

void trigger_script_vul::trigger_back() { fade_clip(anim.get(), "trigger_back", 0, 2); }
// The pull clip in reverse: from its end, 1, at the same pace backwards.
void trigger_script_vul::trigger_fwd() { fade_clip(anim.get(), "trigger_back", 1, -2); }
void trigger_script_vul::ShellsAnim() { emit(CauraEff.get(), 1); }

Sequence trigger_script_vul::Shells() {
    // Shots come faster than this wait, so several of these sequences can be pending at once, one
    // for each shell still falling.
    co_await wait_seconds(1.3);
    if (aud) aud->play_one_shot(Shells_falls);
}

Sequence trigger_script_vul::WaitShells() {
    co_await wait_seconds(0.022);
    ShellsAnim();
}

Sequence trigger_script_vul::WaitAnim() {
    kick(bta.get(), 0, 1.5f);
    co_await wait_seconds(0.12);
    // Jumps to the end of the clip wherever the outward run has got to. At a fireRate of 0.15 the
    // way back has about 0.03 s before the next shot starts the recoil again.
    kick(bta.get(), 1, -1);
}

}  // namespace fireline
