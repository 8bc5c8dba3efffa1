/*
 * Opens and closes the feed cover, swapping the scene's PanelDown and PanelUp sprites and playing
 * sounds through the source found on PanelDown. The shared panelOpen flag is what mg_clip_script
 * reads before it lets the magazine or belt move.
 */
#include "weapons/mg/PanelUp.h"

#include "platform/render/sprite_renderer.h"
#include "platform/world.h"
#include "weapons/shared/weapon_state.h"

namespace fireline {

using namespace platform;

void PanelUp::describe(Describe<PanelUp>& d) {
    d.field("on", &PanelUp::on);
    d.field("off", &PanelUp::off);
    d.static_field("panelOpen", &PanelUp::panelOpen, false);
    d.method("OnMouseUp", &PanelUp::OnMouseUp);
}
FIRELINE_COMPONENT(PanelUp)

namespace {

void show_sprite(World& w, const char* name, bool on) {
    GameObject* o = w.find(name);
    if (!o) {
        w.log().warning(std::string("PanelUp: no ") + name + " in the scene");
        return;
    }
    if (auto* sr = o->get<SpriteRenderer>()) sr->set_enabled(on);
}

}  // namespace

void PanelUp::start() {
    GameObject* down = world().find("PanelDown");
    aud = down ? down->get<AudioSource>() : nullptr;
    if (aud) aud->set_pitch(1.3f);
    // The flag is static, so it is reset together with the sprites; otherwise they could disagree
    // with it.
    panelOpen = false;
    show_sprite(world(), "PanelDown", true);
    show_sprite(world(), "PanelUp", false);
}

void PanelUp::play(const AudioClipRef& c) {
    if (aud) aud->play_one_shot(c);
}

// Both tests see the old flag, which flips last: a tap on a closed cover shows PanelUp, one on an
// open cover shows PanelDown.
void PanelUp::OnMouseUp() {
    if (panelOpen) {
        play(off);
    } else {
        show_sprite(world(), "PanelUp", true);
        show_sprite(world(), "PanelDown", false);
        play(on);
    }
    if (!panelOpen) {
        play(off);
    } else {
        show_sprite(world(), "PanelDown", true);
        show_sprite(world(), "PanelUp", false);
        play(on);
    }
    // The cover closes over a loaded belt as a real feed cover does; the belt still moves only while it is open.
    panelOpen = !panelOpen;
}

}  // namespace fireline
