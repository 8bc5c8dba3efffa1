/*
 * Turns the live world into the quads and UI items of one frame. With a camera, collect_world
 * builds one world-to-pixel matrix, gathers the components worth drawing, sorts them and only then
 * expands them into quads, so a particle system is ordered as a whole. The UI is collected after
 * the world items, whether or not there is a camera.
 */
#include "platform/render/draw_list.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/particles/particle_system.h"
#include "platform/render/camera.h"
#include "platform/render/plane_renderer.h"
#include "platform/render/sprite_renderer.h"
#include "platform/world.h"

namespace platform {

namespace {

// A NaN or infinite alpha counts as invisible, so it never reaches a renderer.
bool visible(const Color& c) { return std::isfinite(c.a) && c.a > 0; }

// Takes a point on the local z = 0 plane. The matrices passed here are affine, so w stays 1 and
// needs no divide.
Vec2 project(const Mat4& m, float x, float y) {
    const glm::vec4 p = m * glm::vec4(x, y, 0, 1);
    return Vec2(p.x, p.y);
}

void add_sprite(const SpriteRenderer& sr, const Mat4& world_to_pixels, std::vector<WorldDrawItem>& out) {
    WorldDrawItem it;
    it.kind = WorldDrawItem::Kind::sprite;
    const Mat4 m = world_to_pixels * sr.object().world_matrix();
    const Vec2 lo = sr.local_min(), hi = sr.local_max();
    it.corners = {project(m, lo.x, lo.y), project(m, hi.x, lo.y), project(m, hi.x, hi.y), project(m, lo.x, hi.y)};
    // Flipping mirrors the texture coordinates and leaves the corners alone, so the quad keeps its
    // place and winding.
    for (Vec2& t : it.uv) {
        if (sr.flipX) t.x = 1 - t.x;
        if (sr.flipY) t.y = 1 - t.y;
    }
    it.color = sr.color;
    it.sprite = sr.sprite;
    out.push_back(std::move(it));
}

void add_particles(const ParticleSystem& ps, const Mat4& world_to_pixels, std::vector<WorldDrawItem>& out) {
    // A particle's size is its width, and the height follows the picture: 200 x 100 pixels give
    // 0.5, so size 2 draws 2 wide and 1 high. Without a usable width the quad is square.
    const float aspect = ps.sprite && ps.sprite->width > 0
                             ? static_cast<float>(ps.sprite->height) / static_cast<float>(ps.sprite->width)
                             : 1.0f;
    for (const Particle& p : ps.particles()) {
        // Written as a negated comparison so that a NaN size is skipped too.
        if (!visible(p.color) || !(p.size > 0)) continue;
        const float r = glm::radians(p.rotation);
        // The quad's rotated half axes; adding and subtracting them from the centre gives the
        // corners in kQuadUv order.
        const Vec2 ax = Vec2(std::cos(r), std::sin(r)) * (p.size * 0.5f);
        const Vec2 ay = Vec2(-std::sin(r), std::cos(r)) * (p.size * 0.5f * aspect);
        const Vec2 c(p.position.x, p.position.y);
        const std::array<Vec2, 4> world{c - ax - ay, c + ax - ay, c + ax + ay, c - ax + ay};
        WorldDrawItem it;
        it.kind = WorldDrawItem::Kind::particle;
        for (int i = 0; i < 4; ++i) {
            // Particle positions are used as world coordinates, without the object's matrix. Their
            // z matters once the camera is tilted.
            const glm::vec4 q = world_to_pixels * glm::vec4(world[i].x, world[i].y, p.position.z, 1);
            it.corners[i] = {q.x, q.y};
        }
        it.color = p.color;
        it.sprite = ps.sprite;
        out.push_back(std::move(it));
    }
}

void add_plane(const PlaneRenderer& pl, const Mat4& world_to_pixels, std::vector<WorldDrawItem>& out) {
    WorldDrawItem it;
    it.kind = WorldDrawItem::Kind::plane;
    const Mat4 m = world_to_pixels * pl.object().world_matrix();
    const float hx = pl.size.x * 0.5f, hy = pl.size.y * 0.5f;
    it.corners = {project(m, -hx, -hy), project(m, hx, -hy), project(m, hx, hy), project(m, -hx, hy)};
    // Tiling as materials do it: u runs from the offset over the scale; v is counted from the bottom.
    const Vec2 s = pl.material.mainTextureScale, o = pl.material.mainTextureOffset;
    for (int i = 0; i < 4; ++i) {
        const Vec2 base{kQuadUv[i].x, 1 - kQuadUv[i].y};
        // Flips v to count from the bottom, tiles, and flips back. With scale 2 and offset 0.25
        // the bottom edge gets 0.75 and the top edge -1.25, a span of two repeats.
        it.uv[i] = {o.x + base.x * s.x, 1 - (o.y + base.y * s.y)};
    }
    it.color = pl.material.color;
    it.feed = pl.material.mainTexture;
    it.plane = &pl;
    out.push_back(std::move(it));
}

void collect_world(World& w, Camera& cam, float out_w, float out_h, std::vector<WorldDrawItem>& out) {
    const float hh = cam.half_height(), hw = cam.half_width();
    const float sx = cam.projectionScaleX;
    // Negated comparisons also catch NaN. A view without a finite, positive extent leaves the
    // world list empty rather than filling it with unusable corners.
    if (!(hh > 0) || !(hw > 0) || !std::isfinite(hh) || !std::isfinite(hw) || !std::isfinite(sx)) return;

    // World to output pixels: the projection of Camera::world_to_ndc, then NDC to pixels with y down.
    const Vec3 eye = cam.object().position();
    const Mat4 view = glm::scale(Mat4(1), Vec3(sx / hw, 1 / hh, 1)) *
                      glm::mat4_cast(glm::inverse(cam.object().rotation())) * glm::translate(Mat4(1), -eye);
    // The negative y scale turns y downwards: NDC y = 1 lands on pixel row 0 and y = -1 on out_h.
    const Mat4 to_pixels =
        glm::scale(glm::translate(Mat4(1), Vec3(out_w * 0.5f, out_h * 0.5f, 0)), Vec3(out_w * 0.5f, -out_h * 0.5f, 1));
    const Mat4 world_to_pixels = to_pixels * view;

    // Plain pointers suffice because the entries are used up before this function returns. The
    // sequence number records the order of the walk.
    struct Entry {
        int order;
        std::size_t seq;
        const Component* c;
    };
    std::vector<Entry> entries;
    std::size_t seq = 0;
    w.each_object(
        [&](GameObject& o) {
            for (const auto& c : o.components()) {
                if (auto* sr = c->as<SpriteRenderer>()) {
                    if (sr->sprite && visible(sr->color) && sr->is_active_and_enabled())
                        entries.push_back({sr->sortingOrder, seq++, sr});
                } else if (auto* ps = c->as<ParticleSystem>()) {
                    if (ps->alive() > 0 && ps->is_active_and_enabled())
                        entries.push_back({ps->sortingOrder, seq++, ps});
                } else if (auto* pl = c->as<PlaneRenderer>()) {
                    if (pl->drawn()) entries.push_back({pl->sortingOrder, seq++, pl});
                }
            }
        },
        false);
    // std::sort doesn't keep equal elements in order, so the sequence number breaks ties;
    // otherwise objects with the same sorting order could swap between frames.
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.order != b.order ? a.order < b.order : a.seq < b.seq; });
    for (const Entry& e : entries) {
        if (auto* sr = e.c->as<SpriteRenderer>()) add_sprite(*sr, world_to_pixels, out);
        else if (auto* ps = e.c->as<ParticleSystem>()) add_particles(*ps, world_to_pixels, out);
        else if (auto* pl = e.c->as<PlaneRenderer>()) add_plane(*pl, world_to_pixels, out);
    }
}

}  // namespace

// Clearing first means a reused list holds nothing from the previous frame. Without a camera the
// background falls back to opaque black.
void collect_draw_list(World& w, float out_w, float out_h, DrawList& out) {
    out.world.clear();
    out.ui.clear();
    Camera* cam = w.main_camera();
    out.has_camera = cam != nullptr;
    out.clear = cam ? cam->backgroundColor : Color{0, 0, 0, 1};
    if (cam) collect_world(w, *cam, out_w, out_h, out.world);
    collect_ui(w, out.ui);
}

}  // namespace platform
