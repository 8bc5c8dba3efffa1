#include "scene/gun_framing.h"

#include <algorithm>
#include <functional>

#include "guns/gun_table.h"
#include "platform/object.h"
#include "platform/render/camera.h"
#include "platform/render/sprite_renderer.h"
#include "platform/world.h"
#include "scene/shot_look.h"

namespace fireline {

using namespace platform;

float gun_length_share(int length_mm, int shortest_mm, int longest_mm) {
    if (longest_mm <= shortest_mm) return (kShortestShare + kLongestShare) / 2;
    const float t = static_cast<float>(length_mm - shortest_mm) / static_cast<float>(longest_mm - shortest_mm);
    return kShortestShare + (kLongestShare - kShortestShare) * std::clamp(t, 0.0f, 1.0f);
}

GunFrame frame_gun(const GunFrameInput& in) {
    GunFrame f;
    if (in.length <= 0 || in.drawn.width() <= 0) return f;
    const float view_w = in.view.width();
    const float want = in.length_share * view_w / in.length;
    const float least = kShortestShare * view_w / in.length;
    // Room around the baseline, above and below, and across.
    const float base = in.free.min.y + kBaseline * in.free.height();
    const float above = in.drawn.max.y - in.bore_y, below = in.bore_y - in.drawn.min.y;
    float k = want;
    if (above > 0) k = std::min(k, (in.free.max.y - base) / above);
    if (below > 0) k = std::min(k, (base - in.free.min.y) / below);
    k = std::min(k, in.free.width() / in.drawn.width());
    float bore = base;
    if (k < least) {
        // Too tall for the baseline at the shortest length allowed: the length
        // holds, the gun moves up or down.
        k = std::max(least, std::min(in.free.width() / in.drawn.width(), in.free.height() / in.drawn.height()));
        const float top = in.free.max.y - k * above, bottom = in.free.min.y + k * below;
        bore = std::clamp(base, std::min(bottom, top), std::max(bottom, top));
    }
    f.scale = k;
    const float mid_x = in.origin.x + k * ((in.drawn.min.x + in.drawn.max.x) / 2 - in.origin.x);
    const float bore_now = in.origin.y + k * (in.bore_y - in.origin.y);
    f.shift = {(in.free.min.x + in.free.max.x) / 2 - mid_x, bore - bore_now};
    return f;
}

namespace {

void grow(UiRect& r, Vec2 p) {
    r.min = {std::min(r.min.x, p.x), std::min(r.min.y, p.y)};
    r.max = {std::max(r.max.x, p.x), std::max(r.max.y, p.y)};
}

UiRect sprite_rect(const Camera& cam, const GameObject& o, const SpriteRenderer& r) {
    UiRect out{{1e9f, 1e9f}, {-1e9f, -1e9f}};
    const Vec2 lo = r.local_min(), hi = r.local_max();
    const Mat4 m = o.world_matrix();
    for (const Vec2& c : {lo, hi, Vec2(lo.x, hi.y), Vec2(hi.x, lo.y)})
        grow(out, cam.world_to_screen(Vec3(m * glm::vec4(c.x, c.y, 0, 1))));
    return out;
}

GameObject* below(GameObject& o, const std::string& name) {
    if (o.name() == name) return &o;
    for (std::size_t i = 0; i < o.child_count(); ++i)
        if (GameObject* f = below(*o.child_at(i), name)) return f;
    return nullptr;
}

std::optional<UiRect> rect_of(World& w, const std::string& path) {
    GameObject* o = w.find_path(path);
    if (!o) return std::nullopt;
    auto* rt = o->get<RectTransform>();
    if (!rt) return std::nullopt;
    return rt->screen_rect();
}

}  // namespace

void frame_gun_in_view(World& w, GameObject& gun, const GunRow& row) {
    GameObject* cam_obj = w.find("Main Camera");
    const Camera* cam = cam_obj ? cam_obj->get<Camera>() : nullptr;
    if (!cam) return;

    GunFrameInput in;
    const float sw = static_cast<float>(w.screen_width()), sh = static_cast<float>(w.screen_height());
    in.view = {{0, 0}, {sw, sh}};
    // The free space: below the top row (and the caption beside it), right of the counter, left of the column and
    // the zoom, with some air; the gun may reach down to the bottom edge between the counter and the zoom.
    const float air = 0.02f * sh;
    UiRect free{{air, air}, {sw - air, sh - air}};
    for (const char* p : {"InitMenuMain/btn_back", "InitMenuMain/btn_settings", "InitMenuMain/btn_media",
                          "InitMenuMain/panel_gun_menu/txt_gun_name", "InitMenuMain/guide/box"})
        if (auto r = rect_of(w, p)) free.max.y = std::min(free.max.y, r->min.y - air);
    if (auto r = rect_of(w, "InitMenuMain/gui_bullets")) free.min.x = std::max(free.min.x, r->max.x + air);
    if (auto r = rect_of(w, "InitMenuMain/btn_zoom")) free.max.x = std::min(free.max.x, r->min.x - air);
    for (int k = 1; k <= 9; ++k)
        if (auto r = rect_of(w, "InitMenuMain/panel_gun_menu/btn_gun_meny_" + std::to_string(k)))
            free.max.x = std::min(free.max.x, r->min.x - air);
    // The flame's bright first part keeps clear of the column too; its fading tail may pass under it.
    free.max.x -= 0.3f * flash_width_share(row.muzzle_energy_j) * sh;
    in.free = free;
    if (std::getenv("FRAME_DEBUG"))
        for (const char* p :
             {"InitMenuMain/btn_back", "InitMenuMain/btn_settings", "InitMenuMain/btn_media",
              "InitMenuMain/panel_gun_menu/txt_gun_name", "InitMenuMain/gui_bullets", "InitMenuMain/guide/box",
              "InitMenuMain/btn_zoom", "InitMenuMain/panel_gun_menu/btn_gun_meny_1",
              "InitMenuMain/panel_gun_menu/btn_gun_meny_9"})
            if (auto r = rect_of(w, p))
                std::fprintf(stderr, "HUD %s %.0f..%.0f x %.0f..%.0f\n", p, r->min.x, r->max.x, r->min.y, r->max.y);

    // Everything the gun may draw: parts shown later (a loaded belt, an open
    // cover) count too.
    in.drawn = {{1e9f, 1e9f}, {-1e9f, -1e9f}};
    std::function<void(GameObject&)> walk = [&](GameObject& o) {
        if (auto* r = o.get<SpriteRenderer>(); r && r->sprite) {
            const UiRect d = sprite_rect(*cam, o, *r);
            grow(in.drawn, d.min);
            grow(in.drawn, d.max);
        }
        for (std::size_t i = 0; i < o.child_count(); ++i) walk(*o.child_at(i));
    };
    walk(gun);
    if (in.drawn.max.x <= in.drawn.min.x) return;  // nothing drawn yet
    // The length is everything the gun draws across: the RG7's body is only its receiver, its barrels reach past.
    in.length = in.drawn.width();
    GameObject* muzzle = below(gun, "muzzle");
    if (!muzzle) muzzle = below(gun, "eff_pucaj");
    in.bore_y = muzzle ? cam->world_to_screen(muzzle->position()).y : (in.drawn.min.y + in.drawn.max.y) / 2;
    in.origin = cam->world_to_screen(gun.position());

    int shortest = 1 << 30, longest = 0;
    for (const GunRow& r : gun_table())
        shortest = std::min(shortest, r.length_mm), longest = std::max(longest, r.length_mm);
    in.length_share = gun_length_share(row.length_mm, shortest, longest);

    const GunFrame f = frame_gun(in);
    Transform& t = gun.transform();
    t.local_scale.x *= f.scale;
    t.local_scale.y *= f.scale;
    // The shift goes to the holder: the guns' recoil clips key their own
    // position. The camera shows 2 * size world units over the screen's height.
    const float px_per_world = sh / (2 * cam->orthographicSize);
    if (GameObject* holder = gun.parent()) {
        Vec3& p = holder->transform().local_position;
        p.x += f.shift.x / px_per_world;
        p.y += f.shift.y / px_per_world;
    }
}

}  // namespace fireline
