/*
 * Draws textures whose picture keeps changing onto four-cornered planes. draw_plane is the way in:
 * under software rendering it first tries draw_plane_scaled, which samples the picture to the
 * exact screen pixels so the batch can copy it one to one. Otherwise, or when that returns false,
 * live_texture uploads the picture at its own size and the batch stretches it. Both keep a
 * streaming texture between calls, in scaled_ by plane or in live_ by Texture address. They refill
 * it when the version moves and, for the scaled one, when the size or mapping does.
 */
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/backend/sdl/sdl_draw_batch.h"
#include "platform/camera/camera_service.h"
#include "platform/image/picture.h"
#include "platform/render/draw_list.h"

// Camera feeds on planes: written to a texture once per new frame, and in software scaled once to the plane's
// size on screen.
namespace platform {

void SdlRenderer::draw_plane(const WorldDrawItem& it, DrawBatch& batch) {
    // Corners and uv go in by value, so the reordering done inside leaves the item alone and the
    // general path below still gets them in their first order.
    if (batch.software && draw_plane_scaled(it, batch, it.corners, it.uv)) return;
    SDL_Texture* tex = live_texture(it.feed);
    if (!tex) return;
    batch.quad(tex, it.corners, it.uv, to_sdl(it.color));
}

// True means the plane is dealt with, even when none of it was on screen. False means nothing went
// into the batch and the caller has to draw it another way.
bool SdlRenderer::draw_plane_scaled(const WorldDrawItem& it, DrawBatch& batch, std::array<Vec2, 4> p,
                                    std::array<Vec2, 4> uv) {
    const std::shared_ptr<Texture>& t = it.feed;
    const std::shared_ptr<const Picture> pic = t ? t->picture() : nullptr;
    // Rows are found below by multiplying up from the width, so the byte count has to match
    // exactly: a 4 by 2 picture must hold 32 bytes.
    if (!pic || pic->width <= 0 || pic->height <= 0 ||
        pic->rgba.size() != static_cast<std::size_t>(pic->width) * static_cast<std::size_t>(pic->height) * 4)
        return false;
    // NaN and infinity have no int value, and the clipping below converts these coordinates to
    // int.
    for (const Vec2& v : p)
        if (!std::isfinite(v.x) || !std::isfinite(v.y)) return false;
    if (!DrawBatch::upright_first(p, uv)) return false;  // turned: the general path draws it
    // p now runs top left, top right, bottom right, bottom left; clip to the screen in whole pixels.
    const int x0 = std::max(0, static_cast<int>(std::floor(p[0].x))),
              x1 = std::min(static_cast<int>(batch.out_w), static_cast<int>(std::ceil(p[1].x)));
    const int y0 = std::max(0, static_cast<int>(std::floor(p[0].y))),
              y1 = std::min(static_cast<int>(batch.out_h), static_cast<int>(std::ceil(p[2].y)));
    if (x1 <= x0 || y1 <= y0) return true;  // off screen: nothing to draw
    const int w = x1 - x0, h = y1 - y0;
    ScaledLive& e = scaled_[it.plane];
    const std::array<float, 8> mapping{p[0].x, p[0].y, p[2].x, p[2].y, uv[0].x, uv[0].y, uv[2].x, uv[2].y};
    // The entry belongs to the plane, which may now show another feed. Version 0 forces a refill
    // even if the new feed happens to carry the old one's version number.
    if (e.source.lock() != t) e.source = t, e.version = 0;
    if (!e.texture || e.width != w || e.height != h) {
        if (e.texture) drop(e.texture);
        e.texture = SDL_CreateTexture(target_, native_format(), SDL_TEXTUREACCESS_STREAMING, w, h);
        if (!e.texture) return false;
        // A new texture holds no picture yet. With version 0 it is filled below, or on a later
        // call if the lock fails this time.
        e.width = w, e.height = h, e.version = 0;
        opaque_.insert(e.texture);
    }
    // The mapping counts as well as the size: a plane that slides by a fraction of a pixel can
    // keep w and h while its pixel centres meet other texels.
    if (e.version != t->version() || e.mapping != mapping || e.version == 0) {
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(e.texture, nullptr, &pixels, &pitch) != 0) return false;
        // Nearest texel of each output pixel's centre, one table per axis.
        const int tw = pic->width, th = pic->height;
        std::vector<int> cols(static_cast<std::size_t>(w));
        for (int x = 0; x < w; ++x) {
            // A plane from x 10.5 to 14.5 covers pixels 10 to 14. The last centre, 14.5, gives f =
            // 1; with u from 0 to 1 and 8 texels the floor is 8, and the clamp brings it back to
            // 7.
            const float f = (static_cast<float>(x0 + x) + 0.5f - p[0].x) / (p[1].x - p[0].x);
            const float u = uv[0].x + f * (uv[1].x - uv[0].x);
            cols[static_cast<std::size_t>(x)] =
                std::clamp(static_cast<int>(std::floor(u * static_cast<float>(tw))), 0, tw - 1);
        }
        // Only the columns on show are converted, and from here cols indexes words instead of the
        // picture. A mirrored uv runs the table backwards, so its ends cannot stand in for the
        // minimum and maximum.
        const int col_min = *std::min_element(cols.begin(), cols.end()),
                  col_max = *std::max_element(cols.begin(), cols.end());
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
                // last_row starts at -1 and row is at least 0, so the first output row never takes
                // this branch and reads above the buffer.
                std::memcpy(out_row, out_row - pitch, static_cast<std::size_t>(w) * 4);
                continue;
            }
            last_row = row;
            // The row's shown texels turned to 0xAARRGGBB words once (a straight loop the compiler widens), then
            // spread over the output by the column table.
            const std::uint8_t* in = src + static_cast<std::size_t>(row) * static_cast<std::size_t>(tw) * 4;
            for (int i = col_min; i <= col_max; ++i) {
                const std::uint8_t* c = in + static_cast<std::size_t>(i) * 4;
                words[static_cast<std::size_t>(i - col_min)] = (std::uint32_t{c[3]} << 24) |
                                                               (std::uint32_t{c[0]} << 16) |
                                                               (std::uint32_t{c[1]} << 8) | std::uint32_t{c[2]};
            }
            auto* out = reinterpret_cast<std::uint32_t*>(out_row);
            for (int x = 0; x < w; ++x) out[x] = words[static_cast<std::size_t>(cols[static_cast<std::size_t>(x)])];
        }
        SDL_UnlockTexture(e.texture);
        // Recorded only once the pixels are in, so a failed lock leaves the old values and the
        // next draw tries again.
        e.version = t->version();
        e.mapping = mapping;
        ++live_uploads_;
    }
    const float fx0 = static_cast<float>(x0), fx1 = static_cast<float>(x1), fy0 = static_cast<float>(y0),
                fy1 = static_cast<float>(y1);
    // Whole-pixel corners with the full texture give one texel per pixel; the plane's fractional
    // edges are already in the column and row choice.
    batch.quad(e.texture, {Vec2{fx0, fy0}, Vec2{fx1, fy0}, Vec2{fx1, fy1}, Vec2{fx0, fy1}},
               {Vec2{0, 0}, Vec2{1, 0}, Vec2{1, 1}, Vec2{0, 1}}, to_sdl(it.color));
    return true;
}

// The window's own layout where it is 0xAARRGGBB or 0x00RRGGBB, so copies need no conversion.
std::uint32_t SdlRenderer::native_format() const {
    // Both layouts are 32 bits with red, green and blue in the same places, so the packing code
    // serves either. A failed query ends in ARGB8888.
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
    // The key is a bare address, which a later Texture may be given once this one is gone. The
    // weak reference tells the two apart, and the stale SDL texture is destroyed before the entry
    // starts again.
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
        const std::uint8_t* in =
            pic->rgba.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(pic->width) * 4;
        // Each row starts from SDL's pitch, in bytes, which may be longer than width * 4.
        auto* out = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) +
                                                     static_cast<std::ptrdiff_t>(y) * pitch);
        for (int x = 0; x < pic->width; ++x, in += 4)
            out[x] = (std::uint32_t{in[3]} << 24) | (std::uint32_t{in[0]} << 16) | (std::uint32_t{in[1]} << 8) |
                     std::uint32_t{in[2]};
    }
    SDL_UnlockTexture(e.texture);
    e.version = t->version();
    ++live_uploads_;
    return e.texture;
}

}  // namespace platform
