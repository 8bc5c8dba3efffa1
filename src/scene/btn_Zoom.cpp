/*
 * Steps the view through orthographic sizes 5, 4 and 2 in a ring, giving the button's own image
 * the matching picture.
 */
#include "scene/btn_Zoom.h"

#include "platform/render/camera.h"
#include "platform/ui/graphic.h"
#include "platform/world.h"
#include "scene/main_init.h"
#include "weapons/touch/_drag.h"

namespace fireline {

using namespace platform;

void btn_Zoom::describe(Describe<btn_Zoom>& d) {
    d.field("Z0", &btn_Zoom::Z0);
    d.field("Z1", &btn_Zoom::Z1);
    d.field("Z2", &btn_Zoom::Z2);
    d.static_field("zoom_ratio", &btn_Zoom::zoom_ratio, 0);
    d.method("klik_zoom", &btn_Zoom::klik_zoom);
}
FIRELINE_COMPONENT(btn_Zoom)

void btn_Zoom::show(float camera_size, const SpriteRef& picture) {
    // find sees active objects only, so with no active "Main Camera" the picture still changes and
    // the view stays.
    if (GameObject* cam = world().find("Main Camera"))
        if (auto* c = cam->get<Camera>()) c->orthographicSize = camera_size;
    if (auto* img = object().get<Image>()) img->set_sprite(picture);
}

void btn_Zoom::on_enable() { show(5, Z0); }
void btn_Zoom::start() { show(5, Z0); }

void btn_Zoom::klik_zoom() {
    zoom_ratio += 1;
    // The count is class-wide and stays within 0 to 2: a click at 2 makes 3, which wraps to 0, the
    // full view.
    if (zoom_ratio > 2) zoom_ratio = 0;
    switch (zoom_ratio) {
    case 0:
        show(5, Z0);
        // Back at full view the weapon is centred again.
        if (GameObject* mp = world().find("MasterParent")) mp->transform().local_position = main_init::framed_home;
        // The drag object goes to its rest place too, or the weapon would keep an offset from
        // being dragged while zoomed.
        if (GameObject* drag = world().find("MasterParent_drag")) drag->set_position({0, 0, 1});
        _drag::recentre_all(world());
        break;
    case 1: show(4, Z1); break;
    default: show(2, Z2); break;
    }
}

}  // namespace fireline
