/*
 * Paints the backdrop on the CPU, pixel by pixel, and wraps it as a sprite sized for the camera's
 * plane. Each pixel blends wall and floor by height, adds the light pool, darkens towards the
 * corners and gets a trace of noise before rounding. Nothing is kept between calls, so a caller
 * that wants to avoid repainting must hold on to the sprite.
 */
#include "scene/studio_wall.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

namespace fireline {

using namespace platform;

namespace {

float mix(float a, float b, float t) { return a + (b - a) * t; }
// Rises from 0 at e0 to 1 at e1 with a level start and end, so blends show no edge. The two bounds
// must differ, as their distance is the divisor.
float smooth(float e0, float e1, float x) {
    const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// A little ordered noise keeps the long dark gradient from showing bands on 8-bit screens.
float dither(int x, int y) {
    // Unsigned arithmetic makes the overflow wrap in a defined way, so a pixel gets the same noise
    // each time.
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    // The top byte becomes an offset of at most 0.75 of one 8-bit step either way.
    return (static_cast<float>(h >> 24) / 255.0f - 0.5f) / 255.0f * 1.5f;
}

}  // namespace

Picture paint_studio_wall(int width, int height) {
    Picture p;
    // An empty size returns an empty picture, which also keeps the divisions below from meeting
    // zero.
    if (width <= 0 || height <= 0) return p;
    p.width = width;
    p.height = height;
    p.rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    // Cool grey wall, a warm light pool behind the gun, a darker floor from a little below the middle.
    const float wall_top[3] = {0.085f, 0.092f, 0.105f};
    const float wall_mid[3] = {0.205f, 0.212f, 0.225f};
    const float floor_col[3] = {0.115f, 0.108f, 0.100f};
    const float light[3] = {0.075f, 0.062f, 0.045f};
    for (int y = 0; y < height; ++y) {
        const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(height);  // 0 top, 1 bottom
        const float up = smooth(0.0f, 0.62f, v);
        // On a 1080-pixel picture the floor fades in between about rows 756 and 821.
        const float floor_t = smooth(0.70f, 0.76f, v);
        for (int x = 0; x < width; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(width);
            // Scaling by the aspect keeps the pool's shape the same on wide and narrow screens.
            const float dx = (u - 0.5f) * aspect, dy = v - 0.52f;
            const float pool = std::exp(-(dx * dx * 1.6f + dy * dy * 4.0f));
            const float cx = (u - 0.5f) * 2, cy = (v - 0.5f) * 2;
            const float vignette = 1.0f - 0.55f * smooth(0.35f, 1.45f, std::sqrt(cx * cx * 0.8f + cy * cy));
            std::uint8_t* px = &p.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                        static_cast<std::size_t>(x)) * 4];
            for (int c = 0; c < 3; ++c) {
                float wall = mix(wall_top[c], wall_mid[c], up);
                wall = mix(wall, floor_col[c], floor_t);
                const float value = (wall + light[c] * pool) * vignette + dither(x, y);
                px[c] = static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255));
            }
            px[3] = 255;
        }
    }
    return p;
}

SpriteRef studio_wall_sprite(int width, int height, float ortho_size, float plane_scale) {
    auto s = std::make_shared<SpriteAsset>();
    s->path = "studio_wall";
    s->picture = std::make_shared<const Picture>(paint_studio_wall(width, height));
    s->width = width;
    s->height = height;
    // The view is 2 * ortho_size units tall; the plane's own scale stretches the sprite by plane_scale.
    const float units = 2 * ortho_size / std::max(plane_scale, 1e-3f);
    s->pixels_per_unit = static_cast<float>(height) / std::max(units, 1e-3f);
    return s;
}

}  // namespace fireline
