/*
 * Fires a belt-fed machine gun while its trigger is held and draws the belt as cartridge sprites.
 * Each held frame passes the part, rate, press and mode checks, then `Pucaj` tests that the gun is
 * cocked, loaded and off safe before `fire` makes the shot. `fire` plays the effects, starts the
 * delayed sequences and takes the round off the count at the end. The cocked flags, `clip` and the
 * round count are statics shared with the magazine and charging-handle code. When the belt runs
 * out, timed sequences may show an advertisement and then draw a fresh belt.
 */
#include "weapons/mg/mg_gatlingtrigger.h"

#include <string>
#include "weapons/shared/part_helpers.h"
#include "weapons/shared/trigger_core.h"

#include "host_facade/Ads.h"
#include "host_facade/HostActivity.h"
#include "platform/anim/animator.h"
#include "platform/particles/particle_system.h"
#include "platform/render/sprite_renderer.h"
#include "platform/world.h"
#include "weapons/shared/mg_bulletsNo.h"
#include "weapons/shared/weapon_state.h"

namespace fireline {

using namespace platform;

void mg_gatlingtrigger::describe(Describe<mg_gatlingtrigger>& d) {
    d.field("shortRed", &mg_gatlingtrigger::shortRed);
    d.field("noReload", &mg_gatlingtrigger::noReload);
    d.field("fireRate", &mg_gatlingtrigger::fireRate);
    d.field("nextFire", &mg_gatlingtrigger::nextFire);
    d.field("opalio_cekaj", &mg_gatlingtrigger::opalio_cekaj);
    d.field("opalio_single_ne_pucaj_vise", &mg_gatlingtrigger::opalio_single_ne_pucaj_vise);
    d.field("GunShot", &mg_gatlingtrigger::GunShot);
    d.field("Shells_falls", &mg_gatlingtrigger::Shells_falls);
    d.field("Locked", &mg_gatlingtrigger::Locked);
    d.field("SmokedBarrel", &mg_gatlingtrigger::SmokedBarrel);
    d.field("doubleBarrel", &mg_gatlingtrigger::doubleBarrel);
    d.field("CauraEff", &mg_gatlingtrigger::CauraEff);
    d.field("smokeEff", &mg_gatlingtrigger::smokeEff);
    d.field("smokeEff1", &mg_gatlingtrigger::smokeEff1);
    d.field("clipHold", &mg_gatlingtrigger::clipHold);
    d.field("beltLinks", &mg_gatlingtrigger::beltLinks);
    d.field("anim", &mg_gatlingtrigger::anim);
    d.field("aud", &mg_gatlingtrigger::aud);
    d.field("hg_go", &mg_gatlingtrigger::hg_go);
    d.field("bta", &mg_gatlingtrigger::bta);
    d.field("cauraGO", &mg_gatlingtrigger::cauraGO);
    d.field("MG1", &mg_gatlingtrigger::MG1);
    d.field("MG2", &mg_gatlingtrigger::MG2);
    d.field("MG3", &mg_gatlingtrigger::MG3);
    d.field("MG4", &mg_gatlingtrigger::MG4);
    d.field("MG5", &mg_gatlingtrigger::MG5);
    d.field("MG8", &mg_gatlingtrigger::MG8);
    d.field("MG9", &mg_gatlingtrigger::MG9);
    d.field("MG11", &mg_gatlingtrigger::MG11);
    d.field("bulFired", &mg_gatlingtrigger::bulFired);
    d.static_field("pressed", &mg_gatlingtrigger::pressed, false);
    d.static_field("P", &mg_gatlingtrigger::P, 0);
    d.method("OnMouseOver", &mg_gatlingtrigger::OnMouseOver);
    d.method("OnMouseUp", &mg_gatlingtrigger::OnMouseUp);
    d.method("Pucaj", &mg_gatlingtrigger::Pucaj);
    d.method("redenikOn", &mg_gatlingtrigger::redenikOn);
    d.method("redenikOff", &mg_gatlingtrigger::redenikOff);
    d.method("shortROFF", &mg_gatlingtrigger::shortROFF);
    d.method("shortRON", &mg_gatlingtrigger::shortRON);
    // The magazine code sends "RedDelay" by this string when a belt is taken out, so the name must
    // stay in step with its sender.
    d.method("RedDelay", &mg_gatlingtrigger::RedDelay);
    d.method("ShellsAnim", &mg_gatlingtrigger::ShellsAnim);
    d.method("smokeAnim", &mg_gatlingtrigger::smokeAnim);
    d.method("smokeAnim1", &mg_gatlingtrigger::smokeAnim1);
    d.method("LinksAnim", &mg_gatlingtrigger::LinksAnim);
    d.method("trigger_back", &mg_gatlingtrigger::trigger_back);
    d.method("trigger_fwd", &mg_gatlingtrigger::trigger_fwd);
}
FIRELINE_COMPONENT(mg_gatlingtrigger)

using namespace parts;

void mg_gatlingtrigger::on_enable() {
    World& w = world();
    look_up(w, CauraEff, "Caure");
    look_up(w, smokeEff, "Smoke");
    look_up(w, smokeEff1, "Smoke1");
    look_up(w, clipHold, "clipGO");
    look_up(w, beltLinks, "Links");
    for (int i = 0; i < kBelt; ++i) look_up(w, MetakR[static_cast<std::size_t>(i)], "MetakR" + std::to_string(i + 1));
    look_up(w, cauraGO, "Caura");
    look_up(w, hg_go, "MasterParent");
    // MasterParent must be looked up before this, since its animation serves as the recoil target
    // when none is set.
    if (!bta && hg_go) bta = hg_go->get<Animation>();
    look_up_on(w, anim, "trigger");
    look_up_on(w, aud, "trigger");
}

void mg_gatlingtrigger::start() {
    P = 0;
    bulFired = 0;
    opalio_cekaj = false;
    show_sprite(cauraGO.get(), false);
    // A new gun shows its full belt, or the short one.
    shortROFF();
    // Order matters: `shortROFF` hides 13 to 23, then this shows 13 again and, without shortRed,
    // 14 to 23. Run the other way round, a full belt would keep a gap.
    redenikOn();
}

void mg_gatlingtrigger::update() {
    // Each frame hides the one cartridge past the count; a belt of more than 50 shows all until then.
    const int k = state::mg_bulletsNo::Bullets;
    // With 30 rounds left, cartridge 31 disappears. At 0 nothing is hidden, so the fresh belt
    // drawn after the last shot stays whole until a new count comes in.
    if (k >= 1 && k <= kBelt - 1) show_round(k + 1, false);
}

void mg_gatlingtrigger::OnMouseOver() {
    if (trigger_core::finger_on_machine_gun_part()) return;
    // Between shots the function ends here, before the press is registered, so the locked click
    // and the trigger movement also wait for the interval.
    if (!trigger_core::due(world(), object(), nextFire, fireRate)) return;
    // The dragged handle's flag, even on a gun cocked with the pressed handle; one click for both safes.
    const bool first = trigger_core::register_press(
        pressed,
        [this] {
            if (anim) anim->play("trigger_back");
        },
        aud.get(), Locked,
        {!state::mg_gizmo::OnceReloaded, !state::mg_clip_script::clip, state::mg_bulletsNo::Bullets == 0,
         state::mg_swipeHoriz::locked || state::kalasLock::locked});
    trigger_core::stoppage_click(first, aud.get(), Locked);
    if (!trigger_core::mode_allows(state::kalasLock::semi, opalio_single_ne_pucaj_vise,
                                   state::mg_swipeHoriz::auto_ || state::kalasLock::auto_))
        return;
    Pucaj();
}

void mg_gatlingtrigger::OnMouseUp() {
    // This flag and the single-shot one below last for one hold; clearing them on release lets the
    // next press start afresh.
    pressed = false;
    if (anim) anim->play("trigger_idle");
    opalio_single_ne_pucaj_vise = false;
}

const char* mg_gatlingtrigger::recoil_clip(float& pitch) const {
    pitch = 0;
    // The first flag set wins, in this order: with MG9 and MG3 both set, the result is mg9recoil
    // at 0.8. The comma expression stores the pitch and then returns the name.
    if (MG9) return pitch = 0.8f, "mg9recoil";
    if (MG3) return "mg3recoil";
    if (MG4) return "mg4recoil";
    if (MG5) return "mg5recoil";
    if (MG11) return pitch = 1.3f, "mg11recoil";
    if (MG1) return "mg1recoil";
    if (MG2) return pitch = 1.1f, "mg2recoil";
    if (MG8) return "mg8recoil";
    return "recoil";
}

void mg_gatlingtrigger::Pucaj() {
    trigger_core::guarded(opalio_cekaj, [this] {
        // Only the swipe selector's safe counts here: a belt-fed gun fires off a swipe selector.
        const bool cocked = state::mg_gizmo::OnceReloaded || state::reload_script::OnceReloaded;
        if (cocked && state::mg_bulletsNo::Bullets > 0 && !state::mg_swipeHoriz::locked) fire();
    });
}

void mg_gatlingtrigger::fire() {
    if (aud) aud->play_one_shot(GunShot);
    smokeAnim();
    // P counts towards the advertisement and bulFired towards the smoking barrel; they are reset
    // at different times, so one cannot stand in for the other.
    ++P;
    ++bulFired;

    float pitch = 0;
    trigger_core::kick(bta.get(), recoil_clip(pitch), 1, true);
    if (pitch > 0 && aud) aud->set_pitch(pitch);

    trigger_core::flash_at(object());
    trigger_core::shot_effects(world());
    start_sequence(Shells());
    start_sequence(WaitShells());
    start_sequence(WaitAnim());

    // The count still includes the round being fired, so 1 means this shot uses up the belt.
    if (state::mg_bulletsNo::Bullets == 1) {
        // The last round: the empty belt drops out and a fresh one shows 0.75 s later.
        show_round(1, false);
        GameObject* belt = world().find("clip");
        if (auto* a = belt ? belt->get<Animator>() : nullptr) a->play("clip_down");
        state::mg_clip_script::clip = false;
        start_sequence(PozReklamu());
        start_sequence(ShowRed());
        // Two full loads since the last smoke: with max_bullets at 100, from the 200th shot on,
        // but tested only when a belt ends.
        if (bulFired >= 2 * state::mg_bulletsNo::max_bullets) {
            start_sequence(SmokeSound());
            trigger_core::flash_at(object(), "smoke");
        }
    }
    // Both flags go because `Pucaj` accepts either one; with one left set, a new belt would fire
    // without cocking. With noReload the gun skips this and stays cocked.
    if (state::mg_bulletsNo::Bullets <= 1 && !noReload) {
        state::mg_gizmo::OnceReloaded = false;
        state::reload_script::OnceReloaded = false;
    }
    // The holder jumps aside for the shot; `WaitAnim` puts it back after 0.055 s.
    if (clipHold) clipHold->transform().local_position = {-0.074f, 0.03f, 0};
    // Kept last so that the tests above work with the count from before this shot.
    trigger_core::count_off<mg_bulletsNo>(world(), "mg_gatlingtrigger");
}

void mg_gatlingtrigger::show_round(int n, bool on) {
    // Numbers outside 1 to 50 are ignored, which keeps the array index in range; cartridge 1 sits
    // at index 0.
    if (n >= 1 && n <= kBelt) show_sprite(MetakR[static_cast<std::size_t>(n - 1)].get(), on);
}

void mg_gatlingtrigger::show_rounds(int from, int to, bool on) {
    for (int n = from; n <= to; ++n) show_round(n, on);
}

void mg_gatlingtrigger::redenikOn() {
    show_rounds(1, 13, true);
    // With shortRed these are left alone rather than hidden, so the gap of a short belt depends on
    // an earlier call such as `shortROFF`.
    if (!shortRed) show_rounds(14, 23, true);
    show_rounds(24, kBelt, true);
}

void mg_gatlingtrigger::redenikOff() { show_rounds(1, kBelt, false); }
void mg_gatlingtrigger::shortROFF() { show_rounds(13, 23, false); }
void mg_gatlingtrigger::shortRON() { show_rounds(13, 23, true); }
void mg_gatlingtrigger::RedDelay() { start_sequence(ShowRed()); }
void mg_gatlingtrigger::ShellsAnim() { emit(CauraEff.get(), 1); }
void mg_gatlingtrigger::smokeAnim() { emit(smokeEff.get(), 2); }
void mg_gatlingtrigger::smokeAnim1() { emit(smokeEff1.get(), 1); }
void mg_gatlingtrigger::LinksAnim() { emit(beltLinks.get(), 1); }
void mg_gatlingtrigger::trigger_back() { fade_clip(anim.get(), "trigger_back", 0, 3); }
void mg_gatlingtrigger::trigger_fwd() { fade_clip(anim.get(), "trigger_back", 1, -2.5f); }

Sequence mg_gatlingtrigger::Shells() { return trigger_core::sound_after(aud, Shells_falls, 0.8); }

Sequence mg_gatlingtrigger::WaitShells() {
    co_await wait_seconds(0.003);
    ShellsAnim();
    LinksAnim();
}

Sequence mg_gatlingtrigger::WaitAnim() {
    show_sprite(cauraGO.get(), false);
    co_await wait_seconds(0.055);
    if (clipHold) clipHold->transform().local_position = {0, 0, 0};
    if (doubleBarrel)
        if (GameObject* rel = world().find("rel_button")) rel->send("rel_part_fwdS");
}

Sequence mg_gatlingtrigger::ShowRed() {
    co_await wait_seconds(0.75);
    redenikOn();
}

Sequence mg_gatlingtrigger::SmokeSound() {
    co_await wait_seconds(1);
    if (aud) aud->play_one_shot(SmokedBarrel);
    // Reset after the wait, so shots fired during that second are dropped from the count too.
    bulFired = 0;
}

Sequence mg_gatlingtrigger::PozReklamu() {
    // Slightly shorter than the 0.75 s in `ShowRed`, so after a last round the advertisement check
    // comes before the fresh belt is drawn.
    co_await wait_seconds(0.74);
    // Checked after the wait: if the magazine code has shown its advertisement and cleared P
    // meanwhile, no second one follows. With max_bullets at 100 the limit is 400 shots.
    if (P >= 4 * state::mg_bulletsNo::max_bullets) {
        Ads::ShowInterstitial_NoAdmob(world());
        P = 0;
        world().log().info("\t!!!Sarzer reklama_Home_NoAdmob Pozvana !!!");
        world().log().info("GAtling P = " + std::to_string(P));
    }
}

}  // namespace fireline
