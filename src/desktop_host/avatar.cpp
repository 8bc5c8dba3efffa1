/*
 * Draws a round badge whose ink hue and pattern come from a hash of the name, on a fixed ground
 * and rim. make_avatar takes the hue from the whole hash and the pattern from bits 16 to 30, then
 * colours each pixel by its distance from the centre and its grid cell.
 */
#include "desktop_host/avatar.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace fireline {

namespace {

// unsigned char keeps bytes above 127 from sign-extending into the high bits. Changing either
// constant would give existing names new badges.
std::uint64_t fnv1a(const std::string& s) {
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
    return h;
}

struct Rgb {
    float r, g, b;
};

// h is in degrees from 0 up to 360, s and v from 0 to 1. For h 120, s 0.55 and v 0.95, c is
// 0.5225, x is 0 and m is 0.4275, giving 0.4275, 0.95, 0.4275: a green.
Rgb hsv(float h, float s, float v) {
    const float c = v * s, x = c * (1 - std::fabs(std::fmod(h / 60.0f, 2.0f) - 1)), m = v - c;
    Rgb o{0, 0, 0};
    if (h < 60) o = {c, x, 0};
    else if (h < 120) o = {x, c, 0};
    else if (h < 180) o = {0, c, x};
    else if (h < 240) o = {0, x, c};
    else if (h < 300) o = {x, 0, c};
    else o = {c, 0, x};
    return {o.r + m, o.g + m, o.b + m};
}

}  // namespace

platform::Picture make_avatar(const std::string& name, int size) {
    size = std::clamp(size, 16, 1024);
    const std::uint64_t h = fnv1a(name);
    const Rgb ink = hsv(static_cast<float>(h % 360), 0.55f, 0.95f);
    const Rgb ground{0.13f, 0.15f, 0.18f};
    const Rgb rim{0.78f, 0.62f, 0.32f};  // the brass of the menu's panels

    // Fifteen bits fill the left three columns; the right two mirror them.
    bool cell[5][5];
    // Row 1, column 0 reads bit 19 and fills column 4 as well; column 2 is its own mirror.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 3; ++x) cell[y][x] = cell[y][4 - x] = (h >> (16 + y * 3 + x)) & 1;

    platform::Picture p;
    p.width = p.height = size;
    p.rgba.resize(static_cast<std::size_t>(size) * size * 4);
    const float c = size / 2.0f, radius = size / 2.0f - 1, rim_w = size * 0.05f;
    const float grid = size * 0.56f, x0 = c - grid / 2, y0 = c - grid / 2;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float px = x + 0.5f, py = y + 0.5f;
            const float d = std::hypot(px - c, py - c);
            Rgb col = d > radius - rim_w ? rim : ground;
            const int gx = static_cast<int>(std::floor((px - x0) / grid * 5));
            const int gy = static_cast<int>(std::floor((py - y0) / grid * 5));
            if (gx >= 0 && gx < 5 && gy >= 0 && gy < 5 && px >= x0 && py >= y0 && cell[gy][gx]) col = ink;
            // One pixel of soft edge keeps the circle round at small sizes.
            const float alpha = std::clamp(radius - d + 0.5f, 0.0f, 1.0f);
            std::uint8_t* out = &p.rgba[(static_cast<std::size_t>(y) * size + x) * 4];
            out[0] = static_cast<std::uint8_t>(std::lround(col.r * 255));
            out[1] = static_cast<std::uint8_t>(std::lround(col.g * 255));
            out[2] = static_cast<std::uint8_t>(std::lround(col.b * 255));
            // A pixel centre exactly on the radius gets alpha 0.5, stored as 128.
            out[3] = static_cast<std::uint8_t>(std::lround(alpha * 255));
        }
    }
    return p;
}

}  // namespace fireline
