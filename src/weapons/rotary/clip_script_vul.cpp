/*
 * Puts the ammunition box on or takes it off at the press, and sets the round count to match
 * through the counter on gui_bullets. The trigger reads the shared flags: clip decides one of its
 * clicks, and prstDole, true from press to release, keeps it from firing under the same finger.
 */
#include "weapons/rotary/clip_script_vul.h"

#include "platform/world.h"
#include "weapons/shared/bullets_vul.h"

namespace fireline {

using namespace platform;

void clip_script_vul::describe(Describe<clip_script_vul>& d) {
    d.field("clip_in", &clip_script_vul::clip_in);
    d.field("clip_out", &clip_script_vul::clip_out);
    d.field("anim", &clip_script_vul::anim);
    d.field("aud", &clip_script_vul::aud);
    d.static_field("clip", &clip_script_vul::clip, false);
    d.static_field("prstDole", &clip_script_vul::prstDole, false);
    d.method("OnMouseDown", &clip_script_vul::OnMouseDown);
    d.method("OnMouseUp", &clip_script_vul::OnMouseUp);
}
FIRELINE_COMPONENT(clip_script_vul)

void clip_script_vul::start() {
    prstDole = false;
    clip = false;
    GameObject* box = world().find("clip_full");
    if (!box) world().log().warning("clip_script_vul: no clip_full in the scene");
    anim = box ? box->get<Animation>() : nullptr;
    aud = box ? box->get<AudioSource>() : nullptr;
}

void clip_script_vul::OnMouseDown() {
    prstDole = true;
    if (clip) {
        clip = false;
        if (anim) anim->play("clip_down");
        if (aud) aud->play_one_shot(clip_out);
        set_bulets(0);
        return;
    }
    clip = true;
    if (anim) anim->play("clip_up");
    if (aud) aud->play_one_shot(clip_in);
    // A round left over from the last box stays counted.
    if (state::bullets_vul::Bullets == 0) set_bulets(50);
    // An empty gun gets 50; one with a single round gets 51, that round plus a full box. Other
    // counts stay as they are.
    if (state::bullets_vul::Bullets == 1) set_bulets(51);
}

void clip_script_vul::OnMouseUp() { prstDole = false; }

// The counter is looked up at each call; if it is not there, a warning is logged and the count is
// left alone.
void clip_script_vul::set_bulets(int n) {
    GameObject* gui = world().find("gui_bullets");
    if (auto* counter = gui ? gui->get<bullets_vul>() : nullptr) counter->set_bulets(n);
    else world().log().warning("clip_script_vul: no counter bullets_vul on gui_bullets");
}

}  // namespace fireline
