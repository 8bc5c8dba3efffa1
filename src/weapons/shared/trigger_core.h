#pragma once
// The steps every trigger repeats, in the order a hold tick and a shot take them. A trigger class keeps its
// own fields and calls these with them; what differs between the families (which flags hold the fire, which
// conditions click, the fire-mode rule, the recoil, shells as particles or as objects) stays in the class.
//
//   void OnMouseOver() {
//       if (trigger_core::finger_on_machine_gun_part()) return;
//       if (!trigger_core::due(world(), object(), nextFire, fireRate)) return;
//       trigger_core::register_press(pressed, [&] { trigger_back(); }, aud.get(), Locked, {!cocked, !clip});
//       ...
//       Pucaj();
//   }
//   void Pucaj() { trigger_core::guarded(opalio_cekaj, [&] { if (ready) { ...; count_off<bulletSS>(...); } }); }

#include <initializer_list>
#include <string>

#include "platform/anim/animation.h"
#include "platform/audio/audio_source.h"
#include "platform/sequence.h"
#include "platform/world.h"
#include "weapons/shared/weapon_state.h"

namespace fireline::trigger_core {

// A finger on the handle, the magazine, a selector or the movable body holds both machine-gun triggers.
inline bool finger_on_machine_gun_part() {
    return state::mg_gizmo::prstDole || state::reload_script::prstDole || state::mg_clip_script::prstDole ||
           state::kalasLock::prstDole || state::_drag::prstDole || state::mg_swipeHoriz::prstDole;
}

// `trigger` is held (by the pointer that pressed it, the fire button, or the fire button's key or pad button) and
// the game time is past `nextFire`: a due tick. The next one is timed from now, so the real interval is the rate
// rounded up to whole frames (and slows with the game).
bool due(platform::World& w, const platform::GameObject& trigger, float& nextFire, float fireRate);

// The first due tick of a press: mark it, pull the trigger back, and one dry click per missing condition (they
// may overlap). Later ticks of the same press do nothing here. True on that first tick.
template <class PullBack>
bool register_press(bool& pressed, PullBack&& pull_back, platform::AudioSource* aud,
                    const platform::AudioClipRef& click, std::initializer_list<bool> missing) {
    if (pressed) return false;
    pressed = true;
    pull_back();
    if (aud)
        for (bool m : missing)
            if (m) aud->play_one_shot(click);
    return true;
}

// The machine guns' fire mode: on single shot one request per press, taken even when that shot is then refused;
// otherwise only in automatic.
inline bool mode_allows(bool single, bool& single_latch, bool automatic) {
    if (single) {
        if (single_latch) return false;
        single_latch = true;
        return true;
    }
    return automatic;
}

// `Pucaj`'s frame: a shot asked for while another is being handled is dropped, and so is every shot while a
// stoppage lasts.
template <class Shot>
void guarded(bool& opalio_cekaj, Shot&& shot) {
    if (opalio_cekaj || state::stoppage::jammed) return;
    opalio_cekaj = true;
    shot();
    opalio_cekaj = false;
}

// The muzzle flash (or the barrel smoke): a particle child of the trigger's parent.
void flash_at(platform::GameObject& trigger, const char* child = "eff_pucaj");

// Lifetime count, vibration, flashlight: whatever the start-up object set as the hook, which sits floors above
// the triggers. The phone's effects never stop a shot; each kind of failure is logged once a world.
void shot_effects(platform::World& w);
using ShotEffects = void (*)(platform::World&);
void set_shot_effects(ShotEffects effects);

// Whether the shot just fired leaves a stoppage (0 none, else its kind): asked after each shot's effects, of a
// check the gun view sets (it knows the jams switch and the gun's rate; with jams off it draws nothing).
using StoppageCheck = int (*)(platform::World&);
void set_stoppage_check(StoppageCheck check);
// A due tick of a press while a stoppage lasts: the dead click, once on the tick the stoppage first meets and
// once at the first tick of every new press.
void stoppage_click(bool first_tick_of_press, platform::AudioSource* aud, const platform::AudioClipRef& click);
// A stroke of the handle clears a stoppage.
inline void start_stoppage(int kind) {
    state::stoppage::jammed = true;
    state::stoppage::kind = kind;
    state::stoppage::clicked = false;
}
inline void clear_stoppage() {
    state::stoppage::jammed = false;
    state::stoppage::kind = 0;
}

// The recoil on "MasterParent": from the clip's start at `speed`, played or cross-faded.
void kick(platform::Animation* bta, const char* clip, float speed, bool cross_fade);
// The same clip set to `time` and `speed` and played again (the return from the recoil).
void kick_back(platform::Animation* bta, const char* clip, double time, float speed);

// One round off the family's counter on "gui_bullets".
template <class Counter>
void count_off(platform::World& w, const char* who) {
    platform::GameObject* gui = w.find("gui_bullets");
    if (auto* counter = gui ? gui->get<Counter>() : nullptr) counter->dec_bulets();
    else w.log().warning(std::string(who) + ": no counter on gui_bullets");
}

// Plays `clip` once on `aud` after `seconds` of game time (falling shells, falling rounds).
platform::Sequence sound_after(platform::Ref<platform::AudioSource> aud, platform::AudioClipRef clip, double seconds);

// A shell or round object thrown out at the scene object `at`: made from `template_path` at its position, no
// rotation, as its child, local scale 1. Picks the fall clip number 1..5 (each equally likely) and writes it to
// the log; returns it (0 when `at` is missing).
int throw_out(platform::World& w, const char* at, const char* template_path);

// Fall clip number 1..5, each equally likely.
int fall_clip(platform::World& w);

}  // namespace fireline::trigger_core
