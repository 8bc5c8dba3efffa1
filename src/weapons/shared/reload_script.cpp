/*
 * Works the charging handle as a two-position toggle, with reloaded true while the handle is back.
 * A back stroke empties the chamber flag OnceReloaded and ends any stoppage; the forward stroke
 * sets the flag again only if there is a round to feed. These flags are class-wide, so triggers
 * and counters read or clear them without holding this component. start() must find the scene's
 * animations and sound first, but a missing one only loses its motion or noise, not the change of
 * state.
 */
#include "weapons/shared/reload_script.h"

#include "platform/world.h"
#include "weapons/shared/trigger_core.h"
#include "weapons/shared/weapon_state.h"

namespace fireline {

using namespace platform;

void reload_script::describe(Describe<reload_script>& d) {
    d.field("Gun_Reload_Back", &reload_script::Gun_Reload_Back);
    d.field("Gun_Reload_Fwd", &reload_script::Gun_Reload_Fwd);
    d.field("noReload", &reload_script::noReload);
    d.static_field("reloaded", &reload_script::reloaded, false);
    d.static_field("OnceReloaded", &reload_script::OnceReloaded, false);
    d.static_field("prstDole", &reload_script::prstDole, false);
    d.method("OnMouseDown", &reload_script::OnMouseDown);
    d.method("OnMouseUp", &reload_script::OnMouseUp);
    d.method("ActionDown", &reload_script::ActionDown);
    d.method("ActionUp", &reload_script::ActionUp);
    d.method("rel_part_back", &reload_script::rel_part_back);
    d.method("rel_part_fwd", &reload_script::rel_part_fwd);
    d.method("rel_part_backS", &reload_script::rel_part_backS);
    d.method("rel_part_fwdS", &reload_script::rel_part_fwdS);
    d.method("rel_panel_back", &reload_script::rel_panel_back);
    d.method("rel_panel_fwd", &reload_script::rel_panel_fwd);
}
FIRELINE_COMPONENT(reload_script)

namespace {

// Plays from a normalized point, 0 the start and 1 the end, at a signed speed, so one clip serves
// both directions. A missing clip is logged and whatever is playing goes on.
void fade(Animation* a, const char* clip, float from, float speed) {
    if (!a) return;
    AnimationState* s = a->state(clip);
    if (!s) {
        a->world().log().warning(a->object().path() + " has no clip " + clip);
        return;
    }
    s->set_normalized_time(from);
    s->speed = speed;
    a->cross_fade(clip);
}

}  // namespace

void reload_script::on_enable() {
    if (noReload) OnceReloaded = true;
}

void reload_script::start() {
    reloaded = false;
    // Takes noReload instead of plain false, which would undo the chamber that an earlier
    // on_enable filled.
    OnceReloaded = noReload;
    prstDole = false;
    GameObject* rel = world().find("rel_button");
    if (!rel) world().log().warning("reload_script: no rel_button in the scene");
    anim = rel ? rel->get<Animation>() : nullptr;
    aud = rel ? rel->get<AudioSource>() : nullptr;
    if (aud) aud->set_pitch(1.2f);
    GameObject* panel = world().find("rel_panel");
    anim2 = panel ? panel->get<Animation>() : nullptr;
}

// From rest, the first press takes the back branch and the second the forward one. prstDole is set
// on both, and while it is set the machine-gun triggers hold their fire.
void reload_script::OnMouseDown() {
    prstDole = true;
    if (reloaded) {
        rel_part_fwd();
        if (aud) aud->play_one_shot(Gun_Reload_Fwd);
        reloaded = false;
        // Forward on an empty magazine leaves the chamber empty.
        if (state::mg_clip_script::clip && state::mg_bulletsNo::Bullets >= 1) {
            OnceReloaded = true;
            world().log().info("oncereloaded =  True");
        }
    } else {
        rel_part_back();
        if (aud) aud->play_one_shot(Gun_Reload_Back);
        reloaded = true;
        trigger_core::clear_stoppage();  // the stroke throws the stuck case or the failed round out
        // The chamber stays empty for as long as the handle is back; only the forward branch can
        // fill it.
        OnceReloaded = false;
    }
}

void reload_script::OnMouseUp() { prstDole = false; }

// The charging-handle action's key: the whole stroke a finger makes with two presses, back on the key's press
// and forward on its release.
void reload_script::ActionDown() { OnMouseDown(); }

void reload_script::ActionUp() {
    // Only a handle that is back gets the second stroke. If a tap had left it back, ActionDown
    // already sent it forward, and an unchecked call here would pull it back again.
    if (reloaded) OnMouseDown();
    OnMouseUp();
}

void reload_script::rel_part_back() { fade(anim.get(), "rel_part_back", 0, 1); }
void reload_script::rel_part_fwd() { fade(anim.get(), "rel_part_back", 1, -1); }
// Same motion as rel_part_back at 5.4 times the speed; its return below runs at 2.8 times.
void reload_script::rel_part_backS() { fade(anim.get(), "rel_part_back", 0, 5.4f); }
void reload_script::rel_part_fwdS() { fade(anim.get(), "rel_part_back", 1, -2.8f); }
void reload_script::rel_panel_back() { fade(anim2.get(), "rel_panel", 0, 1); }
void reload_script::rel_panel_fwd() { fade(anim2.get(), "rel_panel", 1, -1); }

}  // namespace fireline
