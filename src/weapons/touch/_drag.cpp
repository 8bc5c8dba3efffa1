#include "weapons/touch/_drag.h"

#include <string_view>
#include <vector>

#include "platform/render/camera.h"
#include "platform/world.h"
#include "weapons/shared/weapon_state.h"

namespace fireline {

using namespace platform;

void _drag::describe(Describe<_drag>& d) {
    d.static_field("prstDole", &_drag::prstDole, false);
    d.method("OnMouseDown", &_drag::OnMouseDown);
    d.method("OnMouseDrag", &_drag::OnMouseDrag);
    d.method("OnMouseUp", &_drag::OnMouseUp);
}
FIRELINE_COMPONENT(_drag)

namespace {

Vec3 world_point(const Camera& cam, Vec2 screen, float depth) {
    Vec3 p = cam.screen_to_world(screen);
    p.z = cam.object().position().z + depth;
    return p;
}

}  // namespace

void _drag::on_enable() {
    // Loose shells and rounds of earlier weapons go.
    static constexpr std::string_view loose[] = {"_bullet(Clone)", "_shell(Clone)", "ShellAnimHold(Clone)",
                                                 "AnimHold_Bullet_Rif(Clone)"};
    std::vector<GameObject*> doomed;
    world().each_object(
        [&](GameObject& o) {
            if (!o.active_in_hierarchy()) return;
            for (std::string_view s : loose)
                if (o.name().find(s) != std::string::npos) {
                    doomed.push_back(&o);
                    return;
                }
        },
        false);
    for (GameObject* o : doomed) world().destroy(o);
}

void _drag::start() {
    prstDole = false;
    // Where the gun view placed the body (after it was made), so the widest view can put it back.
    home_ = object().transform().local_position;
    has_home_ = true;
}

void _drag::recentre_all(World& w) {
    w.each_object([](GameObject& o) {
        if (auto* d = o.get<_drag>(); d && d->has_home_) o.transform().local_position = d->home_;
    });
}

void _drag::OnMouseDown() {
    if (Camera* cam = world().main_camera()) {
        const Vec2 s = cam->world_to_screen(object().position());
        screenPoint = {s.x, s.y, object().position().z - cam->object().position().z};
        offset = object().position() - world_point(*cam, world().input().pointer_position(), screenPoint.z);
    }
    prstDole = true;
}

void _drag::OnMouseDrag() {
    // At the widest view the weapon stays centred.
    if (state::btn_Zoom::zoom_ratio == 0) return;
    if (Camera* cam = world().main_camera())
        object().set_position(world_point(*cam, world().input().pointer_position(), screenPoint.z) + offset);
}

void _drag::OnMouseUp() { prstDole = false; }

}  // namespace fireline
