/*
 * Dresses and drops the shells and rounds thrown out of a gun. At start they copy a sprite from a
 * named holder object in the scene, so the same prefab can serve guns with different ammunition,
 * and play a numbered fall clip. UnistiME then removes the object when that clip calls it.
 */
#include "weapons/shared/CaureRif.h"

#include <string>

#include "platform/anim/animation.h"
#include "platform/render/sprite_renderer.h"
#include "platform/world.h"
#include "weapons/shared/trigger_core.h"

namespace fireline {

using namespace platform;

void CaureRif::describe(Describe<CaureRif>& d) {
    d.field("shellSprite", &CaureRif::shellSprite);
    d.field("Gunshot", &CaureRif::Gunshot);
}
FIRELINE_COMPONENT(CaureRif)

void MeciRif::describe(Describe<MeciRif>& d) { d.field("bulletSprite", &MeciRif::bulletSprite); }
FIRELINE_COMPONENT(MeciRif)

void bullet_des_script::describe(Describe<bullet_des_script>& d) { d.method("UnistiME", &bullet_des_script::UnistiME); }
FIRELINE_COMPONENT(bullet_des_script)

namespace {

// Takes the picture the gun on screen shows in its holder object and wears it.
SpriteRef wear_picture(Component& c, const char* holder) {
    GameObject* h = c.world().find(holder);
    auto* from = h ? h->get<SpriteRenderer>() : nullptr;
    SpriteRef s = from ? from->sprite : nullptr;
    if (!from) c.world().log().warning(std::string("no ") + holder + " to take a picture from");
    // Also done when no holder was found: the sprite is then null and replaces whatever the prefab
    // had.
    if (auto* own = c.object().get<SpriteRenderer>()) own->sprite = s;
    return s;
}

void fall(Component& c, const char* clip_stem) {
    const int n = trigger_core::fall_clip(c.world());
    // The number completes the clip's name: 3 with "t21_bullet_anim_" plays "t21_bullet_anim_3",
    // so the clips on the prefab must be named to match.
    if (auto* a = c.object().get<Animation>()) a->play(clip_stem + std::to_string(n));
}

}  // namespace

void CaureRif::start() {
    shellSprite = wear_picture(*this, "ShellSprite");
    GameObject* snd = world().find("SoundObj");
    Gunshot = snd ? snd->get<AudioSource>() : nullptr;
    if (Gunshot) Gunshot->play();
    fall(*this, "m16_shell_anim_");
}

void MeciRif::start() {
    bulletSprite = wear_picture(*this, "BulletSprite");
    fall(*this, "t21_bullet_anim_");
}

void bullet_des_script::UnistiME() {
    world().log().info("UnistiMetak");
    // Takes away the object this component sits on, so it stays the last step.
    world().destroy(&object());
}

}  // namespace fireline
