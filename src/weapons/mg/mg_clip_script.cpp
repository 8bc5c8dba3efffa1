/*
 * Toggles a machine gun's magazine or belt in and out with presses and keeps the round count in
 * step. A press is refused while the feed cover is closed; otherwise `clip` decides between taking
 * out and putting in. Taking out drops the count to the chambered round, if there is one, and may
 * show an advertisement; putting in fills it again. The count, the cocked flags and the shot
 * counters are statics shared with the triggers and the charging handle, while the counter display
 * and the trigger object are looked up by name.
 */
#include "weapons/mg/mg_clip_script.h"

#include "host_facade/Ads.h"
#include "host_facade/HostActivity.h"
#include "platform/render/sprite_renderer.h"
#include "platform/world.h"
#include "weapons/shared/mg_bulletsNo.h"
#include "weapons/shared/weapon_state.h"

namespace fireline {

using namespace platform;

void mg_clip_script::describe(Describe<mg_clip_script>& d) {
    d.field("clip_in", &mg_clip_script::clip_in);
    d.field("clip_out", &mg_clip_script::clip_out);
    d.field("off", &mg_clip_script::off);
    d.field("gatling", &mg_clip_script::gatling);
    d.field("noReload", &mg_clip_script::noReload);
    d.field("clipButton", &mg_clip_script::clipButton);
    d.field("Transp", &mg_clip_script::Transp);
    d.field("plocica", &mg_clip_script::plocica);
    d.static_field("clip", &mg_clip_script::clip, false);
    d.static_field("prstDole", &mg_clip_script::prstDole, false);
    d.method("OnMouseDown", &mg_clip_script::OnMouseDown);
    d.method("OnMouseUp", &mg_clip_script::OnMouseUp);
    d.method("PozReklamu", &mg_clip_script::PozReklamu);
    d.method("clip_r", &mg_clip_script::clip_r);
    d.method("clip_l", &mg_clip_script::clip_l);
    d.method("MagOn", &mg_clip_script::MagOn);
    d.method("Shake", &mg_clip_script::Shake);
}
FIRELINE_COMPONENT(mg_clip_script)

void mg_clip_script::start() {
    // Without a cover the magazine always moves.
    if (!plocica) state::PanelUp::panelOpen = true;
    prstDole = false;
    GameObject* c = world().find("clip");
    if (!c) world().log().warning("mg_clip_script: no clip in the scene");
    animator = c ? c->get<Animator>() : nullptr;
    clip = false;
    aud = c ? c->get<AudioSource>() : nullptr;
    if (clipButton) {
        GameObject* b = world().find("clip_button");
        anim2 = b ? b->get<Animation>() : nullptr;
    }
}

void mg_clip_script::set_bulets(int n) {
    GameObject* gui = world().find("gui_bullets");
    Component* counter = gui ? gui->get("mg_bulletsNo") : nullptr;
    if (!counter || !counter->call("set_bulets", n))
        world().log().warning("mg_clip_script: no counter mg_bulletsNo on gui_bullets");
}

void mg_clip_script::tell_trigger(const char* message) {
    if (GameObject* t = world().find("trigger")) t->send(message);
    else world().log().warning(std::string("mg_clip_script: no trigger for ") + message);
}

void mg_clip_script::OnMouseDown() {
    prstDole = true;
    if (!state::PanelUp::panelOpen) {
        if (aud) aud->play_one_shot(off);
        return;
    }
    if (clip) {
        clip = false;
        if (Transp) {
            tell_trigger("BulletsOff");
            start_sequence(MagOn());
        }
        if (animator) animator->play("clip_down");
        PozReklamu();
        // A belt takes its last round with it unless noReload is set: clearing OnceReloaded here,
        // before the check further down, keeps the count at 0 rather than 1.
        if (gatling) {
            tell_trigger("RedDelay");
            set_bulets(0);
            if (!noReload) state::mg_gizmo::OnceReloaded = false;
        }
        if (aud) aud->play_one_shot(clip_out);
        if (clipButton && world().find("clip_button")) clip_r();
        state::mg_gizmo::reloaded = false;
        set_bulets(0);
        if (state::mg_gizmo::OnceReloaded) {
            // The round in the chamber stays.
            set_bulets(1);
            if (GameObject* r2 = world().find("MetakR2"))
                if (auto* sr = r2->get<SpriteRenderer>()) sr->set_enabled(true);
        }
    } else {
        clip = true;
        if (animator) animator->play("clip_up");
        if (aud) aud->play_one_shot(clip_in);
        // Only reload_script's flag is dropped; mg_gizmo's stays, so a gun that kept its chambered
        // round is still cocked after the change.
        if (!noReload) state::reload_script::OnceReloaded = false;
        if (!gatling) start_sequence(Shake());
        // An empty gun gets max_bullets, one with a chambered round gets one more: with a maximum
        // of 100, that is 100 or 101. Other counts are left as they are.
        if (state::mg_bulletsNo::Bullets == 0) set_bulets(state::mg_bulletsNo::max_bullets);
        if (state::mg_bulletsNo::Bullets == 1) set_bulets(state::mg_bulletsNo::max_bullets + 1);
    }
}

void mg_clip_script::OnMouseUp() {
    prstDole = false;
    if (!clip && world().find("clip_button") && clipButton) clip_l();
}

void mg_clip_script::PozReklamu() {
    // Either counter reaching four full loads is enough: with max_bullets at 100, that is 400
    // shots. Both are then reset, so the next advertisement needs another four loads.
    const int threshold = 4 * state::mg_bulletsNo::max_bullets;
    if (state::mg_gatlingtrigger::P < threshold && state::mg_mguntrigger::P < threshold) return;
    Ads::ShowInterstitial_NoAdmob(world());
    world().log().info("\t!!!Sarzer reklama_Home_NoAdmob Pozvana !!!");
    state::mg_gatlingtrigger::P = 0;
    state::mg_mguntrigger::P = 0;
}

namespace {

void fade_to(Animation* a, float from, float speed) {
    if (!a) return;
    AnimationState* s = a->state("clipButAn");
    if (!s) {
        a->world().log().warning("clip_button has no clip clipButAn");
        return;
    }
    // Start point and speed are set before the fade, so one clip serves both ways: from 0 at speed
    // 1 it runs forwards, from 1 at speed -1 backwards.
    s->set_normalized_time(from);
    s->speed = speed;
    a->cross_fade("clipButAn");
}

}  // namespace

void mg_clip_script::clip_r() { fade_to(anim2.get(), 0, 1); }
void mg_clip_script::clip_l() { fade_to(anim2.get(), 1, -1); }

Sequence mg_clip_script::MagOn() {
    co_await wait_seconds(0.6);
    // Transp is read again after the wait, so clearing it within the 0.6 s suppresses the message.
    if (Transp) tell_trigger("BulletsOn");
}

// The jolt begins 0.5 s after the insertion and lasts 0.08 s before `rotate` returns to 0.
Sequence mg_clip_script::Shake() {
    co_await wait_seconds(0.5);
    state::mg_shakeRotate::rotate = -1;
    state::mg_shakeRotate::rotateFloat = 0.05f;
    co_await wait_seconds(0.08);
    state::mg_shakeRotate::rotate = 0;
    state::mg_shakeRotate::rotateFloat = 0.04f;
}

}  // namespace fireline
