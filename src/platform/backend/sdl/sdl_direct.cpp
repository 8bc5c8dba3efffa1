#include "platform/backend/sdl/sdl_direct.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Each step below is the one SDL 2's software renderer takes for SDL_RenderCopyEx, in its own types and order of
// operations: rounding the same way is what keeps the pixels the same.
namespace platform {

namespace {

// A nearest-texel stretch of n texels over m pixels: pixel i shows texel first + map[i].
void stretch_map(int first, int n, int m, int* map) {
    const Uint32 inc = static_cast<Uint32>((n << 16) / m);
    Uint32 pos = inc / 2;
    for (int i = 0; i < m; ++i, pos += inc) map[i] = first + static_cast<int>(pos >> 16);
}

// How one row's texels meet the frame: SDL's MMX blitter for an untinted picture (shifts by 8, opaque and clear
// texels copied and skipped), its generic one for a tinted or faded one (divisions by 255), and the tinted copy's
// unblended modulation, all in the same integer steps.
struct Blend {
    bool pre = false;   // tint the texels first, as a tinted copy holds them
    bool tint = false;  // tinted or faded blend
    bool frame_alpha = true;
    Uint32 pre_r = 255, pre_g = 255, pre_b = 255, pre_a = 255;
    Uint32 mod_r = 255, mod_g = 255, mod_b = 255, mod_a = 255;

    static Uint32 modulate(Uint32 s, Uint32 r, Uint32 g, Uint32 b, Uint32 a) {
        return (s >> 24) * a / 255 << 24 | ((s >> 16) & 0xff) * r / 255 << 16 | ((s >> 8) & 0xff) * g / 255 << 8 |
               (s & 0xff) * b / 255;
    }
    Uint32 one(Uint32 s, Uint32 d) const {
        if (pre) s = modulate(s, pre_r, pre_g, pre_b, pre_a);
        if (tint) {
            s = modulate(s, mod_r, mod_g, mod_b, mod_a);
            const Uint32 sa = s >> 24, na = 255 - sa;
            auto lane = [&](int shift, Uint32 k) {
                return (((s >> shift) & 0xff) * k / 255 + na * ((d >> shift) & 0xff) / 255) << shift;
            };
            return lane(0, sa) | lane(8, sa) | lane(16, sa) | (frame_alpha ? lane(24, 255) : 0);
        }
        const Uint32 a = s >> 24;
        if (a == 0) return d;
        if (a == 255) return s;
        const Uint32 na = 255 - a;
        auto lane = [&](int shift, Uint32 sa) {
            return ((((s >> shift) & 0xff) * sa >> 8) + (((d >> shift) & 0xff) * na >> 8)) << shift;
        };
        return lane(0, a) | lane(8, a) | lane(16, a) | lane(24, 255);
    }

#if defined(__SSE2__)
    // x / 255 for x up to 65535, lane by lane.
    static __m128i div255(__m128i x) { return _mm_srli_epi16(_mm_mulhi_epu16(x, _mm_set1_epi16(-32639)), 7); }
    static __m128i alphas(__m128i x) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(x, 0xff), 0xff); }
    // Two pixels in 16-bit lanes.
    __m128i two(__m128i s, __m128i d, __m128i pre_v, __m128i mod_v) const {
        const __m128i alpha_lane = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
        const __m128i ff = _mm_set1_epi16(255);
        if (pre) s = div255(_mm_mullo_epi16(s, pre_v));
        const __m128i a = alphas(s), na = _mm_xor_si128(a, ff);
        if (tint) {
            s = div255(_mm_mullo_epi16(s, mod_v));
            const __m128i ta = alphas(s), tna = _mm_xor_si128(ta, ff);
            s = div255(_mm_mullo_epi16(s, _mm_or_si128(ta, alpha_lane)));
            return _mm_add_epi16(s, div255(_mm_mullo_epi16(d, tna)));
        }
        return _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(s, _mm_or_si128(a, alpha_lane)), 8),
                             _mm_srli_epi16(_mm_mullo_epi16(d, na), 8));
    }
