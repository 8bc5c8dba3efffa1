#pragma once
// One ejected shell, made from "Prefab/ShellAnimHold": wears the picture of this gun's shell ("ShellSprite"),
// restarts the shell sound on "SoundObj" and falls along one of five clips chosen at random. Its clip ends by
// calling `UnistiME` (bullet_des_script).

#include "platform/audio/audio_source.h"
#include "platform/registry.h"

namespace fireline {

class CaureRif : public platform::Component {
public:
    platform::SpriteRef shellSprite;
    platform::Ref<platform::AudioSource> Gunshot;

    static void describe(platform::Describe<CaureRif>& d);
    void start() override;
};

// One thrown-out round, made from "Prefab/AnimHold_Bullet_Rif": the picture of "BulletSprite" and one of five
// fall clips; no sound of its own.
class MeciRif : public platform::Component {
public:
    platform::SpriteRef bulletSprite;

    static void describe(platform::Describe<MeciRif>& d);
    void start() override;
};

// Removes the shell or round it sits on; called by name from the end of its fall clip.
class bullet_des_script : public platform::Component {
public:
    static void describe(platform::Describe<bullet_des_script>& d);
    void UnistiME();
};

}  // namespace fireline
