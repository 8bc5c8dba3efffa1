/*
 * Swaps the rifle between safe and automatic when a tap is released, with the matching clip and
 * the cock sound. The result is left in two shared flags, which the trigger reads for itself.
 */
#include "weapons/rifle/lock_script.h"

#include "platform/world.h"

namespace fireline {

using namespace platform;

void lock_script::describe(Describe<lock_script>& d) {
    d.field("cock", &lock_script::cock);
    d.static_field("lock_locked", &lock_script::lock_locked, true);
    d.static_field("lock_auto", &lock_script::lock_auto, false);
    d.method("OnMouseUp", &lock_script::OnMouseUp);
}
FIRELINE_COMPONENT(lock_script)

void lock_script::start() {
    // Automatic is left as the last weapon had it; safe wins in the trigger.
    lock_locked = true;
    GameObject* lock = world().find("lock");
    if (!lock) world().log().warning("lock_script: no lock in the scene");
    anim = lock ? lock->get<Animation>() : nullptr;
    aud = lock ? lock->get<AudioSource>() : nullptr;
}

void lock_script::OnMouseUp() {
    // Safe is tested first because start can leave both flags set; the first tap then still leads
    // to automatic.
    if (lock_locked) {
        lock_locked = false;
        lock_auto = true;
        if (anim) anim->play("locked_auto");
    } else if (lock_auto) {
        lock_locked = true;
        lock_auto = false;
        if (anim) anim->play("auto_locked");
    } else {
        // With neither flag set the tap changes nothing and makes no sound.
        return;
    }
    if (aud) aud->play_one_shot(cock);
}

}  // namespace fireline
