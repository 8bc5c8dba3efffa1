#pragma once
// Small steps every weapon part repeats: find a scene object when the template left a reference unset, show or
// hide a sprite, fire a particle effect, cross-fade a clip from a given point.

#include <string>

#include "platform/anim/animation.h"
#include "platform/particles/particle_system.h"
#include "platform/render/sprite_renderer.h"
#include "platform/world.h"

namespace fireline::parts {

using namespace platform;

// A template may wire a part itself; otherwise it is the scene object of the usual name.
inline void look_up(World& w, Ref<GameObject>& field, const std::string& name) {
    if (!field) field = w.find(name);
}

template <ComponentType T>
void look_up_on(World& w, Ref<T>& field, const std::string& name) {
    if (field) return;
    GameObject* o = w.find(name);
    field = o ? o->get<T>() : nullptr;
}

inline void show_sprite(GameObject* o, bool on) {
    if (auto* sr = o ? o->get<SpriteRenderer>() : nullptr) sr->set_enabled(on);
}

inline void emit(GameObject* o, int n) {
    if (auto* ps = o ? o->get<ParticleSystem>() : nullptr) ps->emit(n);
}

inline void play_particles(GameObject* o) {
    if (auto* ps = o ? o->get<ParticleSystem>() : nullptr) ps->play();
}

// Starts the cycle again even while it plays: a gun firing faster than its flash lasts flashes on every shot.
inline void replay_particles(GameObject* o) {
    if (auto* ps = o ? o->get<ParticleSystem>() : nullptr) {
        ps->stop();
        ps->play();
    }
}

inline void fade_clip(Animation* a, const char* clip, double from, float speed) {
    if (!a) return;
    AnimationState* s = a->state(clip);
    if (!s) {
        a->world().log().warning(std::string("no clip ") + clip + " on " + a->object().name());
        return;
    }
    s->set_normalized_time(from);
    s->speed = speed;
    a->cross_fade(clip);
}

}  // namespace fireline::parts
