#include "platform/backend/sdl/sdl_renderer.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>

#include <SDL.h>
#include <SDL_ttf.h>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/background.h"
#include "platform/backend/sdl/fonts.h"
#include "platform/camera/camera_service.h"
#include "platform/image/picture.h"
#include "platform/particles/particle_system.h"
#include "platform/render/camera.h"
#include "platform/render/plane_renderer.h"
#include "platform/render/sprite_renderer.h"
#include "platform/res/resources.h"
#include "platform/ui/ui_draw.h"
#include "platform/world.h"

namespace platform {

namespace {

// Which renderer a world's screenshots come from.
struct SdlScreen {
    SdlRenderer* renderer = nullptr;
};

SDL_Color to_sdl(const Color& c) {
    auto byte = [](float v) {
        if (!std::isfinite(v)) return Uint8{0};
        return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

bool visible(const Color& c) { return std::isfinite(c.a) && c.a > 0; }

// Screen corners are bottom left, bottom right, top right, top left; texture rows run top to bottom.
constexpr std::array<Vec2, 4> kQuadUv{Vec2{0, 1}, Vec2{1, 1}, Vec2{1, 0}, Vec2{0, 0}};

}  // namespace

struct SdlRenderer::Warp {
    std::array<SDL_Vertex, 6> corners;  // the two triangles, shifted to the copy's top left
    WarpKey key;
};

// Consecutive quads on one texture go to SDL in one call.
struct SdlRenderer::DrawBatch {
    SdlRenderer* owner = nullptr;
    SDL_Renderer* target = nullptr;
    SDL_Texture* texture = nullptr;
    // Pictures with no transparent pixel. Drawn untinted they are copied instead of blended, several times
    // faster in software: the full-screen backdrops are most of a frame's pixels.
    static constexpr float kCopyArea = 256.0f * 256.0f;  // screen pixels
    std::unordered_set<SDL_Texture*>* opaque = nullptr;
    bool solid = false;  // the batch's texture is drawn copied
    bool software = false;
    float out_w = 0, out_h = 0;
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    bool failed = false;

    // Swaps a sized copy and its tint for the copy with the tint baked in (the fade rounded to a step). False when
    // the fade rounds to nothing and there is nothing to draw.
    bool baked(SDL_Texture*& sized, SDL_Color& c) {
        if (c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255) return true;
        SDL_Color q = c;
        q.a = static_cast<Uint8>(std::min(255, (c.a + kFadeStep / 2) / kFadeStep * kFadeStep));
        if (q.a == 0) return false;
        if (SDL_Texture* b = owner->tinted(sized, q)) sized = b, c = {255, 255, 255, 255};
        return true;
    }

    // The frame's clear waits for the first quad drawn: a backdrop copied over the whole output leaves it nothing
    // to do.
    bool clear_pending = false;
    SDL_Color clear_colour{};
    void clear_unless_covered(bool covered) {
        if (!clear_pending) return;
        clear_pending = false;
        if (covered) return;
        SDL_SetRenderDrawColor(target, clear_colour.r, clear_colour.g, clear_colour.b, 255);
        SDL_RenderClear(target);
    }

    // Smoke and the like: big, soft, tinted and fading quads. In software their tint and fade are baked into a
    // copy (the fade in steps too faint to see), which then blends untinted, at about a third of the cost.
    static constexpr float kBakeArea = 48.0f * 48.0f;  // screen pixels
    static constexpr int kFadeStep = 4;                // of 255

    void quad(SDL_Texture* t, std::array<Vec2, 4> p, std::array<Vec2, 4> uv, SDL_Color c, bool bake = false) {
        if (c.a == 0) return;
        for (const Vec2& v : p)
            if (!std::isfinite(v.x) || !std::isfinite(v.y)) return;
        // Wholly off screen: nothing to draw (smoke drifting away, shells that fell out).
        const auto [xmin, xmax] = std::minmax({p[0].x, p[1].x, p[2].x, p[3].x});
        const auto [ymin, ymax] = std::minmax({p[0].y, p[1].y, p[2].y, p[3].y});
        if (xmax < 0 || ymax < 0 || xmin > out_w || ymin > out_h) return;
        const bool upright = upright_first(p, uv);
        // Switching a texture between copying and blending costs SDL a little each time, so only big pictures
        // (backdrops, panels), where copying saves the most, are copied.
        const bool copy = t && c.a == 255 && (xmax - xmin) * (ymax - ymin) >= kCopyArea && opaque && opaque->count(t);
        // SDL cuts an upright quad to whole pixels by truncating its corner and its size.
        const int ix = static_cast<int>(xmin), iy = static_cast<int>(ymin);
        clear_unless_covered(copy && upright && ix <= 0 && iy <= 0 && ix + static_cast<int>(xmax - xmin) >= static_cast<int>(out_w) &&
                             iy + static_cast<int>(ymax - ymin) >= static_cast<int>(out_h));
        const bool kept = software && t && owner->options_.kept_copies;
        if (!upright && software && t && (turned_copy(t, p, uv, c, bake) || (kept && warped_copy(t, p, uv, c)))) return;
        if (upright && kept) {
            SDL_Texture* s = unscaled(t, p, uv);
            if (s != t && copy) opaque->insert(s);
            if (s != t && bake && (xmax - xmin) * (ymax - ymin) >= kBakeArea && !baked(s, c)) return;
            t = s;
        }
        if (t != texture || copy != solid) flush(), texture = t, solid = copy;
        const int base = static_cast<int>(vertices.size());
        auto vertex = [&](int i) { vertices.push_back({{p[i].x, p[i].y}, c, {uv[i].x, uv[i].y}}); };
        // A mirrored or flipped quad arrives wound the other way; keep every triangle the same way round so no
        // back end that culls ever drops it.
        const float area = (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[2].x - p[0].x) * (p[1].y - p[0].y);
        const std::array<int, 6> order = area >= 0 ? std::array<int, 6>{0, 1, 2, 0, 2, 3} : std::array<int, 6>{0, 2, 1, 0, 3, 2};
        if (upright) {
            for (int i = 0; i < 4; ++i) vertex(i);
            for (int k : order) indices.push_back(base + k);
        } else {
            // Two triangles sharing no vertex: the software renderer would otherwise take a quarter-turned quad
            // for an upright rectangle and draw it untransposed.
            for (int k : order) vertex(k), indices.push_back(static_cast<int>(vertices.size()) - 1);
        }
    }

    // SDL's software renderer blits a quad as a rectangle (three to four times faster than two triangles) only
    // when it is upright and its corners come top left, top right, bottom right, bottom left. Each corner keeps
    // its own texture coordinate, so flips and the mirror still show.
    static bool upright_first(std::array<Vec2, 4>& p, std::array<Vec2, 4>& uv) {
        const float x0 = std::min({p[0].x, p[1].x, p[2].x, p[3].x}), x1 = std::max({p[0].x, p[1].x, p[2].x, p[3].x});
        const float y0 = std::min({p[0].y, p[1].y, p[2].y, p[3].y}), y1 = std::max({p[0].y, p[1].y, p[2].y, p[3].y});
        const std::array<Vec2, 4> want{Vec2{x0, y0}, Vec2{x1, y0}, Vec2{x1, y1}, Vec2{x0, y1}};
        std::array<Vec2, 4> np, nuv;
        // A quarter turn leaves float dust (cos 90 is not 0): a thousandth of a pixel still counts as upright.
        constexpr float kDust = 1e-3f;
        for (int k = 0; k < 4; ++k) {
            int found = -1;
            for (int i = 0; i < 4 && found < 0; ++i)
                if (std::abs(p[i].x - want[k].x) <= kDust && std::abs(p[i].y - want[k].y) <= kDust) found = i;
            if (found < 0) return false;  // turned
            np[k] = want[k];
            nuv[k] = uv[found];
        }
        if (!(x1 > x0 && y1 > y0)) return false;
        // The picture must run along the screen's axes too: a quarter turn is upright but transposed, which the
        // rectangle blit cannot show.
        if (nuv[0].y != nuv[1].y || nuv[3].y != nuv[2].y || nuv[0].x != nuv[3].x || nuv[1].x != nuv[2].x) return false;
        p = np, uv = nuv;
        return true;
    }

    // The software renderer fills triangles at about a quarter of its blit speed, so a turned but unskewed
    // sprite goes through its rotating copy instead. False when the quad is skewed (turned about two axes) or
    // its texture coordinates are not a plain rectangle.
    bool turned_copy(SDL_Texture* t, const std::array<Vec2, 4>& p, const std::array<Vec2, 4>& uv, SDL_Color c, bool bake) {
        const float u0 = std::min({uv[0].x, uv[1].x, uv[2].x, uv[3].x}), u1 = std::max({uv[0].x, uv[1].x, uv[2].x, uv[3].x});
        const float v0 = std::min({uv[0].y, uv[1].y, uv[2].y, uv[3].y}), v1 = std::max({uv[0].y, uv[1].y, uv[2].y, uv[3].y});
        if (!(u1 > u0) || !(v1 > v0)) return false;
        auto corner = [&](float u, float v) -> const Vec2* {
            for (int i = 0; i < 4; ++i)
                if (uv[i].x == u && uv[i].y == v) return &p[i];
            return nullptr;
        };
        const Vec2 *tl = corner(u0, v0), *tr = corner(u1, v0), *bl = corner(u0, v1);
        if (!tl || !tr || !bl) return false;
        const Vec2 x = *tr - *tl, y = *bl - *tl;  // the picture's right and down on screen
        const float w = glm::length(x), h = glm::length(y);
        if (!(w >= 1) || !(h >= 1) || std::abs(glm::dot(x, y)) > 1e-3f * w * h) return false;
        int tw = 0, th = 0;
        if (SDL_QueryTexture(t, nullptr, nullptr, &tw, &th) != 0) return false;
        const Vec2 centre = (p[0] + p[1] + p[2] + p[3]) * 0.25f;
        SDL_Rect src{static_cast<int>(std::lround(u0 * tw)), static_cast<int>(std::lround(v0 * th)),
                     static_cast<int>(std::lround((u1 - u0) * tw)), static_cast<int>(std::lround((v1 - v0) * th))};
        const SDL_FRect dst{centre.x - w * 0.5f, centre.y - h * 0.5f, w, h};
        // SDL scales the picture to the whole-pixel size of the rectangle before it turns it, into a surface of
        // its own each time: the copy made at that size once gives it the same texels to turn.
        const int iw = static_cast<int>(w), ih = static_cast<int>(h);
        if (owner->options_.kept_copies && src.x == 0 && src.y == 0 && src.w == tw && src.h == th && (iw != tw || ih != th) &&
            iw <= 4096 && ih <= 4096)
            if (SDL_Texture* s = owner->sized(t, iw, ih)) {
                t = s, src = {0, 0, iw, ih};
                if (bake && static_cast<float>(iw * ih) >= kBakeArea && !baked(t, c)) return true;
            }
        // Down not a quarter turn clockwise from right (y grows downwards): the picture is mirrored.
        const bool mirrored = x.x * y.y - x.y * y.x < 0;
        SDL_SetTextureColorMod(t, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(t, c.a);
        // The corners a turned copy leaves uncovered must stay see-through, so it always blends.
        set_blend(t, SDL_BLENDMODE_BLEND);
        const double angle = glm::degrees(std::atan2(static_cast<double>(x.y), static_cast<double>(x.x)));
        // A hair off a quarter turn, SDL's rotation takes the quarter-turn shortcut with the wrong size: give it
        // the exact quarter.
        double angle_used = angle;
        if (std::abs(std::remainder(angle, 90.0)) < 0.05) angle_used = 90.0 * std::round(angle / 90.0);
        flush();
        if (SDL_RenderCopyExF(target, t, &src, &dst, angle_used, nullptr, mirrored ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE) != 0)
            failed = true;
        return true;
    }

    // A skewed quad (a belt link under an unevenly scaled, turned parent) is filled by SDL's software renderer
    // texel by texel through its slowest blend. It fills from whole-pixel corners, so the same corners shifted by
    // whole pixels give the same pixels shifted: the quad is filled once, unblended, into a copy of its own,
    // which then draws as one plain blend wherever those corners come again.
    bool warped_copy(SDL_Texture* t, const std::array<Vec2, 4>& p, const std::array<Vec2, 4>& uv, SDL_Color c) {
        int tw = 0, th = 0;
        if (SDL_QueryTexture(t, nullptr, nullptr, &tw, &th) != 0) return false;
        // SDL's own rounding: toward zero, which is a whole-pixel shift only away from the left and top edges.
        std::array<SDL_Point, 4> d;
        for (int i = 0; i < 4; ++i) {
            if (!(p[i].x >= 0 && p[i].y >= 0 && p[i].x < 65536 && p[i].y < 65536)) return false;
            d[i] = {static_cast<int>(p[i].x), static_cast<int>(p[i].y)};
        }
        const int x0 = std::min({d[0].x, d[1].x, d[2].x, d[3].x}), y0 = std::min({d[0].y, d[1].y, d[2].y, d[3].y});
        const int w = std::max({d[0].x, d[1].x, d[2].x, d[3].x}) - x0 + 1, h = std::max({d[0].y, d[1].y, d[2].y, d[3].y}) - y0 + 1;
        if (w > kWarpSide || h > kWarpSide) return false;
        const float area = (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[2].x - p[0].x) * (p[1].y - p[0].y);
        const std::array<int, 6> order = area >= 0 ? std::array<int, 6>{0, 1, 2, 0, 2, 3} : std::array<int, 6>{0, 2, 1, 0, 3, 2};
        Warp shape;
        for (int k = 0; k < 6; ++k) {
            const int i = order[static_cast<std::size_t>(k)];
            shape.corners[static_cast<std::size_t>(k)] = {{static_cast<float>(d[i].x - x0), static_cast<float>(d[i].y - y0)},
                                                          {255, 255, 255, 255}, {uv[i].x, uv[i].y}};
            shape.key[static_cast<std::size_t>(k * 4)] = d[i].x - x0;
            shape.key[static_cast<std::size_t>(k * 4 + 1)] = d[i].y - y0;
            shape.key[static_cast<std::size_t>(k * 4 + 2)] = static_cast<int>(uv[i].x * static_cast<float>(tw));
            shape.key[static_cast<std::size_t>(k * 4 + 3)] = static_cast<int>(uv[i].y * static_cast<float>(th));
        }
        flush();
        SDL_Texture* copy = owner->warped(t, shape, w, h);
        if (!copy) return false;
        SDL_SetTextureColorMod(copy, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(copy, c.a);
        const SDL_Rect dst{x0, y0, w, h};
        if (SDL_RenderCopy(target, copy, nullptr, &dst) != 0) failed = true;
        return true;
    }

    // SDL's software renderer blends a scaled picture texel by texel (three to four times the cost of a plain
    // blend): an upright quad showing the whole texture draws its copy made at the quad's pixel size instead. SDL
    // cuts the quad to whole pixels the same way, so the copy covers exactly the pixels the scaled one would.
    SDL_Texture* unscaled(SDL_Texture* t, const std::array<Vec2, 4>& p, const std::array<Vec2, 4>& uv) {
        for (const Vec2& c : uv)
            if ((c.x != 0 && c.x != 1) || (c.y != 0 && c.y != 1)) return t;
        const float w = p[1].x - p[0].x, h = p[3].y - p[0].y;
        if (!(w >= 1 && h >= 1 && w <= 4096 && h <= 4096)) return t;
        int tw = 0, th = 0;
        if (SDL_QueryTexture(t, nullptr, nullptr, &tw, &th) != 0) return t;
        const int iw = static_cast<int>(w), ih = static_cast<int>(h);
        if (iw == tw && ih == th) return t;
        SDL_Texture* s = owner->sized(t, iw, ih);
        return s ? s : t;
    }

    static void set_blend(SDL_Texture* t, SDL_BlendMode want) {
        SDL_BlendMode now = SDL_BLENDMODE_INVALID;
        if (SDL_GetTextureBlendMode(t, &now) != 0 || now != want) SDL_SetTextureBlendMode(t, want);
    }

    void flush() {
        if (!indices.empty() && texture) set_blend(texture, solid ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        if (!indices.empty() &&
            SDL_RenderGeometry(target, texture, vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                               static_cast<int>(indices.size())) != 0)
            failed = true;
        vertices.clear();
        indices.clear();
    }
};

SdlRenderer::SdlRenderer(SDL_Renderer* target, SdlRendererOptions options)
    : target_(target), options_(std::move(options)), batch_(std::make_unique<DrawBatch>()) {
    batch_->owner = this;
    batch_->target = target_;
    batch_->opaque = &opaque_;
    SDL_RendererInfo info{};
    batch_->software = SDL_GetRendererInfo(target_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

SdlRenderer::~SdlRenderer() {
    for (auto& [path, t] : sprite_textures_)
        if (t) SDL_DestroyTexture(t);
    for (auto& [key, e] : pictures_) SDL_DestroyTexture(e.texture);
    for (auto& [key, e] : live_) SDL_DestroyTexture(e.texture);
    for (auto& [key, e] : scaled_) SDL_DestroyTexture(e.texture);
    for (auto& [key, e] : texts_) SDL_DestroyTexture(e.texture);
    if (disc_) SDL_DestroyTexture(disc_);
    for (auto& [key, e] : sized_)
        if (e.texture) SDL_DestroyTexture(e.texture);
    for (auto& [key, e] : tinted_)
        if (e.texture) SDL_DestroyTexture(e.texture);
    for (auto& [key, e] : warped_)
        if (e.texture) SDL_DestroyTexture(e.texture);
    for (auto& [size, f] : fonts_) TTF_CloseFont(f);
    for (auto& [key, f] : fallback_fonts_)
        if (f) TTF_CloseFont(f);
    if (ttf_ready_) TTF_Quit();
}

void SdlRenderer::attach(World& w) {
    w.set_renderer(this);
    w.service<SdlScreen>().renderer = this;
}

void SdlRenderer::detach(World& w) {
    w.set_renderer(nullptr);
    if (w.service<SdlScreen>().renderer == this) w.service<SdlScreen>().renderer = nullptr;
}

bool SdlRenderer::output_size(int& w, int& h) const {
    return SDL_GetRendererOutputSize(target_, &w, &h) == 0 && w > 0 && h > 0;
}

void SdlRenderer::present() { SDL_RenderPresent(target_); }

void SdlRenderer::render(World& w) {
    ++frame_;
    int ow = 0, oh = 0;
    if (!output_size(ow, oh)) return;
    SDL_RenderSetViewport(target_, nullptr);
    SDL_SetRenderDrawBlendMode(target_, SDL_BLENDMODE_BLEND);

    Camera* cam = w.main_camera();
    DrawBatch& batch = *batch_;
    batch.clear_pending = true;
    batch.clear_colour = to_sdl(cam ? cam->backgroundColor : Color{0, 0, 0, 1});
    batch.failed = false;
    batch.out_w = static_cast<float>(ow);
    batch.out_h = static_cast<float>(oh);
    if (cam) draw_world(w, batch, static_cast<float>(ow), static_cast<float>(oh));
    draw_ui(w, batch, static_cast<float>(ow), static_cast<float>(oh));
    batch.clear_unless_covered(false);
    batch.flush();
    // Draw now, inside the frame's render step, instead of when the frame is presented or read back.
    SDL_RenderFlush(target_);
    if (batch.failed && !geometry_reported_) {
        geometry_reported_ = true;
        w.log().error(std::string("renderer: SDL_RenderGeometry failed: ") + SDL_GetError());
    }
    // The caches hold a thousand entries in a busy scene: walking them every eighth frame is often enough.
    if (frame_ % 8 == 0) sweep_caches();
}

void SdlRenderer::draw_world(World& w, DrawBatch& batch, float out_w, float out_h) {
    Camera& cam = *w.main_camera();
    const float hh = cam.half_height(), hw = cam.half_width();
    const float sx = cam.projectionScaleX;
    if (!(hh > 0) || !(hw > 0) || !std::isfinite(hh) || !std::isfinite(hw) || !std::isfinite(sx)) return;

    // World to output pixels: the projection of Camera::world_to_ndc, then NDC to pixels with y down.
    const Vec3 eye = cam.object().position();
    const Mat4 view = glm::scale(Mat4(1), Vec3(sx / hw, 1 / hh, 1)) * glm::mat4_cast(glm::inverse(cam.object().rotation())) *
                      glm::translate(Mat4(1), -eye);
    const Mat4 to_pixels =
        glm::scale(glm::translate(Mat4(1), Vec3(out_w * 0.5f, out_h * 0.5f, 0)), Vec3(out_w * 0.5f, -out_h * 0.5f, 1));
    const Mat4 world_to_pixels = to_pixels * view;
    auto project = [&](const Mat4& m, float x, float y) {
        const glm::vec4 p = m * glm::vec4(x, y, 0, 1);
        return Vec2(p.x, p.y);
    };

    struct Entry {
        int order;
        std::size_t seq;
        const SpriteRenderer* sprite;
        const ParticleSystem* particles;
        const PlaneRenderer* plane = nullptr;
    };
    std::vector<Entry> entries;
    std::size_t seq = 0;
    w.each_object(
        [&](GameObject& o) {
            for (const auto& c : o.components()) {
                if (auto* sr = dynamic_cast<const SpriteRenderer*>(c.get())) {
                    if (sr->sprite && visible(sr->color) && sr->is_active_and_enabled())
                        entries.push_back({sr->sortingOrder, seq++, sr, nullptr});
                } else if (auto* ps = dynamic_cast<const ParticleSystem*>(c.get())) {
                    if (ps->alive() > 0 && ps->is_active_and_enabled())
                        entries.push_back({ps->sortingOrder, seq++, nullptr, ps});
                } else if (auto* pl = dynamic_cast<const PlaneRenderer*>(c.get())) {
                    if (pl->drawn()) entries.push_back({pl->sortingOrder, seq++, nullptr, nullptr, pl});
                }
            }
        },
        false);
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.order != b.order ? a.order < b.order : a.seq < b.seq; });

    for (const Entry& e : entries) {
        if (e.plane) {
            draw_plane(*e.plane, batch, world_to_pixels);
            continue;
        }
        if (const SpriteRenderer* sr = e.sprite) {
            SDL_Texture* tex = sr->sprite->picture ? picture_texture(sr->sprite->picture, 0) : sprite_texture(w, sr->sprite->path);
            if (!tex) continue;
            const Mat4 m = world_to_pixels * sr->object().world_matrix();
            const Vec2 lo = sr->local_min(), hi = sr->local_max();
            const std::array<Vec2, 4> p{project(m, lo.x, lo.y), project(m, hi.x, lo.y), project(m, hi.x, hi.y),
                                        project(m, lo.x, hi.y)};
            std::array<Vec2, 4> uv = kQuadUv;
            for (Vec2& t : uv) {
                if (sr->flipX) t.x = 1 - t.x;
                if (sr->flipY) t.y = 1 - t.y;
            }
            batch.quad(tex, p, uv, to_sdl(sr->color));
            continue;
        }
        const ParticleSystem& ps = *e.particles;
        SDL_Texture* tex = ps.sprite ? sprite_texture(w, ps.sprite->path) : disc_texture();
        if (!tex) continue;
        const float aspect = ps.sprite && ps.sprite->width > 0
                                 ? static_cast<float>(ps.sprite->height) / static_cast<float>(ps.sprite->width)
                                 : 1.0f;
        for (const Particle& p : ps.particles()) {
            if (!visible(p.color) || !(p.size > 0)) continue;
            const float r = glm::radians(p.rotation);
            const Vec2 ax = Vec2(std::cos(r), std::sin(r)) * (p.size * 0.5f);
            const Vec2 ay = Vec2(-std::sin(r), std::cos(r)) * (p.size * 0.5f * aspect);
            const Vec2 c(p.position.x, p.position.y);
            const std::array<Vec2, 4> world{c - ax - ay, c + ax - ay, c + ax + ay, c - ax + ay};
            std::array<Vec2, 4> px;
            for (int i = 0; i < 4; ++i) {
                const glm::vec4 q = world_to_pixels * glm::vec4(world[i].x, world[i].y, p.position.z, 1);
                px[i] = {q.x, q.y};
            }
            batch.quad(tex, px, kQuadUv, to_sdl(p.color), true);
        }
    }
}

void SdlRenderer::draw_plane(const PlaneRenderer& pl, DrawBatch& batch, const Mat4& world_to_pixels) {
    const Mat4 m = world_to_pixels * pl.object().world_matrix();
    const float hx = pl.size.x * 0.5f, hy = pl.size.y * 0.5f;
    auto at = [&](float x, float y) {
        const glm::vec4 q = m * glm::vec4(x, y, 0, 1);
        return Vec2(q.x, q.y);
    };
    const std::array<Vec2, 4> p{at(-hx, -hy), at(hx, -hy), at(hx, hy), at(-hx, hy)};
    // Tiling as materials do it: u runs from the offset over the scale; v is counted from the bottom.
    const Vec2 s = pl.material.mainTextureScale, o = pl.material.mainTextureOffset;
    std::array<Vec2, 4> uv;
    for (int i = 0; i < 4; ++i) {
        const Vec2 base{kQuadUv[i].x, 1 - kQuadUv[i].y};
        uv[i] = {o.x + base.x * s.x, 1 - (o.y + base.y * s.y)};
    }
    if (batch.software && draw_plane_scaled(pl, batch, p, uv)) return;
    SDL_Texture* tex = live_texture(pl.material.mainTexture);
    if (!tex) return;
    batch.quad(tex, p, uv, to_sdl(pl.material.color));
}

bool SdlRenderer::draw_plane_scaled(const PlaneRenderer& pl, DrawBatch& batch, std::array<Vec2, 4> p,
                                    std::array<Vec2, 4> uv) {
    const std::shared_ptr<Texture>& t = pl.material.mainTexture;
    const std::shared_ptr<const Picture> pic = t ? t->picture() : nullptr;
    if (!pic || pic->width <= 0 || pic->height <= 0 ||
        pic->rgba.size() != static_cast<std::size_t>(pic->width) * static_cast<std::size_t>(pic->height) * 4)
        return false;
    for (const Vec2& v : p)
        if (!std::isfinite(v.x) || !std::isfinite(v.y)) return false;
    if (!DrawBatch::upright_first(p, uv)) return false;  // turned: the general path draws it
    // p now runs top left, top right, bottom right, bottom left; clip to the screen in whole pixels.
    const int x0 = std::max(0, static_cast<int>(std::floor(p[0].x))), x1 = std::min(static_cast<int>(batch.out_w), static_cast<int>(std::ceil(p[1].x)));
    const int y0 = std::max(0, static_cast<int>(std::floor(p[0].y))), y1 = std::min(static_cast<int>(batch.out_h), static_cast<int>(std::ceil(p[2].y)));
    if (x1 <= x0 || y1 <= y0) return true;  // off screen: nothing to draw
    const int w = x1 - x0, h = y1 - y0;
    ScaledLive& e = scaled_[&pl];
    const std::array<float, 8> mapping{p[0].x, p[0].y, p[2].x, p[2].y, uv[0].x, uv[0].y, uv[2].x, uv[2].y};
    if (e.source.lock() != t) e.source = t, e.version = 0;
    if (!e.texture || e.width != w || e.height != h) {
        if (e.texture) drop(e.texture);
        e.texture = SDL_CreateTexture(target_, native_format(), SDL_TEXTUREACCESS_STREAMING, w, h);
        if (!e.texture) return false;
        e.width = w, e.height = h, e.version = 0;
        opaque_.insert(e.texture);
    }
    if (e.version != t->version() || e.mapping != mapping || e.version == 0) {
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(e.texture, nullptr, &pixels, &pitch) != 0) return false;
        // Nearest texel of each output pixel's centre, one table per axis.
        const int tw = pic->width, th = pic->height;
        std::vector<int> cols(static_cast<std::size_t>(w));
        for (int x = 0; x < w; ++x) {
            const float f = (static_cast<float>(x0 + x) + 0.5f - p[0].x) / (p[1].x - p[0].x);
            const float u = uv[0].x + f * (uv[1].x - uv[0].x);
            cols[static_cast<std::size_t>(x)] = std::clamp(static_cast<int>(std::floor(u * static_cast<float>(tw))), 0, tw - 1);
        }
        const int col_min = *std::min_element(cols.begin(), cols.end()), col_max = *std::max_element(cols.begin(), cols.end());
        for (int& c : cols) c -= col_min;
        std::vector<std::uint32_t> words(static_cast<std::size_t>(col_max - col_min + 1));
        const std::uint8_t* src = pic->rgba.data();
        int last_row = -1;
        for (int y = 0; y < h; ++y) {
            const float f = (static_cast<float>(y0 + y) + 0.5f - p[0].y) / (p[3].y - p[0].y);
            const float v = uv[0].y + f * (uv[3].y - uv[0].y);
            const int row = std::clamp(static_cast<int>(std::floor(v * static_cast<float>(th))), 0, th - 1);
            std::uint8_t* out_row = static_cast<std::uint8_t*>(pixels) + static_cast<std::ptrdiff_t>(y) * pitch;
            // Scaled up, neighbouring rows often show the same texel row: copy the row just made.
            if (row == last_row) {
                std::memcpy(out_row, out_row - pitch, static_cast<std::size_t>(w) * 4);
                continue;
            }
            last_row = row;
            // The row's shown texels turned to 0xAARRGGBB words once (a straight loop the compiler widens), then
            // spread over the output by the column table.
            const std::uint8_t* in = src + static_cast<std::size_t>(row) * static_cast<std::size_t>(tw) * 4;
            for (int i = col_min; i <= col_max; ++i) {
                const std::uint8_t* c = in + static_cast<std::size_t>(i) * 4;
                words[static_cast<std::size_t>(i - col_min)] = (std::uint32_t{c[3]} << 24) | (std::uint32_t{c[0]} << 16) |
                                                               (std::uint32_t{c[1]} << 8) | std::uint32_t{c[2]};
            }
            auto* out = reinterpret_cast<std::uint32_t*>(out_row);
            for (int x = 0; x < w; ++x) out[x] = words[static_cast<std::size_t>(cols[static_cast<std::size_t>(x)])];
        }
        SDL_UnlockTexture(e.texture);
        e.version = t->version();
        e.mapping = mapping;
        ++live_uploads_;
    }
    const float fx0 = static_cast<float>(x0), fx1 = static_cast<float>(x1), fy0 = static_cast<float>(y0), fy1 = static_cast<float>(y1);
    batch.quad(e.texture, {Vec2{fx0, fy0}, Vec2{fx1, fy0}, Vec2{fx1, fy1}, Vec2{fx0, fy1}},
               {Vec2{0, 0}, Vec2{1, 0}, Vec2{1, 1}, Vec2{0, 1}}, to_sdl(pl.material.color));
    return true;
}

// The window's own layout where it is 0xAARRGGBB or 0x00RRGGBB, so copies need no conversion.
std::uint32_t SdlRenderer::native_format() const {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(target_, &info) == 0 && info.num_texture_formats > 0 &&
        info.texture_formats[0] == SDL_PIXELFORMAT_RGB888)
        return SDL_PIXELFORMAT_RGB888;
    return SDL_PIXELFORMAT_ARGB8888;
}

SDL_Texture* SdlRenderer::live_texture(const std::shared_ptr<Texture>& t) {
    if (!t) return nullptr;
    const std::shared_ptr<const Picture> pic = t->picture();
    if (!pic || pic->width <= 0 || pic->height <= 0 ||
        pic->rgba.size() != static_cast<std::size_t>(pic->width) * static_cast<std::size_t>(pic->height) * 4)
        return nullptr;
    LiveEntry& e = live_[t.get()];
    if (e.source.lock() != t) {
        if (e.texture) SDL_DestroyTexture(e.texture);
        e = LiveEntry{t, 0, nullptr, 0, 0};
    }
    if (e.texture && e.version == t->version()) return e.texture;
    if (!e.texture || e.width != pic->width || e.height != pic->height) {
        if (e.texture) SDL_DestroyTexture(e.texture);
        // In the window's own layout: the software renderer then stretches it straight onto the screen.
        e.texture = SDL_CreateTexture(target_, native_format(), SDL_TEXTUREACCESS_STREAMING, pic->width, pic->height);
        if (!e.texture) return nullptr;
        e.width = pic->width;
        e.height = pic->height;
        // Camera pictures are opaque: copied, not blended.
        opaque_.insert(e.texture);
        SDL_SetTextureScaleMode(e.texture, batch_->software ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    }
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(e.texture, nullptr, &pixels, &pitch) != 0) return nullptr;
    for (int y = 0; y < pic->height; ++y) {
        const std::uint8_t* in = pic->rgba.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(pic->width) * 4;
        auto* out = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) + static_cast<std::ptrdiff_t>(y) * pitch);
        for (int x = 0; x < pic->width; ++x, in += 4)
            out[x] = (std::uint32_t{in[3]} << 24) | (std::uint32_t{in[0]} << 16) | (std::uint32_t{in[1]} << 8) | std::uint32_t{in[2]};
    }
    SDL_UnlockTexture(e.texture);
    e.version = t->version();
    ++live_uploads_;
    return e.texture;
}

void SdlRenderer::draw_ui(World& w, DrawBatch& batch, float out_w, float out_h) {
    std::vector<UiDrawItem> items;
    collect_ui(w, items);
    if (items.empty()) return;
    // UI is laid out in the world's screen pixels; the output may be another size (a high-DPI drawable).
    const float sx = out_w / static_cast<float>(std::max(1, w.screen_width()));
    const float sy = out_h / static_cast<float>(std::max(1, w.screen_height()));
    for (const UiDrawItem& it : items) {
        if (!visible(it.color)) continue;
        if (it.kind == UiDrawKind::text) {
            draw_text(w, batch, it, sx, sy, out_h);
            continue;
        }
        SDL_Texture* tex = nullptr;
        if (it.kind == UiDrawKind::picture) {
            if (!it.picture) continue;
            tex = picture_texture(it.picture, it.picture_version);
            if (!tex) continue;
        } else if (it.sprite) {
            tex = sprite_texture(w, it.sprite->path);
            if (!tex) continue;
        }
        std::array<Vec2, 4> p;
        for (int i = 0; i < 4; ++i) p[i] = {it.corners[i].x * sx, out_h - it.corners[i].y * sy};
        const std::array<Vec2, 4> uv{Vec2{it.uv_min.x, 1 - it.uv_min.y}, Vec2{it.uv_max.x, 1 - it.uv_min.y},
                                     Vec2{it.uv_max.x, 1 - it.uv_max.y}, Vec2{it.uv_min.x, 1 - it.uv_max.y}};
        batch.quad(tex, p, uv, to_sdl(it.color));
    }
}

void SdlRenderer::draw_text(World& w, DrawBatch& batch, const UiDrawItem& it, float sx, float sy, float out_h) {
    if (it.text.empty() || !(it.font_size > 0) || !std::isfinite(it.font_size)) return;
    std::array<Vec2, 4> c;
    for (int i = 0; i < 4; ++i) c[i] = {it.corners[i].x * sx, out_h - it.corners[i].y * sy};
    const Vec2 ex = c[1] - c[0], ey = c[3] - c[0];
    const float rect_w = glm::length(ex), rect_h = glm::length(ey);
    if (!(rect_w >= 1) || !(rect_h >= 1)) return;

    const int size = static_cast<int>(std::lround(std::clamp(it.font_size * sy, 1.0f, 400.0f)));
    const int column = static_cast<int>(it.alignment) % 3;  // left, centre, right
    const int row = static_cast<int>(it.alignment) / 3;     // upper, middle, lower
    const TextEntry* t = nullptr;
    if (it.min_font_size > 0) {
        // Fitted: our own lines at our own size, so the font only breaks lines where we did.
        const int least = static_cast<int>(std::lround(std::clamp(it.min_font_size * sy, 1.0f, 400.0f)));
        const FittedText& f = fitted(w, it.text, size, least, static_cast<int>(rect_w), static_cast<int>(rect_h));
        t = text_texture(w, f.joined(), f.px, 0, column);
    } else {
        t = text_texture(w, it.text, size, static_cast<int>(rect_w), column);
    }
    if (!t) return;

    // Place the text block inside the rect by its alignment, in the rect's own axes (rects may turn).
    const float fw = static_cast<float>(t->width) / rect_w, fh = static_cast<float>(t->height) / rect_h;
    const float u0 = column == 0 ? 0.0f : column == 1 ? (1 - fw) * 0.5f : 1 - fw;
    const float v0 = row == 0 ? 1 - fh : row == 1 ? (1 - fh) * 0.5f : 0.0f;
    auto at = [&](float u, float v) { return c[0] + ex * u + ey * v; };
    const std::array<Vec2, 4> p{at(u0, v0), at(u0 + fw, v0), at(u0 + fw, v0 + fh), at(u0, v0 + fh)};
    batch.quad(t->texture, p, kQuadUv, to_sdl(it.color));
}

namespace {

bool all_opaque(const std::vector<std::uint8_t>& rgba) {
    for (std::size_t i = 3; i < rgba.size(); i += 4)
        if (rgba[i] != 255) return false;
    return true;
}

// In software every blit from another pixel format converts each pixel as it goes: pictures are kept in the
// format the frame is drawn in.
Uint32 texture_format(bool software) { return software ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGBA32; }

bool picture_fits(const Picture& p) {
    return p.width > 0 && p.height > 0 &&
           p.rgba.size() == static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height) * 4;
}

}  // namespace

SDL_Texture* SdlRenderer::make_texture(int width, int height, const void* pixels, bool solid) {
    SDL_Texture* t = SDL_CreateTexture(target_, texture_format(batch_->software), SDL_TEXTUREACCESS_STATIC, width, height);
    if (!t) return nullptr;
    if (SDL_UpdateTexture(t, nullptr, pixels, width * 4) != 0) {
        SDL_DestroyTexture(t);
        return nullptr;
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    if (solid) opaque_.insert(t);
    // Without a GPU, filtering costs more than it shows: the software renderer turns and scales two to three
    // times faster sampling the nearest texel.
    SDL_SetTextureScaleMode(t, batch_->software ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    return t;
}

SDL_Texture* SdlRenderer::upload(const Picture& p) {
    if (!picture_fits(p)) return nullptr;
    const Uint32 format = texture_format(batch_->software);
    const void* pixels = p.rgba.data();
    std::vector<std::uint8_t> converted;
    if (format != SDL_PIXELFORMAT_RGBA32) {
        converted.resize(p.rgba.size());
        if (SDL_ConvertPixels(p.width, p.height, SDL_PIXELFORMAT_RGBA32, p.rgba.data(), p.width * 4, format,
                              converted.data(), p.width * 4) != 0)
            return nullptr;
        pixels = converted.data();
    }
    return make_texture(p.width, p.height, pixels, all_opaque(p.rgba));
}

// Runs on a worker thread: only the file and plain pixel work, nothing of the renderer's.
SdlRenderer::Decoded SdlRenderer::decode_for_texture(const std::filesystem::path& file, bool software) {
    Decoded d;
    auto r = load_picture_file(file);
    if (!r.picture) {
        d.error = r.error;
        return d;
    }
    Picture& p = *r.picture;
    if (!picture_fits(p)) {
        d.error = "picture has no pixels";
        return d;
    }
    d.width = p.width, d.height = p.height;
    d.solid = all_opaque(p.rgba);
    const Uint32 format = texture_format(software);
    if (format == SDL_PIXELFORMAT_RGBA32) {
        d.pixels = std::move(p.rgba);
    } else {
        d.pixels.resize(p.rgba.size());
        if (SDL_ConvertPixels(p.width, p.height, SDL_PIXELFORMAT_RGBA32, p.rgba.data(), p.width * 4, format,
                              d.pixels.data(), p.width * 4) != 0)
            d.error = SDL_GetError();
    }
    return d;
}

SDL_Texture* SdlRenderer::sprite_texture(World& w, const std::string& path) {
    if (auto it = sprite_textures_.find(path); it != sprite_textures_.end()) return it->second;
    if (auto it = decoding_.find(path); it != decoding_.end()) {
        if (it->second.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return nullptr;
        Decoded d = it->second.get();
        decoding_.erase(it);
        SDL_Texture* tex = nullptr;
        if (!d.error.empty()) w.log().error("renderer: sprite " + path + ": " + d.error);
        else if (!(tex = make_texture(d.width, d.height, d.pixels.data(), d.solid)))
            w.log().error("renderer: sprite " + path + " could not become a texture: " + SDL_GetError());
        sprite_textures_.emplace(path, tex);
        return nullptr;  // drawn from the next frame on: its scaled copy is not made on top of the upload
    }
    SDL_Texture* tex = nullptr;
    auto file = w.resources().find(path, {".png"});
    if (file && options_.background_decode_bytes > 0) {
        std::error_code ec;
        if (const auto bytes = std::filesystem::file_size(*file, ec); !ec && bytes >= options_.background_decode_bytes) {
            if constexpr (kBackgroundThreads) {
                decoding_.emplace(path, background_->run([f = *file, sw = batch_->software] { return decode_for_texture(f, sw); }));
                return nullptr;
            } else if (frame_ <= 1) {
                return nullptr;  // without threads the first frame still shows at once; the next decodes it
            }
        }
    }
    if (!file) {
        w.log().error("renderer: no picture for sprite " + path);
    } else if (auto r = load_picture_file(*file); !r.picture) {
        w.log().error("renderer: sprite " + path + ": " + r.error);
    } else if (!(tex = upload(*r.picture))) {
        w.log().error("renderer: sprite " + path + " could not become a texture: " + SDL_GetError());
    }
    sprite_textures_.emplace(path, tex);
    return tex;
}

SDL_Texture* SdlRenderer::picture_texture(const std::shared_ptr<const Picture>& p, std::uint64_t version) {
    auto it = pictures_.find(p.get());
    if (it != pictures_.end()) {
        if (it->second.picture.lock() == p && it->second.version == version) return it->second.texture;
        drop(it->second.texture);
        pictures_.erase(it);
    }
    SDL_Texture* tex = upload(*p);
    if (tex) pictures_[p.get()] = {p, version, tex};
    return tex;
}

namespace {

// Lets go of every copy a cache made from `from` (the first part of its key), freeing its texture first.
template <class Cache, class Release>
void drop_made_from(Cache& cache, SDL_Texture* from, Release release) {
    for (auto it = cache.begin(); it != cache.end();) {
        if (std::get<0>(it->first) == from) {
            release(it->second);
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = cache.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace

void SdlRenderer::drop_tinted(SDL_Texture* sized) {
    drop_made_from(tinted_, sized, [](const SizedEntry&) {});
}

void SdlRenderer::drop(SDL_Texture* t) {
    opaque_.erase(t);
    // Its copies go with it: a new texture may come at the same address.
    drop_made_from(sized_, t, [this](const SizedEntry& e) {
        drop_tinted(e.texture);
        opaque_.erase(e.texture);
    });
    drop_made_from(warped_, t, [](const SizedEntry&) {});
    SDL_DestroyTexture(t);
}

SDL_Texture* SdlRenderer::sized(SDL_Texture* t, int w, int h) {
    const auto key = std::make_tuple(t, w, h);
    if (auto it = sized_.find(key); it != sized_.end()) {
        it->second.last_used = frame_;
        return it->second.texture;
    }
    // Scaled by the renderer itself, unblended and untinted: the same texels its scaled blend would pick.
    SizedEntry& e = sized_[key];
    e.last_used = frame_;
    e.texture = made_from(t, w, h, SDL_Color{255, 255, 255, 255});
    return e.texture;
}

SDL_Texture* SdlRenderer::warped(SDL_Texture* t, const Warp& shape, int w, int h) {
    const auto key = std::make_tuple(t, shape.key);
    if (auto it = warped_.find(key); it != warped_.end()) {
        it->second.last_used = frame_;
        return it->second.texture;
    }
    if (warped_.size() >= kWarpCopies) return nullptr;
    SizedEntry& e = warped_[key];
    e.last_used = frame_;
    Uint32 format = 0;
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    if (SDL_QueryTexture(t, &format, nullptr, nullptr, nullptr) != 0) return nullptr;
    SDL_Texture* out = SDL_CreateTexture(target_, format, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!out) return nullptr;
    // Unblended and untinted into a clear copy: the fill's fast path, the same texels the blended fill picks.
    SDL_GetTextureBlendMode(t, &blend);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
    SDL_Texture* before = SDL_GetRenderTarget(target_);
    bool ok = SDL_SetRenderTarget(target_, out) == 0 && SDL_SetRenderDrawColor(target_, 0, 0, 0, 0) == 0 &&
              SDL_SetRenderDrawBlendMode(target_, SDL_BLENDMODE_NONE) == 0 && SDL_RenderClear(target_) == 0 &&
              SDL_RenderGeometry(target_, t, shape.corners.data(), 6, nullptr, 0) == 0;
    SDL_RenderFlush(target_);
    ok = SDL_SetRenderTarget(target_, before) == 0 && ok;
    SDL_SetRenderDrawBlendMode(target_, SDL_BLENDMODE_BLEND);
    SDL_SetTextureBlendMode(t, blend);
    if (!ok) {
        SDL_DestroyTexture(out);
        return nullptr;
    }
    SDL_SetTextureBlendMode(out, SDL_BLENDMODE_BLEND);
    e.texture = out;
    return out;
}

SDL_Texture* SdlRenderer::tinted(SDL_Texture* sized, SDL_Color c) {
    const std::uint32_t colour = static_cast<std::uint32_t>(c.r) << 24 | static_cast<std::uint32_t>(c.g) << 16 |
                                 static_cast<std::uint32_t>(c.b) << 8 | c.a;
    const auto key = std::make_tuple(sized, colour);
    if (auto it = tinted_.find(key); it != tinted_.end()) {
        it->second.last_used = frame_;
        return it->second.texture;
    }
    int w = 0, h = 0;
    if (SDL_QueryTexture(sized, nullptr, nullptr, &w, &h) != 0) return nullptr;
    SizedEntry& e = tinted_[key];
    e.last_used = frame_;
    e.texture = made_from(sized, w, h, c);
    return e.texture;
}

// A new w x h texture holding `from` copied over it unblended with the colour as its tint and fade.
SDL_Texture* SdlRenderer::made_from(SDL_Texture* from, int w, int h, SDL_Color mod) {
    batch_->flush();
    Uint32 format = 0;
    SDL_ScaleMode mode = SDL_ScaleModeNearest;
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    Uint8 r = 255, g = 255, b = 255, a = 255;
    if (SDL_QueryTexture(from, &format, nullptr, nullptr, nullptr) != 0) return nullptr;
    SDL_Texture* out = SDL_CreateTexture(target_, format, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!out) return nullptr;
    SDL_GetTextureScaleMode(from, &mode);
    SDL_GetTextureBlendMode(from, &blend);
    SDL_GetTextureColorMod(from, &r, &g, &b);
    SDL_GetTextureAlphaMod(from, &a);
    SDL_SetTextureBlendMode(from, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(from, mod.r, mod.g, mod.b);
    SDL_SetTextureAlphaMod(from, mod.a);
    SDL_Texture* before = SDL_GetRenderTarget(target_);
    bool ok = SDL_SetRenderTarget(target_, out) == 0 && SDL_RenderCopy(target_, from, nullptr, nullptr) == 0;
    SDL_RenderFlush(target_);
    ok = SDL_SetRenderTarget(target_, before) == 0 && ok;
    SDL_SetTextureBlendMode(from, blend);
    SDL_SetTextureColorMod(from, r, g, b);
    SDL_SetTextureAlphaMod(from, a);
    if (!ok) {
        SDL_DestroyTexture(out);
        return nullptr;
    }
    SDL_SetTextureScaleMode(out, mode);
    SDL_SetTextureBlendMode(out, SDL_BLENDMODE_BLEND);
    return out;
}

SDL_Texture* SdlRenderer::disc_texture() {
    if (disc_) return disc_;
    // A white disc fading to its rim: smoke and sparks without a sprite of their own.
    constexpr int n = 64;
    Picture pic;
    pic.width = pic.height = n;
    pic.rgba.resize(n * n * 4);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const float dx = (static_cast<float>(x) + 0.5f) / n * 2 - 1, dy = (static_cast<float>(y) + 0.5f) / n * 2 - 1;
            const float d = std::clamp(1 - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
            std::uint8_t* px = &pic.rgba[static_cast<std::size_t>(y * n + x) * 4];
            px[0] = px[1] = px[2] = 255;
            px[3] = static_cast<std::uint8_t>(std::lround(d * d * (3 - 2 * d) * 255));
        }
    disc_ = upload(pic);
    return disc_;
}

TTF_Font* SdlRenderer::font(World& w, int pixel_size) {
    if (font_failed_) return nullptr;
    if (auto it = fonts_.find(pixel_size); it != fonts_.end()) return it->second;
    if (!ttf_ready_) {
        if (TTF_Init() != 0) {
            font_failed_ = true;
            w.log().error(std::string("renderer: SDL_ttf did not start, no text will show: ") + TTF_GetError());
            return nullptr;
        }
        ttf_ready_ = true;
    }
    if (font_path_.empty()) {
        // The first that opens serves every size from then on.
        const auto candidates = ui_font_candidates(w.resources().asset_dir(), options_.font_file);
        std::string tried;
        for (const auto& file : candidates) {
            if (TTF_Font* f = TTF_OpenFont(file.c_str(), pixel_size)) {
                font_path_ = file;
                fonts_[pixel_size] = f;
                if (file != w.resources().asset_dir() / kBundledUiFont && file != options_.font_file)
                    w.log().warning("renderer: the game's own font is missing from " +
                                    (w.resources().asset_dir() / kBundledUiFont).string() + "; drawing with " +
                                    file.string());
                return f;
            }
            tried += (tried.empty() ? "" : ", ") + file.string() + " (" + TTF_GetError() + ")";
        }
        font_failed_ = true;
        w.log().error("renderer: no font opened (" + (tried.empty() ? std::string("none found") : tried) +
                      "); the game's own is " + (w.resources().asset_dir() / kBundledUiFont).string() +
                      ". No text will show.");
        return nullptr;
    }
    TTF_Font* f = TTF_OpenFont(font_path_.c_str(), pixel_size);
    if (!f) {
        font_failed_ = true;
        w.log().error("renderer: font " + font_path_.string() + " did not open at " + std::to_string(pixel_size) +
                      " px (" + TTF_GetError() + "). No more text will show.");
        return nullptr;
    }
    fonts_[pixel_size] = f;
    return f;
}

TTF_Font* SdlRenderer::fallback_font(World& w, TTF_Font* primary, const std::string& text, int pixel_size) {
    std::u32string missing;
    for (char32_t c : utf8_characters(text)) {
        if (c < 0x20 || c == U'\uFFFD' || TTF_GlyphIsProvided32(primary, static_cast<Uint32>(c))) continue;
        if (missing.find(c) == std::u32string::npos) missing.push_back(c);
    }
    if (missing.empty()) return nullptr;
    std::sort(missing.begin(), missing.end());
    auto known = fallback_files_.find(missing);
    if (known == fallback_files_.end()) {
        const auto file = system_font_with(missing);
        known = fallback_files_.emplace(missing, file ? file->string() : std::string()).first;
        if (!file)
            w.log().warning("renderer: no installed font has every character of \"" + text +
                            "\"; the missing ones show as boxes");
    }
    if (known->second.empty()) return nullptr;
    const auto key = std::make_tuple(known->second, pixel_size);
    auto it = fallback_fonts_.find(key);
    if (it == fallback_fonts_.end()) it = fallback_fonts_.emplace(key, TTF_OpenFont(known->second.c_str(), pixel_size)).first;
    return it->second;
}

const SdlRenderer::TextEntry* SdlRenderer::text_texture(World& w, const std::string& text, int pixel_size,
                                                        int wrap_width, int align) {
    auto key = std::make_tuple(text, pixel_size, wrap_width, align);
    if (auto it = texts_.find(key); it != texts_.end()) {
        it->second.last_used = frame_;
        return &it->second;
    }
    TTF_Font* f = font(w, pixel_size);
    if (!f) return nullptr;
    if (TTF_Font* other = fallback_font(w, f, text, pixel_size)) f = other;
    TTF_SetFontWrappedAlign(f, align == 0 ? TTF_WRAPPED_ALIGN_LEFT
                               : align == 1 ? TTF_WRAPPED_ALIGN_CENTER
                                            : TTF_WRAPPED_ALIGN_RIGHT);
    // White glyphs: the item's colour tints them through the vertex colour, so one texture serves every colour.
    SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), SDL_Color{255, 255, 255, 255},
                                                    static_cast<Uint32>(std::max(0, wrap_width)));
    if (!s) {
        // Not worth a log line per frame: an unrenderable string (bad UTF-8, say) is cached as nothing.
        w.log().warning("renderer: text could not be drawn: " + std::string(TTF_GetError()));
        TextEntry& e = texts_[key];
        e.last_used = frame_;
        return nullptr;
    }
    SDL_Texture* t = SDL_CreateTextureFromSurface(target_, s);
    TextEntry& e = texts_[key];
    e.width = s->w;
    e.height = s->h;
    SDL_FreeSurface(s);
    e.texture = t;
    e.last_used = frame_;
    if (!t) return nullptr;
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    return &e;
}

namespace {

// The renderer's font as a text measure (whole pixels, as the glyphs will be drawn).
class FontMeasure : public TextMeasure {
public:
    explicit FontMeasure(std::function<TTF_Font*(int)> font) : font_(std::move(font)) {}
    // One that opens the font file itself, at each size asked for.
    explicit FontMeasure(std::filesystem::path file)
        : font_([this, file = std::move(file)](int px) -> TTF_Font* {
              if (auto it = own_.find(px); it != own_.end()) return it->second;
              if (!TTF_WasInit() && TTF_Init() != 0) return nullptr;
              return own_[px] = TTF_OpenFont(file.c_str(), px);
          }) {}
    ~FontMeasure() override {
        for (auto& [px, f] : own_)
            if (f) TTF_CloseFont(f);
    }
    int width(std::string_view utf8, int px) override {
        TTF_Font* f = font_(px);
        int w = 0, h = 0;
        if (!f || TTF_SizeUTF8(f, std::string(utf8).c_str(), &w, &h) != 0) return 0;
        return w;
    }
    int line_height(int px) override {
        TTF_Font* f = font_(px);
        return f ? std::max(TTF_FontLineSkip(f), TTF_FontHeight(f)) : px;
    }

private:
    std::map<int, TTF_Font*> own_;
    std::function<TTF_Font*(int)> font_;
};

}  // namespace

std::unique_ptr<TextMeasure> font_measure(const std::filesystem::path& asset_dir) {
    const auto candidates = ui_font_candidates(asset_dir);
    return std::make_unique<FontMeasure>(candidates.empty() ? std::filesystem::path() : candidates.front());
}

const FittedText& SdlRenderer::fitted(World& w, const std::string& text, int px, int least_px, int box_w, int box_h) {
    auto key = std::make_tuple(text, px, least_px, box_w, box_h);
    auto it = fits_.find(key);
    if (it == fits_.end()) {
        // Measured with the font it will be drawn with: a system one where the interface font lacks characters.
        FontMeasure m([&](int size) {
            TTF_Font* f = font(w, size);
            if (TTF_Font* other = f ? fallback_font(w, f, text, size) : nullptr) f = other;
            return f;
        });
        it = fits_.emplace(std::move(key), FitEntry{fit_text(text, box_w, box_h, px, least_px, m), 0}).first;
    }
    it->second.last_used = frame_;
    return it->second.fit;
}

namespace {

// Lets go of every entry the rule says is done with (release frees its texture first).
template <class Cache, class Done, class Release>
void sweep(Cache& cache, Done done, Release release) {
    for (auto it = cache.begin(); it != cache.end();) {
        if (done(it->second)) {
            release(it->second);
            it = cache.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace

void SdlRenderer::sweep_caches() {
    const auto unused = [this](const auto& e) {
        return frame_ - e.last_used > static_cast<std::uint64_t>(std::max(1, options_.text_cache_frames));
    };
    const auto gone = [](const auto& e) { return e.source.expired(); };
    const auto dropped = [this](const auto& e) {
        if (e.texture) drop(e.texture);
    };
    const auto destroyed = [](const auto& e) {
        if (e.texture) SDL_DestroyTexture(e.texture);
    };
    sweep(texts_, unused, dropped);
    sweep(fits_, unused, [](const auto&) {});
    // Copies are quick to make again: half a second unused and they go (a growing puff of smoke leaves a size
    // behind every few frames).
    const auto stale = [this](const auto& e) { return frame_ - e.last_used > 30; };
    sweep(sized_, stale, [&](const auto& e) {
        drop_tinted(e.texture);
        opaque_.erase(e.texture);
        destroyed(e);
    });
    // A fading puff of smoke wants a new tinted copy every few frames and never an old one again.
    sweep(tinted_, [this](const auto& e) { return frame_ - e.last_used > 16; }, destroyed);
    sweep(warped_, stale, destroyed);
    // Camera textures go with the feed they showed.
    sweep(scaled_, gone, dropped);
    sweep(live_, gone, dropped);
    sweep(pictures_, [](const auto& e) { return e.picture.expired(); }, [this](const auto& e) { drop(e.texture); });
}

bool SdlRenderer::read_pixels(Picture& out) const {
    int w = 0, h = 0;
    if (!output_size(w, h)) return false;
    Picture p;
    p.width = w;
    p.height = h;
    p.rgba.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    if (SDL_RenderReadPixels(target_, nullptr, SDL_PIXELFORMAT_RGBA32, p.rgba.data(), w * 4) != 0) return false;
    // A frame is opaque whatever the window surface keeps in its alpha bits.
    for (std::size_t i = 3; i < p.rgba.size(); i += 4) p.rgba[i] = 255;
    out = std::move(p);
    return true;
}

bool save_screenshot(World& w, const std::filesystem::path& file) {
    SdlRenderer* r = w.service<SdlScreen>().renderer;
    if (!r) {
        w.log().error("screenshot: no SDL renderer is drawing this world");
        return false;
    }
    Picture p;
    if (!r->read_pixels(p)) {
        w.log().error(std::string("screenshot: the frame could not be read back: ") + SDL_GetError());
        return false;
    }
    if (std::string why; !picture_target_ok(file, &why)) {
        w.log().error("screenshot: " + why);
        return false;
    }
    if (!save_png(file, p)) {
        w.log().error("screenshot: could not write " + file.string());
        return false;
    }
    return true;
}

}  // namespace platform