#endif

    void row(const Uint32* src, Uint32* out, int n) const {
        int i = 0;
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        const __m128i pre_v = _mm_set_epi16(
            static_cast<short>(pre_a), static_cast<short>(pre_r), static_cast<short>(pre_g), static_cast<short>(pre_b),
            static_cast<short>(pre_a), static_cast<short>(pre_r), static_cast<short>(pre_g), static_cast<short>(pre_b));
        const __m128i mod_v = _mm_set_epi16(
            static_cast<short>(mod_a), static_cast<short>(mod_r), static_cast<short>(mod_g), static_cast<short>(mod_b),
            static_cast<short>(mod_a), static_cast<short>(mod_r), static_cast<short>(mod_g), static_cast<short>(mod_b));
        const __m128i amask = _mm_set1_epi32(static_cast<int>(0xff000000u));
        const __m128i keep_alpha = frame_alpha ? _mm_set1_epi32(-1) : _mm_set1_epi32(0x00ffffff);
        for (; i + 4 <= n; i += 4) {
            const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + i));
            if (!tint && !pre && _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(s, amask), zero)) == 0xffff)
                continue;  // all clear
            const __m128i lo = two(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero), pre_v, mod_v);
            const __m128i hi = two(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero), pre_v, mod_v);
            __m128i r = _mm_packus_epi16(lo, hi);
            if (tint) {
                r = _mm_and_si128(r, keep_alpha);
            } else {
                // The texels as blended: clear ones leave the frame, opaque ones replace it.
                __m128i t = s;
                if (pre) {
                    const __m128i tl = div255(_mm_mullo_epi16(_mm_unpacklo_epi8(s, zero), pre_v));
                    const __m128i th = div255(_mm_mullo_epi16(_mm_unpackhi_epi8(s, zero), pre_v));
                    t = _mm_packus_epi16(tl, th);
                }
                const __m128i ta = _mm_and_si128(t, amask);
                const __m128i clear = _mm_cmpeq_epi32(ta, zero), opaque = _mm_cmpeq_epi32(ta, amask);
                r = _mm_or_si128(_mm_andnot_si128(_mm_or_si128(clear, opaque), r),
                                 _mm_or_si128(_mm_and_si128(clear, d), _mm_and_si128(opaque, t)));
            }
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), r);
        }
#endif
        for (; i < n; ++i) out[i] = one(src[i], out[i]);
    }
};

struct Turn {
    SDL_Rect rect;  // the turned picture's place in the frame
    int isin, icos, cx, cy;
    double rx, ry, centre_x, centre_y;
};

// The first and one past the last k >= 0 (within n) at which 0 <= v + k * step < limit.
void span(std::int64_t v, std::int64_t step, std::int64_t limit, int n, int& first, int& end) {
    auto floor_div = [](std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); };
    std::int64_t lo = 0, hi = n;  // [lo, hi)
    if (step == 0) {
        if (v < 0 || v >= limit) hi = 0;
    } else if (step > 0) {
        lo = std::max(lo, -floor_div(v, step));  // ceil(-v / step)
        hi = std::min(hi, floor_div(limit - 1 - v, step) + 1);
    } else {
        lo = std::max(lo, -floor_div(limit - 1 - v, -step));  // ceil((v - limit + 1) / -step)
        hi = std::min(hi, floor_div(v, -step) + 1);
    }
    first = static_cast<int>(std::max<std::int64_t>(first, lo));
    end = static_cast<int>(std::min<std::int64_t>(end, std::max(lo, hi)));
}

}  // namespace

