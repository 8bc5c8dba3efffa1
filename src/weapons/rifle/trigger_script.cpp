#include "weapons/rifle/trigger_script.h"

#include "platform/world.h"
#include "weapons/shared/bulletSS.h"
#include "weapons/shared/part_helpers.h"
#include "weapons/shared/trigger_core.h"

namespace fireline {

using namespace platform;
using namespace parts;

void trigger_script::describe(Describe<trigger_script>& d) {
    d.field("fireRate", &trigger_script::fireRate);
    d.field("GunShot", &trigger_script::GunShot);
    d.field("Shells_falls", &trigger_script::Shells_falls);
    d.field("Locked", &trigger_script::Locked);
    d.field("nextFire", &trigger_script::nextFire);
    d.field("opalio_cekaj", &trigger_script::opalio_cekaj);
    d.field("anim", &trigger_script::anim);
    d.field("aud", &trigger_script::aud);
    d.field("aud2", &trigger_script::aud2);
    d.field("bta", &trigger_script::bta);
    d.field("player", &trigger_script::player);
    d.static_field("pressed", &trigger_script::pressed, false);
    d.method("OnMouseOver", &trigger_script::OnMouseOver);
    d.method("OnMouseUp", &trigger_script::OnMouseUp);
    d.method("Pucaj", &trigger_script::Pucaj);
    d.method("trigger_back", &trigger_script::trigger_back);
    d.method("trigger_fwd", &trigger_script::trigger_fwd);
}
FIRELINE_COMPONENT(trigger_script)

void trigger_script::on_enable() {
    World& w = world();
    look_up_on(w, bta, "MasterParent");
    look_up_on(w, anim, "trigger");
    look_up_on(w, aud, "trigger");
    look_up_on(w, aud2, "SoundObj");
}

void trigger_script::start() {
    opalio_cekaj = false;
    if (aud2) aud2->set_pitch(0.9f);
}

void trigger_script::OnMouseOver() {
    // No finger-elsewhere rule on the rifle: its handle and selector are worked between bursts.
    if (!trigger_core::due(world(), object(), nextFire, fireRate)) return;
    const bool first =
        trigger_core::register_press(pressed, [this] { trigger_back(); }, aud.get(), Locked,
                                     {!state::reload_script::OnceReloaded, state::lock_script::lock_locked,
                                      !state::mg_clip_script::clip, state::bulletSS::Bullets == 0});
    trigger_core::stoppage_click(first, aud.get(), Locked);
    // The rifle fires only in automatic; on safe a press only pulls the trigger and clicks.
    if (state::lock_script::lock_auto) Pucaj();
}

void trigger_script::OnMouseUp() {
    trigger_fwd();
    pressed = false;
}

void trigger_script::Pucaj() {
    trigger_core::guarded(opalio_cekaj, [this] {
        // The magazine only adds a click: a chambered round with rounds counted fires with it out.
        if (state::lock_script::lock_locked || !state::reload_script::OnceReloaded || state::bulletSS::Bullets <= 0)
            return;
        if (anim) anim->play("trigger_back");
        trigger_core::flash_at(object());
        trigger_core::shot_effects(world());
        if (aud) aud->play_one_shot(GunShot);
        start_sequence(Shells());
        start_sequence(WaitShells());
        start_sequence(WaitAnim());
        // The second setting is the one in force: the panel jumps back and runs home at double speed.
        GameObject* panel = world().find("rel_panel");
        Animation* bolt = panel ? panel->get<Animation>() : nullptr;
        fade_clip(bolt, "rel_panel", 0, 2);
        fade_clip(bolt, "rel_panel", 1, -2);
        trigger_core::count_off<bulletSS>(world(), "trigger_script");
    });
}

void trigger_script::trigger_back() { fade_clip(anim.get(), "trigger_back", 0, 3); }
void trigger_script::trigger_fwd() { fade_clip(anim.get(), "trigger_back", 1, -3); }

Sequence trigger_script::Shells() { return trigger_core::sound_after(aud, Shells_falls, 1.3); }

Sequence trigger_script::WaitShells() {
    co_await wait_seconds(0.022);
    start_sequence(Caure());
}

Sequence trigger_script::Caure() {
    player = world().find("Caure");
    const int n = trigger_core::throw_out(world(), "Caure", "Prefab/ShellAnimHold");
    // The ejection point swings along a clip of its own, chosen apart from the shell's.
    if (n > 0 && player)
        if (auto* a = player->get<Animation>()) a->play("m16_shell_anim_" + std::to_string(n));
    co_await wait_seconds(0.01);
}

Sequence trigger_script::WaitAnim() {
    // The holder's name, whichever node of the gun carries the recoil clip.
    GameObject* holder = world().find("MasterParent");
    world().log().info((holder ? holder->name() : std::string("MasterParent")) + "!!!");
    world().log().info("recoil_back");
    trigger_core::kick_back(bta.get(), "remington_recoil", 0, 2.3f);
    co_await wait_seconds(0.09);
    trigger_core::kick_back(bta.get(), "remington_recoil", 1, -1);
}

}  // namespace fireline
