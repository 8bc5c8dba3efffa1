/*
 * Works the belt box: a press flips the shared clip flag, plays the matching animation and sound,
 * and sets the round counter found on gui_bullets. The charging handle's OnceReloaded tells it
 * whether a round is chambered, and the trigger reads the flag this leaves behind.
 */
#include "weapons/m60/clip_script_m60.h"

#include "platform/world.h"
#include "weapons/shared/bullets_m60.h"
#include "weapons/shared/part_helpers.h"

namespace fireline {

using namespace platform;
using namespace parts;

void clip_script_m60::describe(Describe<clip_script_m60>& d) {
    d.field("clip_in", &clip_script_m60::clip_in);
    d.field("clip_out", &clip_script_m60::clip_out);
    d.field("anim", &clip_script_m60::anim);
    d.field("aud", &clip_script_m60::aud);
    d.static_field("clip", &clip_script_m60::clip, false);
    d.method("OnMouseDown", &clip_script_m60::OnMouseDown);
}
FIRELINE_COMPONENT(clip_script_m60)

void clip_script_m60::on_enable() {
    look_up_on(world(), anim, "clip_full");
    look_up_on(world(), aud, "clip_full");
}

// Every new gun starts with the box off.
void clip_script_m60::start() { clip = false; }

void clip_script_m60::OnMouseDown() {
    GameObject* gui = world().find("gui_bullets");
    bullets_m60* counter = gui ? gui->get<bullets_m60>() : nullptr;
    // Only a warning: without a counter the box still moves and its flag still changes.
    if (!counter) world().log().warning("clip_script_m60: no counter on gui_bullets");
    if (clip) {
        clip = false;
        if (anim) anim->play("clip_down");
        if (aud) aud->play_one_shot(clip_out);
        if (counter) {
            counter->set_bulets(0);
            // The round in the chamber stays counted.
            if (state::reload_script_m60::OnceReloaded) counter->set_bulets(1);
        }
        return;
    }
    clip = true;
    fade_clip(anim.get(), "clip_up", 0, 1.8f);
    if (aud) aud->play_one_shot(clip_in);
    if (counter) {
        // Taken off a cocked gun showing 57, the box leaves 1 and hanging it back gives 101; on an
        // uncocked gun it leaves 0 and gives 100.
        if (state::bullets_m60::Bullets == 0) counter->set_bulets(100);
        if (state::bullets_m60::Bullets == 1) counter->set_bulets(101);
    }
}

}  // namespace fireline
