/*
 * Fires a magazine-fed machine gun while its trigger is held. Each hold tick has to pass a finger
 * check, a rate check on nextFire and the selector mode before Pucaj tests the shared cocked,
 * round and safe flags and calls fire. That method plays sound, flash, smoke and recoil, starts
 * the timed sequences for shell and bolt, and counts the round off. The last round also clears the
 * shared cocked flag, so Pucaj refuses further shots until it is set again. Release resets the
 * state kept for one press.
 */
#include "weapons/mg/mg_mguntrigger.h"

#include "platform/particles/particle_system.h"
#include "platform/render/sprite_renderer.h"
#include "platform/world.h"
#include "weapons/shared/mg_bulletsNo.h"
#include "weapons/shared/part_helpers.h"
#include "weapons/shared/trigger_core.h"
#include "weapons/shared/weapon_state.h"

namespace fireline {

using namespace platform;

void mg_mguntrigger::describe(Describe<mg_mguntrigger>& d) {
    d.field("fireRate", &mg_mguntrigger::fireRate);
    d.field("nextFire", &mg_mguntrigger::nextFire);
    d.field("lockFree", &mg_mguntrigger::lockFree);
    d.field("opalio_cekaj", &mg_mguntrigger::opalio_cekaj);
    d.field("opalio_single_ne_pucaj_vise", &mg_mguntrigger::opalio_single_ne_pucaj_vise);
    d.field("GunShot", &mg_mguntrigger::GunShot);
    d.field("Shells_falls", &mg_mguntrigger::Shells_falls);
    d.field("Locked", &mg_mguntrigger::Locked);
    d.field("CauraEff", &mg_mguntrigger::CauraEff);
    d.field("MetakEff", &mg_mguntrigger::MetakEff);
    d.field("SmokeEff", &mg_mguntrigger::SmokeEff);
    d.field("SmokeC", &mg_mguntrigger::SmokeC);
    d.field("anim", &mg_mguntrigger::anim);
    d.field("aud", &mg_mguntrigger::aud);
    d.field("hg_go", &mg_mguntrigger::hg_go);
    d.field("bta", &mg_mguntrigger::bta);
    d.field("cauraGO", &mg_mguntrigger::cauraGO);
    d.field("m16_go", &mg_mguntrigger::m16_go);
    d.field("anim2", &mg_mguntrigger::anim2);
    d.field("m60", &mg_mguntrigger::m60);
    d.field("MG4", &mg_mguntrigger::MG4);
    d.field("MG7", &mg_mguntrigger::MG7);
    d.field("MG10", &mg_mguntrigger::MG10);
    d.field("MG11", &mg_mguntrigger::MG11);
    d.field("MG12", &mg_mguntrigger::MG12);
    d.field("Transp", &mg_mguntrigger::Transp);
    d.field("MetakIn1", &mg_mguntrigger::MetakIn1);
    d.field("MetakIn2", &mg_mguntrigger::MetakIn2);
    d.field("MetakIn3", &mg_mguntrigger::MetakIn3);
    d.field("MetakIn4", &mg_mguntrigger::MetakIn4);
    d.field("bulFired", &mg_mguntrigger::bulFired);
    // Class-wide, so all instances share one pressed flag; start leaves it alone and OnMouseUp
    // clears it.
    d.static_field("pressed", &mg_mguntrigger::pressed, false);
    d.static_field("P", &mg_mguntrigger::P, 0);
    d.method("OnMouseOver", &mg_mguntrigger::OnMouseOver);
    d.method("OnMouseUp", &mg_mguntrigger::OnMouseUp);
    d.method("Pucaj", &mg_mguntrigger::Pucaj);
    d.method("BulletsOn", &mg_mguntrigger::BulletsOn);
    d.method("BulletsOff", &mg_mguntrigger::BulletsOff);
    d.method("ShellsAnim", &mg_mguntrigger::ShellsAnim);
    d.method("SmokeAnim", &mg_mguntrigger::SmokeAnim);
    d.method("SmokeCAnim", &mg_mguntrigger::SmokeCAnim);
    d.method("BulletsAnim", &mg_mguntrigger::BulletsAnim);
    d.method("trigger_back", &mg_mguntrigger::trigger_back);
    d.method("trigger_fwd", &mg_mguntrigger::trigger_fwd);
}
FIRELINE_COMPONENT(mg_mguntrigger)

using namespace parts;

void mg_mguntrigger::on_enable() {
    // mg_swipeHoriz::start writes these same flags from its own lockFree, so a gun that carries
    // both components needs the two settings to agree.
    if (lockFree) {
        // No selector on this gun: every due tick asks for a shot.
        state::mg_swipeHoriz::locked = false;
        state::kalasLock::semi = false;
        state::kalasLock::locked = false;
    }
    World& w = world();
    look_up(w, CauraEff, "Caure");
    look_up(w, MetakEff, "Meci");
    look_up(w, SmokeEff, "Smoke");
    look_up(w, SmokeC, "SmokeC");
    look_up(w, hg_go, "MasterParent");
    // An Animation assigned beforehand is kept; otherwise it comes from hg_go, so this has to
    // follow that lookup.
    if (!bta && hg_go) bta = hg_go->get<Animation>();
    look_up(w, m16_go, "rel_panel");
    if (!anim2 && m16_go) anim2 = m16_go->get<Animation>();
    look_up(w, cauraGO, "Caura");
    look_up_on(w, anim, "trigger");
    look_up_on(w, aud, "trigger");
}

void mg_mguntrigger::start() {
    bulFired = 0;
    P = 0;
    // The four cartridge sprites are looked up just for guns with Transp set, the same condition
    // under which fire hides them.
    if (Transp) {
        World& w = world();
        look_up(w, MetakIn1, "MetakT1");
        look_up(w, MetakIn2, "MetakT2");
        look_up(w, MetakIn3, "MetakT3");
        look_up(w, MetakIn4, "MetakT4");
    }
    opalio_cekaj = false;
    show_sprite(cauraGO.get(), false);
}

void mg_mguntrigger::OnMouseOver() {
    if (trigger_core::finger_on_machine_gun_part()) return;
    // A tick that is not yet due ends here, before register_press, so it neither registers the
    // press nor reaches Pucaj.
    if (!trigger_core::due(world(), object(), nextFire, fireRate)) return;
    // The list hands over five conditions along with the Locked clip: not cocked, no magazine, no
    // rounds, and each of the two safe flags. Pucaj is less strict, as it ignores the magazine and
    // needs just one safe flag clear.
    const bool first = trigger_core::register_press(
        pressed,
        [this] {
            if (anim) anim->play("trigger_back");
        },
        aud.get(), Locked,
        {!state::mg_gizmo::OnceReloaded, !state::mg_clip_script::clip, state::mg_bulletsNo::Bullets == 0,
         state::mg_swipeHoriz::locked, state::kalasLock::locked});
    trigger_core::stoppage_click(first, aud.get(), Locked);
    // Either selector, or a gun without one, can make the mode automatic. A refusal ends the tick
    // with no shot, although the press is already registered.
    if (!trigger_core::mode_allows(state::kalasLock::semi, opalio_single_ne_pucaj_vise,
                                   state::mg_swipeHoriz::auto_ || state::kalasLock::auto_ || lockFree))
        return;
    Pucaj();
}

void mg_mguntrigger::OnMouseUp() {
    pressed = false;
    if (anim) anim->play("trigger_idle");
    // mode_allows is given this flag on each due tick and no other method here clears it, so the
    // release must.
    opalio_single_ne_pucaj_vise = false;
}

const char* mg_mguntrigger::recoil_clip(float& pitch) const {
    // Zero tells fire to leave the pitch alone, so it is written before the early returns. The
    // flags are tested in order: with m60 and MG10 both set, the result is m60recoil and 0.
    pitch = 0;
    if (m60) return "m60recoil";
    if (MG4) return "mg4recoil";
    if (MG7) return "mg7recoil";
    // The comma operator stores the pitch first, then yields the clip name as the return value.
    if (MG10) return pitch = 1.3f, "mg10recoil";
    if (MG11) return pitch = 1.3f, "mg11recoil";
    if (MG12) return pitch = 1.3f, "mg12recoil";
    return "recoil";
}

// Tests readiness itself rather than relying on OnMouseOver, since it is also registered as a
// method of its own.
void mg_mguntrigger::Pucaj() {
    trigger_core::guarded(opalio_cekaj, [this] {
        // With the magazine out the chambered round still fires; one clear safe flag is enough.
        const bool fires = state::mg_gizmo::OnceReloaded && state::mg_bulletsNo::Bullets > 0 &&
                           (!state::mg_swipeHoriz::locked || !state::kalasLock::locked);
        if (fires) fire();
    });
}

void mg_mguntrigger::fire() {
    if (anim) anim->play("trigger_back");
    if (aud) aud->play_one_shot(GunShot);
    trigger_core::flash_at(object());
    SmokeAnim();
    SmokeCAnim();
    ++P;

    float pitch = 0;
    // recoil_clip fills pitch while the arguments of this call are evaluated, so the pitch test
    // has to come after it.
    trigger_core::kick(bta.get(), recoil_clip(pitch), 1, false);
    // Never set back: from now on this source plays everything at that pitch.
    if (pitch > 0 && aud) aud->set_pitch(pitch);

    trigger_core::shot_effects(world());
    start_sequence(Shells());
    start_sequence(WaitShells());
    start_sequence(WaitAnim());
    // Starts the clip forwards; WaitShells, already started above, turns it round 0.061 s later.
    fade_clip(anim2.get(), "rel_panel", 0, 3.3f);
    ++bulFired;

    // Read before the round is counted off, so the tests on it include the round being fired: 1
    // means this is the last.
    const int before = state::mg_bulletsNo::Bullets;
    if (before == 1) {
        if (Transp && !state::mg_clip_script::clip) BulletsOn();
        // bulFired already includes this shot. With max_bullets at 50, the smoke plays on the
        // first last-round shot that finds bulFired at 100 or more, and the count then restarts.
        if (bulFired >= 2 * state::mg_bulletsNo::max_bullets) {
            trigger_core::flash_at(object(), "smoke");
            bulFired = 0;
        }
    }
    // Firing with 4 rounds left hides MetakIn4, with 3 MetakIn3, and with 2 both others, so none
    // of the four shows once a single round is left.
    if (Transp) {
        if (before == 4) show_sprite(MetakIn4.get(), false);
        if (before == 3) show_sprite(MetakIn3.get(), false);
        if (before == 2) {
            show_sprite(MetakIn2.get(), false);
            show_sprite(MetakIn1.get(), false);
        }
    }
    if (state::mg_bulletsNo::Bullets <= 1) {
        // The last round uncocks the gun and empties it, unlimited ammunition or not.
        state::mg_gizmo::OnceReloaded = false;
        state::mg_bulletsNo::Bullets = 0;
    }
    // Has to follow the block above, so that on the last shot the count is already 0 when this
    // runs.
    trigger_core::count_off<mg_bulletsNo>(world(), "mg_mguntrigger");
}

void mg_mguntrigger::show_cartridges(bool on) {
    show_sprite(MetakIn1.get(), on);
    show_sprite(MetakIn2.get(), on);
    show_sprite(MetakIn3.get(), on);
    show_sprite(MetakIn4.get(), on);
}

void mg_mguntrigger::BulletsOn() { show_cartridges(true); }
void mg_mguntrigger::BulletsOff() { show_cartridges(false); }
void mg_mguntrigger::ShellsAnim() { emit(CauraEff.get(), 1); }
void mg_mguntrigger::SmokeAnim() { emit(SmokeEff.get(), 2); }
void mg_mguntrigger::SmokeCAnim() { emit(SmokeC.get(), 2); }
void mg_mguntrigger::BulletsAnim() { emit(MetakEff.get(), 1); }
void mg_mguntrigger::trigger_back() { fade_clip(anim.get(), "trigger_back", 0, 3); }
// Release is the press clip run backwards from its end, a little slower than the press.
void mg_mguntrigger::trigger_fwd() { fade_clip(anim.get(), "trigger_back", 1, -2.5f); }

Sequence mg_mguntrigger::Shells() { return trigger_core::sound_after(aud, Shells_falls, 0.8); }

// The shell leaves 0.033 s after the shot and the clip reverses at 0.061 s, both inside the
// default fireRate of 0.12 s.
Sequence mg_mguntrigger::WaitShells() {
    co_await wait_seconds(0.033);
    ShellsAnim();
    co_await wait_seconds(0.028);
    fade_clip(anim2.get(), "rel_panel", 1, -2.5f);
}

Sequence mg_mguntrigger::WaitAnim() {
    show_sprite(cauraGO.get(), false);
    co_await wait_seconds(0.08);
}

}  // namespace fireline