bool draw_turned(const Pixels32& frame, bool frame_alpha, const Pixels32& texture, const TurnedQuad& q,
                 std::vector<int>& scratch) {
    // SDL_RenderCopyExF: neither turned nor flipped is a plain copy.
    if (!q.flip_vertical && static_cast<int>(q.angle / 360) == q.angle / 360) return false;
    SDL_Rect src{0, 0, texture.w, texture.h};
    if (!SDL_IntersectRect(&q.src, &src, &src)) return true;
    // SW_QueueCopyEx: the rectangle cut to whole pixels; the centre stays where the float one has it.
    const int fx = static_cast<int>(q.dst.x), fy = static_cast<int>(q.dst.y);
    const int w = static_cast<int>(q.dst.w), h = static_cast<int>(q.dst.h);
    if (w < 1 || h < 1 || w > 4096 || h > 4096) return false;
    const float centre_x = q.dst.w / 2.0f, centre_y = q.dst.h / 2.0f;
    // SDLgfx_rotozoomSurfaceSizeTrig; a quarter turn takes SDL's shortcut of its own.
    if (static_cast<int>(q.angle / 90) == q.angle / 90) return false;
    const double rad = q.angle * (M_PI / 180.0);
    const double sinangle = std::sin(rad), cosangle = std::cos(rad);
    double xs[4], ys[4];
    const double corners[4][2] = {{0.5, 0.5}, {w - 0.5, 0.5}, {0.5, h - 0.5}, {w - 0.5, h - 0.5}};
    for (int i = 0; i < 4; ++i) {
        const double sx = corners[i][0] - centre_x, sy = corners[i][1] - centre_y;
        xs[i] = cosangle * sx - sinangle * sy;
        ys[i] = sinangle * sx + cosangle * sy;
        xs[i] += centre_x;
        ys[i] += centre_y;
    }
    const int minx = static_cast<int>(std::floor(std::min(std::min(xs[0], xs[1]), std::min(xs[2], xs[3]))));
    const int maxx = static_cast<int>(std::ceil(std::max(std::max(xs[0], xs[1]), std::max(xs[2], xs[3]))));
    const int miny = static_cast<int>(std::floor(std::min(std::min(ys[0], ys[1]), std::min(ys[2], ys[3]))));
    const int maxy = static_cast<int>(std::ceil(std::max(std::max(ys[0], ys[1]), std::max(ys[2], ys[3]))));
    // SDLgfx_rotateSurface's fixed point, and where Blit_to_Screen puts the turned picture.
    Turn t;
    t.isin = static_cast<int>(-sinangle * 65536.0);
    t.icos = static_cast<int>(cosangle * 65536.0);
    t.cx = static_cast<int>(centre_x * 65536.0);
    t.cy = static_cast<int>(centre_y * 65536.0);
    t.rx = minx, t.ry = miny;
    t.centre_x = centre_x, t.centre_y = centre_y;
    t.rect = {fx + minx, fy + miny, maxx - minx, maxy - miny};
    // The stretch of the texels to the whole-pixel rectangle that SDL makes before it turns it: each turned
    // pixel's column, and its row as a byte offset (mirrored, SDL reads the stretch from the bottom up).
    scratch.resize(static_cast<std::size_t>(w + h + frame.w));
    int* xmap = scratch.data();
    int* rows = xmap + w;
    stretch_map(src.x, src.w, w, xmap);
    stretch_map(src.y, src.h, h, rows);
    if (q.flip_vertical) std::reverse(rows, rows + h);
    for (int i = 0; i < h; ++i) rows[i] *= texture.pitch;
    auto* texels = reinterpret_cast<Uint32*>(rows + h);

    Blend blend;
    blend.frame_alpha = frame_alpha;
    const SDL_Color m = q.mod, p = q.pre;
    blend.tint = m.r != 255 || m.g != 255 || m.b != 255 || m.a != 255;
    blend.pre = q.pre_tinted && (p.r != 255 || p.g != 255 || p.b != 255 || p.a != 255);
    blend.mod_r = m.r, blend.mod_g = m.g, blend.mod_b = m.b, blend.mod_a = m.a;
    blend.pre_r = p.r, blend.pre_g = p.g, blend.pre_b = p.b, blend.pre_a = p.a;

    constexpr int kHalf = 1 << 15;
    const SDL_Rect& r = t.rect;
    const int x0 = std::max(r.x, 0), x1 = std::min(r.x + r.w, frame.w);
    const int y0 = std::max(r.y, 0), y1 = std::min(r.y + r.h, frame.h);
    for (int y = y0; y < y1; ++y) {
        const double src_x = t.rx + 0 + 0.5 - t.centre_x;
        const double src_y = t.ry + (y - r.y) + 0.5 - t.centre_y;
        const int sdx0 = static_cast<int>((t.icos * src_x - t.isin * src_y) + t.cx - kHalf);
        const int sdy0 = static_cast<int>((t.isin * src_x + t.icos * src_y) + t.cy - kHalf);
        // The stretch of this row that lands inside the picture: SDL leaves the rest of its turned copy clear.
        const std::int64_t k0 = x0 - r.x;
        int first = 0, end = x1 - x0;
        span(sdx0 + k0 * t.icos, t.icos, static_cast<std::int64_t>(w) << 16, end, first, end);
        span(sdy0 + k0 * t.isin, t.isin, static_cast<std::int64_t>(h) << 16, end, first, end);
        if (first >= end) continue;
        int sdx = sdx0 + static_cast<int>(k0 + first) * t.icos, sdy = sdy0 + static_cast<int>(k0 + first) * t.isin;
        for (int k = first; k < end; ++k, sdx += t.icos, sdy += t.isin)
            texels[k - first] = reinterpret_cast<const Uint32*>(texture.data + rows[sdy >> 16])[xmap[sdx >> 16]];
        auto* out = reinterpret_cast<Uint32*>(frame.data + static_cast<std::ptrdiff_t>(y) * frame.pitch) + x0;
        blend.row(texels, out + first, end - first);
    }
    return true;
}

}  // namespace platform
