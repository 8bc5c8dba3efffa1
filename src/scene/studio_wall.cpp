#include "scene/studio_wall.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace fireline {

using namespace platform;

namespace {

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

// 0..1, the same for the same block: a cast block's own shade.
float hash01(int a, int b) {
    std::uint32_t h = static_cast<std::uint32_t>(a) * 2246822519u ^ static_cast<std::uint32_t>(b) * 3266489917u;
    h = (h ^ (h >> 15)) * 668265263u;
    return static_cast<float>((h ^ (h >> 13)) & 0xffffu) / 65535.0f;
}

}  // namespace

Picture paint_studio_wall(int width, int height) {
    Picture p;
    if (width <= 0 || height <= 0) return p;
    p.width = width;
    p.height = height;
    p.rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    const float hf = static_cast<float>(height);
    // Sizes follow the height, so a phone and a desktop show the same range, only wider or narrower.
    const float block_h = hf * 0.078f, block_w = block_h * 2.1f;
    const float joint = std::max(1.0f, hf / 420.0f);
    const float wall_foot = 0.71f, bench_top = 0.835f, bench_edge = 0.885f;
    // Mid-dark concrete, a little warm; the lamp's pool sits behind the gun's middle, where the dark gunmetal
    // needs the most light behind it.
    const float concrete[3] = {0.175f, 0.172f, 0.165f};
    const float floor_col[3] = {0.085f, 0.080f, 0.074f};
    const float wood[3] = {0.255f, 0.165f, 0.095f};
    const float lamp[3] = {0.150f, 0.122f, 0.085f};
    const float pool_u = 0.55f, pool_v = 0.40f;

    // The light and the vignette split into a column and a row part, so each pixel costs a few products.
    std::vector<float> pool_x(static_cast<std::size_t>(width)), vig_x(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x) {
        const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(width);
        const float dx = (u - pool_u) * aspect;
        pool_x[static_cast<std::size_t>(x)] = std::exp(-dx * dx * 2.2f);
        const float cx = (u - 0.5f) * 2;
        vig_x[static_cast<std::size_t>(x)] = cx * cx * 0.8f;
    }
    for (int y = 0; y < height; ++y) {
        const float v = (static_cast<float>(y) + 0.5f) / hf;  // 0 top, 1 bottom
        const float dy = v - pool_v;
        // The lamp hangs above the view: its pool is brightest a little above the gun and fades faster upwards.
        const float pool_y = std::exp(-dy * dy * (dy < 0 ? 7.0f : 3.2f));
        const float cy = (v - 0.5f) * 2;
        const bool on_wall = v < wall_foot, on_floor = !on_wall && v < bench_top,
                   on_top = !on_wall && !on_floor && v < bench_edge;
        const float fy = static_cast<float>(y);
        const int course = static_cast<int>(fy / block_h);
        const float in_course = fy - static_cast<float>(course) * block_h;
        const float shift = (course & 1) ? block_w * 0.5f : 0.0f;
        // The wall's foot is in its own shadow; the floor grows darker away from the light.
        const float foot = on_wall ? 1.0f - 0.35f * smooth(wall_foot - 0.06f, wall_foot, v) : 1.0f;
        for (int x = 0; x < width; ++x) {
            const std::size_t xi = static_cast<std::size_t>(x);
            const float light = pool_x[xi] * pool_y;
            float base[3];
            float shade = 1.0f;
            if (on_wall) {
                const float fx = static_cast<float>(x) + shift;
                const int block = static_cast<int>(fx / block_w);
                const float in_block = fx - static_cast<float>(block) * block_w;
                const bool mortar = in_course < joint || in_block < joint;
                // Each block is cast a shade apart; the joints sit a little back, in shadow.
                shade = mortar ? 0.80f : 0.94f + 0.12f * hash01(block, course);
                if (!mortar && in_course < joint * 2.5f) shade *= 1.05f;  // the lit lip under each joint
                for (int c = 0; c < 3; ++c) base[c] = concrete[c];
            } else if (on_floor) {
                const float t = (v - wall_foot) / (bench_top - wall_foot);
                shade = 0.8f + 0.35f * t;
                for (int c = 0; c < 3; ++c) base[c] = floor_col[c];
            } else {
                // Planks along the bench; grain runs with them, a bright bevel on the front edge.
                const float t =
                    on_top ? (v - bench_top) / (bench_edge - bench_top) : (v - bench_edge) / (1 - bench_edge);
                const float grain = 0.5f + 0.5f * std::sin(static_cast<float>(x) * 0.035f / (hf / 720.0f) +
                                                           std::sin(fy * 0.21f) * 2.5f + fy * 0.9f);
                if (on_top) {
                    shade = 0.75f + 0.25f * t + 0.08f * grain;
                    if (v > bench_edge - 0.004f) shade = 1.55f;  // the edge catches the lamp
                } else {
                    shade = 0.52f - 0.22f * t + 0.05f * grain;
                }
                for (int c = 0; c < 3; ++c) base[c] = wood[c];
            }
            const float vignette = 1.0f - 0.55f * smooth(0.35f, 1.45f, std::sqrt(vig_x[xi] + cy * cy));
            std::uint8_t* px = &p.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + xi) * 4];
            const float lit = (on_wall ? 0.42f : on_floor ? 0.45f : 0.7f) + (on_wall ? 1.25f : 0.8f) * light;
            for (int c = 0; c < 3; ++c) {
                const float value = (base[c] * shade * foot * lit + lamp[c] * light * 0.35f) * vignette + dither(x, y);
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
    {
        // Painting is a third of a headless replay's time; a process that makes many worlds of one size (the board
        // service, the tests) paints once. The picture is read-only, so the worlds share it.
        static std::mutex painting;
        static std::shared_ptr<const Picture> last;
        std::lock_guard lock(painting);
        if (!last || last->width != width || last->height != height)
            last = std::make_shared<const Picture>(paint_studio_wall(width, height));
        s->picture = last;
    }
    s->width = width;
    s->height = height;
    // The view is 2 * ortho_size units tall; the plane's own scale stretches the sprite by plane_scale.
    const float units = 2 * ortho_size / std::max(plane_scale, 1e-3f);
    s->pixels_per_unit = static_cast<float>(height) / std::max(units, 1e-3f);
    return s;
}

}  // namespace fireline
