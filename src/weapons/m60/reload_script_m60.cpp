#include "weapons/m60/reload_script_m60.h"

#include "platform/world.h"
#include "weapons/shared/bullets_m60.h"
#include "weapons/shared/part_helpers.h"
#include "weapons/shared/trigger_core.h"

namespace fireline {

using namespace platform;
using namespace parts;

void reload_script_m60::describe(Describe<reload_script_m60>& d) {
    d.field("Gun_Reload_Back", &reload_script_m60::Gun_Reload_Back);
    d.field("Gun_Reload_Fwd", &reload_script_m60::Gun_Reload_Fwd);
    d.field("Bull_Fall", &reload_script_m60::Bull_Fall);
    d.field("anim", &reload_script_m60::anim);
    d.field("aud", &reload_script_m60::aud);
    d.field("anim2", &reload_script_m60::anim2);
    d.field("player", &reload_script_m60::player);
    d.static_field("reloaded", &reload_script_m60::reloaded, false);
    d.static_field("OnceReloaded", &reload_script_m60::OnceReloaded, false);
    d.method("OnMouseDown", &reload_script_m60::OnMouseDown);
    d.method("OnMouseUp", &reload_script_m60::OnMouseUp);
    d.method("rel_part_back", &reload_script_m60::rel_part_back);
    d.method("rel_part_fwd", &reload_script_m60::rel_part_fwd);
    d.method("rel_panel_back", &reload_script_m60::rel_panel_back);
    d.method("rel_panel_fwd", &reload_script_m60::rel_panel_fwd);
}
FIRELINE_COMPONENT(reload_script_m60)

void reload_script_m60::start() {
    reloaded = false;
    OnceReloaded = false;
    World& w = world();
    look_up_on(w, anim, "rel_button");
    look_up_on(w, aud, "rel_button");
    look_up_on(w, anim2, "rel_panel");
}

void reload_script_m60::pull_back() {
    rel_part_back();
    rel_panel_back();
    if (aud) aud->play_one_shot(Gun_Reload_Back);
}

void reload_script_m60::run_forward() {
    rel_part_fwd();
    rel_panel_fwd();
    if (aud) aud->play_one_shot(Gun_Reload_Fwd);
}

void reload_script_m60::OnMouseDown() {
    if (reloaded) return;
    reloaded = true;
    trigger_core::clear_stoppage();  // the stroke throws the stuck case or the failed round out
    pull_back();
    if (OnceReloaded) {
        // The chambered round flies out and is counted off; the gun stays cocked.
        start_sequence(WaitCaure());
        start_sequence(Bullets_Fall());
        trigger_core::count_off<bullets_m60>(world(), "reload_script_m60");
    }
}

void reload_script_m60::OnMouseUp() {
    if (reloaded) {
        run_forward();
        reloaded = false;
        // Cocked without looking at the box: an empty counter takes it back on its next frame.
        OnceReloaded = true;
    }
    // The forward stroke sounds a second time on top of the first.
    if (OnceReloaded) run_forward();
}

void reload_script_m60::rel_part_back() { fade_clip(anim.get(), "rel_part_back", 0, 2); }
void reload_script_m60::rel_part_fwd() { fade_clip(anim.get(), "rel_part_back", 1, -2); }
void reload_script_m60::rel_panel_back() { fade_clip(anim2.get(), "rel_panel", 0, 2); }
void reload_script_m60::rel_panel_fwd() { fade_clip(anim2.get(), "rel_panel", 1, -2); }

Sequence reload_script_m60::WaitCaure() {
    co_await wait_seconds(0.055);
    start_sequence(Caure());
}

Sequence reload_script_m60::Caure() {
    player = world().find("Metkovi");
    // The round animates itself; its fall number only goes to the log here.
    trigger_core::throw_out(world(), "Metkovi", "Prefab/AnimHold_Bullet_Rif");
    co_await wait_seconds(0.01);
}

Sequence reload_script_m60::Bullets_Fall() { return trigger_core::sound_after(aud, Bull_Fall, 0.8); }

}  // namespace fireline
