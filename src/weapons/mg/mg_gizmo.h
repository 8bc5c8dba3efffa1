#pragma once
// The dragged charging handle of the machine guns: a full stroke chambers a round and cocks the weapon.

#include "platform/anim/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/particles/particle_system.h"
#include "platform/registry.h"
#include "weapons/shared/weapon_state.h"

namespace fireline {

class mg_gizmo : public platform::Component, public state::mg_gizmo {
public:
    bool gatling = false;
    float XlockMin = 0;
    // The back stop, and the smaller number of the two despite its name; start logs an error if it
    // is not below XlockMin.
    float XlockMax = -1;
    platform::Vec3 screenPoint{0, 0, 0};
    // Handle position minus the finger's world point at the press, added back on each drag so the
    // handle does not jump to the finger.
    platform::Vec3 offset{0, 0, 0};
    float lockedYPosition = 0;
    platform::Ref<platform::ParticleSystem> MetakEff;
    platform::Ref<platform::Animator> repetA;
    platform::Ref<platform::GameObject> metakCev;
    platform::AudioClipRef Gun_Reload_Back, Gun_Reload_Fwd, Bull_Fall;
    bool Transp = false;
    platform::Ref<platform::AudioSource> aud;
    bool L1 = true, L2 = false, L3 = false;

    static void describe(platform::Describe<mg_gizmo>& d);

    void on_enable() override;
    void start() override;
    void update() override;

    void OnMouseDown();
    void OnMouseDrag();
    void OnMouseUp();
    // The charging-handle action's key: back on press, home on release (scene/part_action_keys).
    void ActionDown();
    void ActionUp();
    void BulletsAnim();
    platform::Sequence WaitCaure();
    platform::Sequence Bullets_Fall();

private:
    float x() const { return transform().local_position.x; }
    void grab();
    void follow();
    void only(bool l1, bool l2, bool l3) { L1 = l1, L2 = l2, L3 = l3; }
    void show_chamber(bool on);
    void play(const platform::AudioClipRef& clip, float volume);
};

}  // namespace fireline
