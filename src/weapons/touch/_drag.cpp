#include "weapons/touch/_drag.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "platform/render/camera.h"
#include "platform/render/sprite_renderer.h"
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

// The screen rectangle round every sprite showing under `o`; false when none shows.
bool screen_rect(const Camera& cam, GameObject& o, Vec2& lo, Vec2& hi) {
    bool any = false;
    auto grow = [&](GameObject& g) {
        auto* sr = g.get<SpriteRenderer>();
        if (!sr || !sr->enabled() || !g.active_in_hierarchy() || !sr->sprite) return;
        const Vec2 a = sr->local_min(), b = sr->local_max();
        for (const Vec2 c : {a, b, Vec2{a.x, b.y}, Vec2{b.x, a.y}}) {
            const glm::vec4 wp = g.world_matrix() * glm::vec4(c.x, c.y, 0, 1);
            const Vec2 sp = cam.world_to_screen({wp.x, wp.y, wp.z});
            lo = any ? glm::min(lo, sp) : sp;
            hi = any ? glm::max(hi, sp) : sp;
            any = true;
        }
    };
    std::vector<GameObject*> todo{&o};
    while (!todo.empty()) {
        GameObject* g = todo.back();
        todo.pop_back();
        grow(*g);
        for (std::size_t i = 0; i < g->child_count(); ++i) todo.push_back(g->child_at(i));
    }
    return any;
}

float overlap(float lo, float hi, float size) { return std::max(0.0f, std::min(hi, size) - std::max(lo, 0.0f)); }

}  // namespace

float _drag::share_in_view(float shift_x, float shift_y) const {
    Camera* cam = world().main_camera();
    Vec2 lo, hi;
    if (!cam || !screen_rect(*cam, const_cast<GameObject&>(object()), lo, hi)) return 1;
    const float sw = static_cast<float>(world().screen_width()), sh = static_cast<float>(world().screen_height());
    const float w = hi.x - lo.x, h = hi.y - lo.y;
    if (w <= 0 || h <= 0) return 1;
    const float seen = overlap(lo.x + shift_x, hi.x + shift_x, sw) * overlap(lo.y + shift_y, hi.y + shift_y, sh);
    // A gun bigger than the view counts what it can show at most: the whole view.
    return seen / std::min(w * h, sw * sh);
}

namespace {}  // namespace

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
    Camera* cam = world().main_camera();
    if (!cam) return;
    const Vec3 from = object().position();
    const Vec3 to = world_point(*cam, world().input().pointer_position(), screenPoint.z) + offset;
    const Vec2 move = cam->world_to_screen(to) - cam->world_to_screen(from);
    // It goes as far along the drag as keeps at least half of it in view (or no less than is in view now).
    const float need = std::min(kKeptInView, share_in_view(0, 0));
    float t = 1;
    if (share_in_view(move.x, move.y) < need) {
        float ok = 0, bad = 1;
        for (int i = 0; i < 16; ++i) {
            const float mid = (ok + bad) / 2;
            (share_in_view(move.x * mid, move.y * mid) >= need ? ok : bad) = mid;
        }
        t = ok;
    }
    object().set_position(from + (to - from) * t);
}

void _drag::OnMouseUp() { prstDole = false; }

}  // namespace fireline
