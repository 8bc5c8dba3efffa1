#include "platform/backend/sdl/sdl_draw_batch.h"

#include <algorithm>
#include <cmath>

#include <glm/glm.hpp>

namespace platform {

SDL_Color to_sdl(const Color& c) {
    auto byte = [](float v) {
        if (!std::isfinite(v)) return Uint8{0};
        return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

bool SdlRenderer::DrawBatch::fade_step(SDL_Color& c) {
    c.a = static_cast<Uint8>(std::min(255, (c.a + kFadeStep / 2) / kFadeStep * kFadeStep));
    return c.a != 0;
}

bool SdlRenderer::DrawBatch::baked(SDL_Texture*& sized, SDL_Color& c) {
    if (c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255) return true;
    SDL_Color q = c;
    if (!fade_step(q)) return false;
    if (SDL_Texture* b = owner->tinted(sized, q)) sized = b, c = {255, 255, 255, 255};
    return true;
}

void SdlRenderer::DrawBatch::clear_unless_covered(bool covered) {
    if (!clear_pending) return;
    clear_pending = false;
    if (covered) return;
    SDL_SetRenderDrawColor(target, clear_colour.r, clear_colour.g, clear_colour.b, 255);
    SDL_RenderClear(target);
}

void SdlRenderer::DrawBatch::quad(SDL_Texture* t, std::array<Vec2, 4> p, std::array<Vec2, 4> uv, SDL_Color c,
                                  bool bake) {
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
    clear_unless_covered(copy && upright && ix <= 0 && iy <= 0 &&
                         ix + static_cast<int>(xmax - xmin) >= static_cast<int>(out_w) &&
                         iy + static_cast<int>(ymax - ymin) >= static_cast<int>(out_h));
    const bool kept = software && t && owner->options_.kept_copies;
    if (!upright && software && t && (turned_copy(t, p, uv, c, bake) || (kept && warped_copy(t, p, uv, c)))) return;
    if (upright && kept && direct && !copy && stretched_direct(t, p, uv, c, bake)) return;
    if (upright && kept) {
        SDL_Texture* s = unscaled(t, p, uv);
        if (s != t && copy) opaque->insert(s);
        if (s != t && bake && (xmax - xmin) * (ymax - ymin) >= kBakeArea && !baked(s, c)) return;
        t = s;
    }
    // Copied pictures stay SDL's: its plain copy is as fast as it gets.
    if (upright && kept && direct && !copy && upright_direct(t, p, uv, c)) return;
    if (t != texture || copy != solid) flush(), texture = t, solid = copy;
    const int base = static_cast<int>(vertices.size());
    auto vertex = [&](int i) { vertices.push_back({{p[i].x, p[i].y}, c, {uv[i].x, uv[i].y}}); };
    // A mirrored or flipped quad arrives wound the other way; keep every triangle the same way round so no
    // back end that culls ever drops it.
    const float area = (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[2].x - p[0].x) * (p[1].y - p[0].y);
    const std::array<int, 6> order =
        area >= 0 ? std::array<int, 6>{0, 1, 2, 0, 2, 3} : std::array<int, 6>{0, 2, 1, 0, 3, 2};
    if (upright) {
        for (int i = 0; i < 4; ++i) vertex(i);
        for (int k : order) indices.push_back(base + k);
    } else {
        // Two triangles sharing no vertex: the software renderer would otherwise take a quarter-turned quad
        // for an upright rectangle and draw it untransposed.
        for (int k : order) vertex(k), indices.push_back(static_cast<int>(vertices.size()) - 1);
    }
}

bool SdlRenderer::DrawBatch::upright_first(std::array<Vec2, 4>& p, std::array<Vec2, 4>& uv) {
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

bool SdlRenderer::DrawBatch::turned_copy(SDL_Texture* t, const std::array<Vec2, 4>& p, const std::array<Vec2, 4>& uv,
                                         SDL_Color c, bool bake) {
    const float u0 = std::min({uv[0].x, uv[1].x, uv[2].x, uv[3].x}),
                u1 = std::max({uv[0].x, uv[1].x, uv[2].x, uv[3].x});
    const float v0 = std::min({uv[0].y, uv[1].y, uv[2].y, uv[3].y}),
                v1 = std::max({uv[0].y, uv[1].y, uv[2].y, uv[3].y});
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
    // Down not a quarter turn clockwise from right (y grows downwards): the picture is mirrored.
    const bool mirrored = x.x * y.y - x.y * y.x < 0;
    const double angle = glm::degrees(std::atan2(static_cast<double>(x.y), static_cast<double>(x.x)));
    // A hair off a quarter turn, SDL's rotation takes the quarter-turn shortcut with the wrong size: give it
    // the exact quarter.
    double angle_used = angle;
    if (std::abs(std::remainder(angle, 90.0)) < 0.05) angle_used = 90.0 * std::round(angle / 90.0);
    // SDL scales the picture to the whole-pixel size of the rectangle before it turns it, into a surface of
    // its own each time: the copy made at that size once gives it the same texels to turn.
    const int iw = static_cast<int>(w), ih = static_cast<int>(h);
    const bool sized = owner->options_.kept_copies && src.x == 0 && src.y == 0 && src.w == tw && src.h == th &&
                       (iw != tw || ih != th) && iw <= 4096 && ih <= 4096;
    if (direct && turned_direct(t, TurnedQuad{src, dst, angle_used, mirrored, c}, sized, bake)) return true;
    if (sized)
        if (SDL_Texture* s = owner->sized(t, iw, ih)) {
            t = s, src = {0, 0, iw, ih};
            if (bake && static_cast<float>(iw * ih) >= kBakeArea && !baked(t, c)) return true;
        }
    // Turned by a hair less than nothing, SDL copies it upright.
    if (direct && !mirrored && static_cast<int>(angle_used / 360) == angle_used / 360) {
        const SDL_Rect at{static_cast<int>(dst.x), static_cast<int>(dst.y), static_cast<int>(dst.w),
                          static_cast<int>(dst.h)};
        if (with_pixels(t, [&](const Pixels32& tex) { return draw_upright(frame, frame_alpha, tex, src, at, c); }))
            return true;
    }
    SDL_SetTextureColorMod(t, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(t, c.a);
    // The corners a turned copy leaves uncovered must stay see-through, so it always blends.
    set_blend(t, SDL_BLENDMODE_BLEND);
    flush();
    if (SDL_RenderCopyExF(target, t, &src, &dst, angle_used, nullptr, mirrored ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE) !=
        0)
        failed = true;
    return true;
}

bool SdlRenderer::DrawBatch::turned_direct(SDL_Texture* t, TurnedQuad q, bool sized, bool bake) {
    // The tint and fade the tinted copy would have held, in the same steps.
    const SDL_Color c = q.mod;
    const int iw = static_cast<int>(q.dst.w), ih = static_cast<int>(q.dst.h);
    if (sized && bake && static_cast<float>(iw * ih) >= kBakeArea &&
        !(c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255)) {
        q.pre_tinted = true;
        q.pre = c;
        q.mod = {255, 255, 255, 255};
        if (!fade_step(q.pre)) return true;
    }
    return with_pixels(t, [&](const Pixels32& tex) { return draw_turned(frame, frame_alpha, tex, q, scratch); });
}

bool SdlRenderer::DrawBatch::direct_source(SDL_Texture* t) {
    Uint32 format = 0;
    int access = 0;
    SDL_ScaleMode mode = SDL_ScaleModeLinear;
    return t && SDL_QueryTexture(t, &format, &access, nullptr, nullptr) == 0 && format == SDL_PIXELFORMAT_ARGB8888 &&
           access == SDL_TEXTUREACCESS_STREAMING && SDL_GetTextureScaleMode(t, &mode) == 0 &&
           mode == SDL_ScaleModeNearest;
}

bool SdlRenderer::DrawBatch::stretched_direct(SDL_Texture* t, const std::array<Vec2, 4>& p,
                                              const std::array<Vec2, 4>& uv, SDL_Color c, bool bake) {
    // Where unscaled() would make a copy at the drawn size (the whole texture, the right way round): the same
    // texels, picked as the copy is filled, without the copy.
    const std::array<Vec2, 4> whole{Vec2{0, 0}, Vec2{1, 0}, Vec2{1, 1}, Vec2{0, 1}};
    if (uv != whole || !direct_source(t)) return false;
    const float w = p[1].x - p[0].x, h = p[3].y - p[0].y;
    if (!(w >= 1 && h >= 1 && w <= 4096 && h <= 4096)) return false;
    int tw = 0, th = 0;
    if (SDL_QueryTexture(t, nullptr, nullptr, &tw, &th) != 0) return false;
    // Only a picture drawn bigger than it is: a copy smaller than its picture costs less memory than the
    // stretching would cost time (every gun part at a small screen), a bigger one more (at a big screen).
    const int iw = static_cast<int>(w), ih = static_cast<int>(h);
    if (static_cast<std::int64_t>(iw) * ih <= static_cast<std::int64_t>(tw) * th) return false;
    // A puff of smoke keeps its copies (made at each size it grows through, tinted at each fade step) until they
    // would be big: they are blended untinted, which is what makes small ones cheap.
    if (bake && iw * ih < kStretchedPuffArea) return false;
    // SDL's rectangle from the corners, as upright_direct cuts it: the copy's size, at the truncated corner.
    const SDL_Rect dst{static_cast<int>(p[0].x), static_cast<int>(p[0].y), static_cast<int>(p[2].x - p[0].x),
                       static_cast<int>(p[2].y - p[0].y)};
    if (dst.w != iw || dst.h != ih) return false;
    SDL_Color pre{255, 255, 255, 255};
    bool pre_tinted = false;
    if (bake && static_cast<float>(iw * ih) >= kBakeArea && !(c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255)) {
        pre = c, pre_tinted = true, c = {255, 255, 255, 255};
        if (!fade_step(pre)) return true;
    }
    return with_pixels(t, [&](const Pixels32& tex) {
        draw_stretched(frame, frame_alpha, tex, dst, c, pre_tinted, pre, scratch);
        return true;
    });
}

bool SdlRenderer::DrawBatch::upright_direct(SDL_Texture* t, const std::array<Vec2, 4>& p,
                                            const std::array<Vec2, 4>& uv, SDL_Color c) {
    int tw = 0, th = 0;
    if (!direct_source(t) || SDL_QueryTexture(t, nullptr, nullptr, &tw, &th) != 0) return false;
    // As SDL's software renderer takes two triangles for a rectangle: texels from the top left and bottom right
    // corners, the rectangle cut to whole pixels. A flip or a stretch goes SDL's own way.
    const float ftw = static_cast<float>(tw), fth = static_cast<float>(th);
    SDL_Rect src{static_cast<int>(uv[0].x * ftw), static_cast<int>(uv[0].y * fth), 0, 0};
    src.w = static_cast<int>(uv[2].x * ftw - static_cast<float>(src.x));
    src.h = static_cast<int>(uv[2].y * fth - static_cast<float>(src.y));
    // Upside down, SDL turns it by nothing with a mirror.
    if (src.w > 0 && src.h < 0) {
        src.h = -src.h, src.y -= src.h;
        const TurnedQuad q{src, {p[0].x, p[0].y, p[2].x - p[0].x, p[2].y - p[0].y}, 0.0, true, c};
        return with_pixels(t, [&](const Pixels32& tex) { return draw_turned(frame, frame_alpha, tex, q, scratch); });
    }
    if (src.w <= 0 || src.h <= 0) return false;
    const SDL_Rect dst{static_cast<int>(p[0].x), static_cast<int>(p[0].y), static_cast<int>(p[2].x - p[0].x),
                       static_cast<int>(p[2].y - p[0].y)};
    return with_pixels(t, [&](const Pixels32& tex) { return draw_upright(frame, frame_alpha, tex, src, dst, c); });
}

template <class Draw>
bool SdlRenderer::DrawBatch::with_pixels(SDL_Texture* t, Draw draw) {
    int tw = 0, th = 0;
    if (!direct_source(t) || SDL_QueryTexture(t, nullptr, nullptr, &tw, &th) != 0) return false;
    // What SDL has queued goes into the frame first.
    flush();
    SDL_RenderFlush(target);
    // A streaming texture of the software renderer locks onto its own pixels, which are only read here.
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(t, nullptr, &pixels, &pitch) != 0) return false;
    const bool drawn = draw(Pixels32{static_cast<std::uint8_t*>(pixels), pitch, tw, th});
    SDL_UnlockTexture(t);
    return drawn;
}

bool SdlRenderer::DrawBatch::warped_copy(SDL_Texture* t, const std::array<Vec2, 4>& p, const std::array<Vec2, 4>& uv,
                                         SDL_Color c) {
    int tw = 0, th = 0;
    if (SDL_QueryTexture(t, nullptr, nullptr, &tw, &th) != 0) return false;
    // SDL's own rounding: toward zero, which is a whole-pixel shift only away from the left and top edges.
    std::array<SDL_Point, 4> d;
    for (int i = 0; i < 4; ++i) {
        if (!(p[i].x >= 0 && p[i].y >= 0 && p[i].x < 65536 && p[i].y < 65536)) return false;
        d[i] = {static_cast<int>(p[i].x), static_cast<int>(p[i].y)};
    }
    const int x0 = std::min({d[0].x, d[1].x, d[2].x, d[3].x}), y0 = std::min({d[0].y, d[1].y, d[2].y, d[3].y});
    const int w = std::max({d[0].x, d[1].x, d[2].x, d[3].x}) - x0 + 1,
              h = std::max({d[0].y, d[1].y, d[2].y, d[3].y}) - y0 + 1;
    if (w > kWarpSide || h > kWarpSide) return false;
    const float area = (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[2].x - p[0].x) * (p[1].y - p[0].y);
    const std::array<int, 6> order =
        area >= 0 ? std::array<int, 6>{0, 1, 2, 0, 2, 3} : std::array<int, 6>{0, 2, 1, 0, 3, 2};
    Warp shape;
    for (int k = 0; k < 6; ++k) {
        const int i = order[static_cast<std::size_t>(k)];
        shape.corners[static_cast<std::size_t>(k)] = {
            {static_cast<float>(d[i].x - x0), static_cast<float>(d[i].y - y0)},
            {255, 255, 255, 255},
            {uv[i].x, uv[i].y}};
        shape.key[static_cast<std::size_t>(k * 4)] = d[i].x - x0;
        shape.key[static_cast<std::size_t>(k * 4 + 1)] = d[i].y - y0;
        shape.key[static_cast<std::size_t>(k * 4 + 2)] = static_cast<int>(uv[i].x * static_cast<float>(tw));
        shape.key[static_cast<std::size_t>(k * 4 + 3)] = static_cast<int>(uv[i].y * static_cast<float>(th));
    }
    SkewedQuad q;
    for (int k = 0; k < 6; ++k) {
        const auto i = static_cast<std::size_t>(order[static_cast<std::size_t>(k)]);
        q.corners[static_cast<std::size_t>(k)] = d[i];
        q.texels[static_cast<std::size_t>(k)] = {shape.key[static_cast<std::size_t>(k * 4 + 2)],
                                                 shape.key[static_cast<std::size_t>(k * 4 + 3)]};
    }
    q.copy = {x0, y0, w, h};
    q.mod = c;
    if (direct && !owner->warped_.count(std::make_tuple(t, shape.key)) &&
        owner->warp_sightings_.try_emplace(std::make_tuple(t, shape.key), owner->frame_).second &&
        with_pixels(t, [&](const Pixels32& tex) { return draw_skewed(frame, frame_alpha, tex, q, scratch); }))
        return true;
    flush();
    SDL_Texture* copy = owner->warped(t, shape, q);
    if (!copy) return false;
    const SDL_Rect dst{x0, y0, w, h};
    if (direct && with_pixels(copy, [&](const Pixels32& px) {
            return draw_upright(frame, frame_alpha, px, {0, 0, w, h}, dst, c);
        }))
        return true;
    SDL_SetTextureColorMod(copy, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(copy, c.a);
    if (SDL_RenderCopy(target, copy, nullptr, &dst) != 0) failed = true;
    return true;
}

SDL_Texture* SdlRenderer::DrawBatch::unscaled(SDL_Texture* t, const std::array<Vec2, 4>& p,
                                              const std::array<Vec2, 4>& uv) {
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

void SdlRenderer::DrawBatch::set_blend(SDL_Texture* t, SDL_BlendMode want) {
    SDL_BlendMode now = SDL_BLENDMODE_INVALID;
    if (SDL_GetTextureBlendMode(t, &now) != 0 || now != want) SDL_SetTextureBlendMode(t, want);
}

void SdlRenderer::DrawBatch::flush() {
    if (!indices.empty() && texture) set_blend(texture, solid ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    if (!indices.empty() && SDL_RenderGeometry(target, texture, vertices.data(), static_cast<int>(vertices.size()),
                                               indices.data(), static_cast<int>(indices.size())) != 0)
        failed = true;
    vertices.clear();
    indices.clear();
}

}  // namespace platform
