/*
 * Carries out the parts of a shot that the weapon families share: timing, flash, effects, recoil,
 * sounds and thrown-out shells. due() lets a held trigger through at its rate, and after a shot
 * shot_effects() runs the effects hook and then the stoppage check. Both hooks are plain pointers
 * shared by the whole program, and an unset one is skipped. A stoppage lives in state::stoppage,
 * where guarded() and stoppage_click() read it.
 */
#include "weapons/shared/trigger_core.h"

#include <exception>
#include <set>

#include "controls/tool_button_rule.h"
#include "weapons/shared/part_helpers.h"

namespace fireline::trigger_core {

using namespace platform;

bool due(World& w, const GameObject& trigger, float& nextFire, float fireRate) {
    if (!trigger_held(w, trigger)) return false;
    const float now = static_cast<float>(w.time().time);
    if (!(now > nextFire)) return false;
    // With a rate of 0.1, a tick at 2.00 allows the next after 2.10; if that comes at 2.13, the
    // one after waits until past 2.23, so a slow frame is never made up by extra shots.
    nextFire = now + fireRate;
    return true;
}

void flash_at(GameObject& trigger, const char* child) {
    GameObject* holder = trigger.parent();
    parts::replay_particles(holder ? holder->child(child) : nullptr);
}

namespace {
ShotEffects g_shot_effects = nullptr;
StoppageCheck g_stoppage_check = nullptr;
struct ShotEffectFailures {
    std::set<std::string> seen;
};
void failed(World& w, const std::string& what) {
    // insert() reports true only for a new text, so an effect failing at every shot logs one line.
    if (w.service<ShotEffectFailures>().seen.insert(what).second) w.log().warning("shot effects: " + what);
}
}  // namespace

void set_shot_effects(ShotEffects effects) { g_shot_effects = effects; }
void set_stoppage_check(StoppageCheck check) { g_stoppage_check = check; }

void shot_effects(World& w) {
    if (g_shot_effects) {
        try {
            g_shot_effects(w);
        } catch (const std::exception& e) {
            failed(w, e.what());
        } catch (...) {
            failed(w, "unknown exception");
        }
    }
    // The shot itself is whole; the stoppage holds the next one.
    if (const int kind = g_stoppage_check ? g_stoppage_check(w) : 0) start_stoppage(kind);
}

void stoppage_click(bool first_tick_of_press, AudioSource* aud, const AudioClipRef& click) {
    if (!state::stoppage::jammed || (state::stoppage::clicked && !first_tick_of_press)) return;
    state::stoppage::clicked = true;
    if (aud) aud->play_one_shot(click);
}

void kick(Animation* bta, const char* clip, float speed, bool cross_fade) {
    if (!bta) return;
    if (cross_fade) {
        parts::fade_clip(bta, clip, 0, speed);
        return;
    }
    kick_back(bta, clip, 0, speed);
}

void kick_back(Animation* bta, const char* clip, double time, float speed) {
    if (!bta) return;
    if (AnimationState* s = bta->state(clip)) {
        s->set_normalized_time(time);
        s->speed = speed;
    }
    bta->play(clip);
}

Sequence sound_after(Ref<AudioSource> aud, AudioClipRef clip, double seconds) {
    co_await wait_seconds(seconds);
    // Tested after the wait, since the source may have gone in the meantime.
    if (aud) aud->play_one_shot(clip);
}

// The upper bound is exclusive, giving 1 to 5 and leaving 0 to mean a missing point in throw_out.
int fall_clip(World& w) { return w.random().range(1, 6); }

int throw_out(World& w, const char* at, const char* template_path) {
    GameObject* point = w.find(at);
    if (!point) {
        w.log().warning(std::string("no ") + at + " to throw out at");
        return 0;
    }
    if (GameObject* o = w.instantiate(template_path, point)) {
        o->set_position(point->position());
        o->transform().local_rotation = Quat(1, 0, 0, 0);
        o->transform().local_scale = {1, 1, 1};
    }
    const int n = fall_clip(w);
    w.log().info(std::to_string(n));
    return n;
}

}  // namespace fireline::trigger_core
