/*
 * Draws textures into a 32-bit 0xAARRGGBB frame in memory, without going through an SDL renderer.
 * The drawing functions work out, for each visible row, which texel every pixel shows, and then
 * hand the run to Blend::row, which merges it with the frame; copy_scaled and fill_skewed write a
 * separate picture instead, unblended. A function that returns false has changed no pixel and
 * leaves the shape to the caller, while true can also mean that nothing was visible. The scratch
 * vector holds index tables and one row of texels, is overwritten by each call, and carries
 * nothing between calls.
 */
#include "platform/backend/sdl/sdl_direct.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
// Set only where the compiler knows per-function targets and __builtin_cpu_supports, so the AVX2
// code builds without AVX2 being switched on for the whole program.
#define FIRELINE_AVX2 1
#endif

// Each step below is the one SDL 2's software renderer takes for SDL_RenderCopyEx, in its own types and order of
// operations: rounding the same way is what keeps the pixels the same.
namespace platform {

namespace {

// A nearest-texel stretch of n texels over m pixels: pixel i shows texel first + map[i].
void stretch_map(int first, int n, int m, int* map) {
    // The step is 16.16 fixed point, rounded down, and starts half a step in. Two texels over four
    // pixels step by 32768 from 16384 and give 0, 0, 1, 1; four over two give 1, 3. Because the
    // step is rounded down, the last position stays below n. m must not be 0.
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
    // Whether a tinted blend keeps a result in the frame's alpha byte; if not, that byte becomes
    // 0. The untinted steps do not look at it.
    bool frame_alpha = true;
    Uint32 pre_r = 255, pre_g = 255, pre_b = 255, pre_a = 255;
    Uint32 mod_r = 255, mod_g = 255, mod_b = 255, mod_a = 255;

    // Each channel is multiplied and divided by 255, rounding down: 128 by 128 gives 64. A factor
    // of 255 leaves its channel exactly as it was.
    static Uint32 modulate(Uint32 s, Uint32 r, Uint32 g, Uint32 b, Uint32 a) {
        return (s >> 24) * a / 255 << 24 | ((s >> 16) & 0xff) * r / 255 << 16 | ((s >> 8) & 0xff) * g / 255 << 8 |
               (s & 0xff) * b / 255;
    }
    // The reference for a single pixel, s being the texel and d the frame. The vector versions
    // below have to give the same result, since one row may be split between them and this.
    Uint32 one(Uint32 s, Uint32 d) const {
        if (pre) s = modulate(s, pre_r, pre_g, pre_b, pre_a);
        if (tint) {
            // The fade goes into the texel's alpha first, and the blend then weighs by that faded
            // alpha.
            s = modulate(s, mod_r, mod_g, mod_b, mod_a);
            const Uint32 sa = s >> 24, na = 255 - sa;
            auto lane = [&](int shift, Uint32 k) {
                // Both halves round down and their weights add up to 255, so a lane cannot pass
                // 255 and carry into the next channel.
                return (((s >> shift) & 0xff) * k / 255 + na * ((d >> shift) & 0xff) / 255) << shift;
            };
            return lane(0, sa) | lane(8, sa) | lane(16, sa) | (frame_alpha ? lane(24, 255) : 0);
        }
        const Uint32 a = s >> 24;
        // These two cases need their own exits because a shift by 8 divides by 256: an opaque 255
        // would come out as 255 * 255 >> 8 = 254.
        if (a == 0) return d;
        if (a == 255) return s;
        const Uint32 na = 255 - a;
        auto lane = [&](int shift, Uint32 sa) {
            // With alpha 128, a texel value of 200 over 100 gives (200 * 128 >> 8) + (100 * 127 >>
            // 8) = 100 + 49 = 149.
            return ((((s >> shift) & 0xff) * sa >> 8) + (((d >> shift) & 0xff) * na >> 8)) << shift;
        };
        return lane(0, a) | lane(8, a) | lane(16, a) | lane(24, 255);
    }

#if defined(__SSE2__)
    // x / 255 for x up to 65535, lane by lane.
    static __m128i div255(__m128i x) { return _mm_srli_epi16(_mm_mulhi_epu16(x, _mm_set1_epi16(-32639)), 7); }
    // Copies each pixel's alpha, the highest of its four lanes, into all four, so one multiply can
    // weigh the whole pixel.
    static __m128i alphas(__m128i x) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(x, 0xff), 0xff); }
    // Two pixels in 16-bit lanes (texels already tinted when a tinted copy would hold them).
    __m128i two(__m128i s, __m128i d, __m128i mod_v) const {
        // Or-ing 255 into the alpha lane makes alpha itself weigh 255 while the colours weigh by
        // alpha, as the last lane of one() does. The xor with 255 is 255 - alpha.
        const __m128i alpha_lane = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
        const __m128i ff = _mm_set1_epi16(255);
        if (tint) {
            s = div255(_mm_mullo_epi16(s, mod_v));
            const __m128i ta = alphas(s), tna = _mm_xor_si128(ta, ff);
            s = div255(_mm_mullo_epi16(s, _mm_or_si128(ta, alpha_lane)));
            return _mm_add_epi16(s, div255(_mm_mullo_epi16(d, tna)));
        }
        // This gives the shifted blend even for clear and opaque texels, where one() does not
        // blend; the caller puts those pixels right by mask.
        const __m128i a = alphas(s), na = _mm_xor_si128(a, ff);
        return _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(s, _mm_or_si128(a, alpha_lane)), 8),
                             _mm_srli_epi16(_mm_mullo_epi16(d, na), 8));
    }
#endif

#if defined(FIRELINE_AVX2)
    // The same steps eight pixels at a time, where the processor has AVX2 (unpacking and packing stay within each
    // half, so pixels come back where they were). Returns how many pixels it did.
    __attribute__((target("avx2"))) static __m256i div255x(__m256i x) {
        // -32639 is 32897 as an unsigned lane, and x * 32897 >> 23 equals x / 255 for any 16-bit
        // x: 65025 gives 255 and 65024 gives 254.
        return _mm256_srli_epi16(_mm256_mulhi_epu16(x, _mm256_set1_epi16(-32639)), 7);
    }
    __attribute__((target("avx2"))) static __m256i alphasx(__m256i x) {
        return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(x, 0xff), 0xff);
    }
    // The steps of two() on four pixels. Any change to the arithmetic has to be made in both and
    // in one(), or pixels would differ with their place in the row.
    __attribute__((target("avx2"))) __m256i twox(__m256i s, __m256i d, __m256i mod_v) const {
        const __m256i alpha_lane = _mm256_set_epi16(255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0);
        const __m256i ff = _mm256_set1_epi16(255);
        if (tint) {
            s = div255x(_mm256_mullo_epi16(s, mod_v));
            const __m256i ta = alphasx(s), tna = _mm256_xor_si256(ta, ff);
            s = div255x(_mm256_mullo_epi16(s, _mm256_or_si256(ta, alpha_lane)));
            return _mm256_add_epi16(s, div255x(_mm256_mullo_epi16(d, tna)));
        }
        const __m256i a = alphasx(s), na = _mm256_xor_si256(a, ff);
        return _mm256_add_epi16(_mm256_srli_epi16(_mm256_mullo_epi16(s, _mm256_or_si256(a, alpha_lane)), 8),
                                _mm256_srli_epi16(_mm256_mullo_epi16(d, na), 8));
    }
    // Call it only after the processor check in row(). It stops at the last full group of eight,
    // and the caller carries on from the count it returns.
    __attribute__((target("avx2"))) int row8(const Uint32* src, Uint32* out, int n) const {
        const __m256i zero = _mm256_setzero_si256();
        // In memory order the lanes run blue, green, red, alpha, and the set call takes the
        // highest lane first, hence alpha leads each group.
        const __m256i pre_v = _mm256_set_epi16(
            static_cast<short>(pre_a), static_cast<short>(pre_r), static_cast<short>(pre_g), static_cast<short>(pre_b),
            static_cast<short>(pre_a), static_cast<short>(pre_r), static_cast<short>(pre_g), static_cast<short>(pre_b),
            static_cast<short>(pre_a), static_cast<short>(pre_r), static_cast<short>(pre_g), static_cast<short>(pre_b),
            static_cast<short>(pre_a), static_cast<short>(pre_r), static_cast<short>(pre_g), static_cast<short>(pre_b));
        const __m256i mod_v = _mm256_set_epi16(
            static_cast<short>(mod_a), static_cast<short>(mod_r), static_cast<short>(mod_g), static_cast<short>(mod_b),
            static_cast<short>(mod_a), static_cast<short>(mod_r), static_cast<short>(mod_g), static_cast<short>(mod_b),
            static_cast<short>(mod_a), static_cast<short>(mod_r), static_cast<short>(mod_g), static_cast<short>(mod_b),
            static_cast<short>(mod_a), static_cast<short>(mod_r), static_cast<short>(mod_g), static_cast<short>(mod_b));
        const __m256i amask = _mm256_set1_epi32(static_cast<int>(0xff000000u));
        const __m256i keep_alpha = frame_alpha ? _mm256_set1_epi32(-1) : _mm256_set1_epi32(0x00ffffff);
        int i = 0;
        for (; i + 8 <= n; i += 8) {
            __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
            // The first tint changes alpha too, so it has to come before the tests for clear and
            // opaque texels.
            if (pre)
                s = _mm256_packus_epi16(div255x(_mm256_mullo_epi16(_mm256_unpacklo_epi8(s, zero), pre_v)),
                                        div255x(_mm256_mullo_epi16(_mm256_unpackhi_epi8(s, zero), pre_v)));
            __m256i clear = zero, opaque = zero;
            if (!tint) {
                const __m256i a = _mm256_and_si256(s, amask);
                clear = _mm256_cmpeq_epi32(a, zero);
                // All eight are clear: the frame is neither read nor written. Eight opaque ones
                // are stored below without reading it.
                if (_mm256_movemask_epi8(clear) == -1) continue;
                opaque = _mm256_cmpeq_epi32(a, amask);
                if (_mm256_movemask_epi8(opaque) == -1) {
                    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), s);
                    continue;
                }
            }
            const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out + i));
            const __m256i lo = twox(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(d, zero), mod_v);
            const __m256i hi = twox(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(d, zero), mod_v);
            __m256i r = _mm256_packus_epi16(lo, hi);
            // A mixed group is put together from three sources: the blend where alpha is between
            // the ends, the frame where the texel is clear, and the texel itself where it is
            // opaque.
            if (tint) r = _mm256_and_si256(r, keep_alpha);
            else
                r = _mm256_or_si256(_mm256_andnot_si256(_mm256_or_si256(clear, opaque), r),
                                    _mm256_or_si256(_mm256_and_si256(clear, d), _mm256_and_si256(opaque, s)));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), r);
        }
        return i;
    }
#endif

    // Blends n texels onto n frame pixels in place, by eights, then fours, then singly. With n =
    // 15 and AVX2 that is 8 + 4 + 3. Loads and stores are unaligned, so a run may start at any
    // pixel.
    void row(const Uint32* src, Uint32* out, int n) const {
        int i = 0;
#if defined(FIRELINE_AVX2)
        // Asked once and kept, as this runs for every row drawn.
        static const bool avx2 = __builtin_cpu_supports("avx2");
        if (avx2) i = row8(src, out, n);
#endif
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
            __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
            if (pre)
                s = _mm_packus_epi16(div255(_mm_mullo_epi16(_mm_unpacklo_epi8(s, zero), pre_v)),
                                     div255(_mm_mullo_epi16(_mm_unpackhi_epi8(s, zero), pre_v)));
            __m128i clear = zero, opaque = zero;
            if (!tint) {
                // Clear texels leave the frame, opaque ones replace it: most of a sprite is one or the other.
                const __m128i a = _mm_and_si128(s, amask);
                clear = _mm_cmpeq_epi32(a, zero);
                if (_mm_movemask_epi8(clear) == 0xffff) continue;
                opaque = _mm_cmpeq_epi32(a, amask);
                if (_mm_movemask_epi8(opaque) == 0xffff) {
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), s);
                    continue;
                }
            }
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + i));
            const __m128i lo = two(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero), mod_v);
            const __m128i hi = two(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero), mod_v);
            __m128i r = _mm_packus_epi16(lo, hi);
            if (tint) r = _mm_and_si128(r, keep_alpha);
            else
                r = _mm_or_si128(_mm_andnot_si128(_mm_or_si128(clear, opaque), r),
                                 _mm_or_si128(_mm_and_si128(clear, d), _mm_and_si128(opaque, s)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), r);
        }
#endif
        for (; i < n; ++i) out[i] = one(src[i], out[i]);
    }
};

// A tint that is all 255 must leave its flag off: it would not change the texel, but it would send
// the row through the divisions by 255, which round differently from the untinted shifts.
Blend blend_for(const SDL_Color& m, bool pre_tinted, const SDL_Color& p, bool frame_alpha) {
    Blend blend;
    blend.frame_alpha = frame_alpha;
    blend.tint = m.r != 255 || m.g != 255 || m.b != 255 || m.a != 255;
    blend.pre = pre_tinted && (p.r != 255 || p.g != 255 || p.b != 255 || p.a != 255);
    blend.mod_r = m.r, blend.mod_g = m.g, blend.mod_b = m.b, blend.mod_a = m.a;
    blend.pre_r = p.r, blend.pre_g = p.g, blend.pre_b = p.b, blend.pre_a = p.a;
    return blend;
}

// Angles and centre for walking the turned picture. The int fields are 16.16 fixed point; rx and
// ry are the turned box's corner measured from the unturned rectangle's.
struct Turn {
    SDL_Rect rect;  // the turned picture's place in the frame
    int isin, icos, cx, cy;
    double rx, ry, centre_x, centre_y;
};

// The first and one past the last k >= 0 (within n) at which 0 <= v + k * step < limit.
void span(std::int64_t v, std::int64_t step, std::int64_t limit, int n, int& first, int& end) {
    // C++ division rounds towards zero, so a remainder with mixed signs needs one less: -5 / 3 is
    // -1, but the floor is -2.
    auto floor_div = [](std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); };
    std::int64_t lo = 0, hi = n;  // [lo, hi)
    if (step == 0) {
        if (v < 0 || v >= limit) hi = 0;
    } else if (step > 0) {
        // With v = -5, step 3 and limit 10 this gives lo = 2 and hi = 5: k = 2 lands on 1, k = 4
        // on 7, and k = 5 would reach 10.
        lo = std::max(lo, -floor_div(v, step));  // ceil(-v / step)
        hi = std::min(hi, floor_div(limit - 1 - v, step) + 1);
    } else {
        lo = std::max(lo, -floor_div(limit - 1 - v, -step));  // ceil((v - limit + 1) / -step)
        hi = std::min(hi, floor_div(v, -step) + 1);
    }
    // The result narrows the range passed in, so calls in a row intersect their conditions. When
    // nothing fits, first ends up at or past end.
    first = static_cast<int>(std::max<std::int64_t>(first, lo));
    end = static_cast<int>(std::min<std::int64_t>(end, std::max(lo, hi)));
}

// One of SDL's filled triangles (SDL_SW_BlitTriangle), in the copy's own pixels and its fixed point (a half pixel).
struct Triangle {
    bool empty = true;
    SDL_Rect rect{};  // the pixels it may cover: the corners' bounding box less its last column and row
    int area = 0;
    // How much each edge weight changes for one pixel right (the _y differences) or one row down
    // (the _x ones), doubled because a pixel is two units wide here.
    int d2d1_y = 0, d1d2_x = 0, d0d2_y = 0, d2d0_x = 0, d1d0_y = 0, d0d1_x = 0;
    int w0_row = 0, w1_row = 0, w2_row = 0;  // at the rectangle's first pixel
    int bias0 = 0, bias1 = 0, bias2 = 0;
    int s2s0_x = 0, s2s1_x = 0, s2s0_y = 0, s2s1_y = 0, s2x_area = 0, s2y_area = 0;

    // Twice the signed area of a, b and the point: its sign says on which side of the edge the
    // point lies, and zero means on it.
    static int cross(SDL_Point a, SDL_Point b, int cx, int cy) {
        return (b.x - a.x) * (cy - a.y) - (b.y - a.y) * (cx - a.x);
    }
    // Decides who owns a pixel centre lying exactly on an edge. Two triangles with the same
    // winding run along a shared edge in opposite directions, so just one of them counts it as its
    // own.
    static bool top_left(SDL_Point a, SDL_Point b, bool clockwise) {
        if (clockwise) return (a.y == b.y && a.x < b.x) || b.y < a.y;
        return (a.y == b.y && b.x < a.x) || a.y < b.y;
    }

    Triangle(const SDL_Point* corners, const SDL_Point* texels, int copy_w, int copy_h) {
        SDL_Point d[3], t[3];
        for (int i = 0; i < 3; ++i) d[i] = {corners[i].x * 2, corners[i].y * 2}, t[i] = texels[i];
        area = cross(d[0], d[1], d[2].x, d[2].y);
        // Corners on one line enclose nothing, and the area is later a divisor; empty stays true
        // and row() skips the triangle.
        if (area == 0) return;
        const int min_x = std::min(d[0].x, std::min(d[1].x, d[2].x)),
                  max_x = std::max(d[0].x, std::max(d[1].x, d[2].x));
        const int min_y = std::min(d[0].y, std::min(d[1].y, d[2].y)),
                  max_y = std::max(d[0].y, std::max(d[1].y, d[2].y));
        rect = {min_x >> 1, min_y >> 1, (max_x - min_x) >> 1, (max_y - min_y) >> 1};
        const SDL_Rect copy{0, 0, copy_w, copy_h};
        if (!SDL_IntersectRect(&rect, &copy, &rect)) return;
        // The texels' far edge is one past the last texel.
        const int tmax_x = std::max(t[0].x, std::max(t[1].x, t[2].x)),
                  tmin_x = std::min(t[0].x, std::min(t[1].x, t[2].x));
        const int tmax_y = std::max(t[0].y, std::max(t[1].y, t[2].y)),
                  tmin_y = std::min(t[0].y, std::min(t[1].y, t[2].y));
        for (SDL_Point& p : t) {
            // Texels 0 to 16 become 0 to 15, so interpolation cannot read past the picture. Where
            // all three share a coordinate there is no far edge to pull in.
            if (tmax_x > tmin_x && p.x == tmax_x) --p.x;
            if (tmax_y > tmin_y && p.y == tmax_y) --p.y;
        }
        // The winding has to be read before the sign is dropped; the edge rule and the negations
        // below need it.
        const bool clockwise = area > 0;
        area = std::abs(area);
        d2d1_y = (d[1].y - d[2].y) * 2, d0d2_y = (d[2].y - d[0].y) * 2, d1d0_y = (d[0].y - d[1].y) * 2;
        d1d2_x = (d[2].x - d[1].x) * 2, d2d0_x = (d[0].x - d[2].x) * 2, d0d1_x = (d[1].x - d[0].x) * 2;
        s2s0_x = t[0].x - t[2].x, s2s1_x = t[1].x - t[2].x, s2s0_y = t[0].y - t[2].y, s2s1_y = t[1].y - t[2].y;
        // Pixel centres are the odd coordinates. For corners (0,0), (4,0), (0,4) the first centre
        // is (1,1), and the three weights are 48, 8 and 8, which add up to the area, 64.
        const int px = rect.x * 2 + 1, py = rect.y * 2 + 1;
        w0_row = cross(d[1], d[2], px, py), w1_row = cross(d[2], d[0], px, py), w2_row = cross(d[0], d[1], px, py);
        // Turned round so that inside means weights of zero or more for either winding.
        if (!clockwise) {
            d2d1_y = -d2d1_y, d0d2_y = -d0d2_y, d1d0_y = -d1d0_y, d1d2_x = -d1d2_x, d2d0_x = -d2d0_x, d0d1_x = -d0d1_x;
            w0_row = -w0_row, w1_row = -w1_row, w2_row = -w2_row;
        }
        // A bias of -1 turns "zero or more" into "more than zero" for edges that do not own their
        // pixels. In the example above, w0 runs 48, 32, 16, 0 along the top row and the fourth
        // pixel is left out.
        bias0 = top_left(d[1], d[2], clockwise) ? 0 : -1;
        bias1 = top_left(d[2], d[0], clockwise) ? 0 : -1;
        bias2 = top_left(d[0], d[1], clockwise) ? 0 : -1;
        s2x_area = t[2].x * area, s2y_area = t[2].y * area;
        empty = false;
    }

    // Writes the texels this triangle leaves on row y of the copy into `out` (indexed by the copy's x) and widens
    // [lo, hi) to take them in.
    void row(int y, const Pixels32& texture, Uint32* out, int& lo, int& hi) const {
        if (empty || y < rect.y || y >= rect.y + rect.h) return;
        const int j = y - rect.y;
        // Each row is worked out from the first one, so rows can be asked for in any order and a
        // clipped one costs nothing.
        const std::int64_t w0 = w0_row + static_cast<std::int64_t>(j) * d1d2_x;
        const std::int64_t w1 = w1_row + static_cast<std::int64_t>(j) * d2d0_x;
        const std::int64_t w2 = w2_row + static_cast<std::int64_t>(j) * d0d1_x;
        constexpr std::int64_t kNoLimit = std::int64_t{1} << 60;
        int first = 0, end = rect.w;
        // Only the lower bound matters for a weight, so the upper limit is set out of reach. The
        // three calls leave the run where all the weights pass.
        span(w0 + bias0, d2d1_y, kNoLimit, end, first, end);
        span(w1 + bias1, d0d2_y, kNoLimit, end, first, end);
        span(w2 + bias2, d1d0_y, kNoLimit, end, first, end);
        if (first >= end) return;
        // The texel's column and row are linear in x until divided by the area: SDL's 64-bit division, which a
        // double does exactly at these sizes (quotients under 2^13, areas under 2^21).
        const std::int64_t a0 = w0 + static_cast<std::int64_t>(first) * d2d1_y;
        const std::int64_t a1 = w1 + static_cast<std::int64_t>(first) * d0d2_y;
        // The third weight is the area less the other two, so texel = (w0 * (t0 - t2) + w1 * (t1 -
        // t2) + t2 * area) / area. Only the numerator changes along the row, by dnx and dny per
        // pixel.
        std::int64_t nx = a0 * s2s0_x + a1 * s2s1_x + s2x_area, ny = a0 * s2s0_y + a1 * s2s1_y + s2y_area;
        const std::int64_t dnx =
            static_cast<std::int64_t>(d2d1_y) * s2s0_x + static_cast<std::int64_t>(d0d2_y) * s2s1_x;
        const std::int64_t dny =
            static_cast<std::int64_t>(d2d1_y) * s2s0_y + static_cast<std::int64_t>(d0d2_y) * s2s1_y;
        const double a = area;
        for (int k = first; k < end; ++k, nx += dnx, ny += dny) {
            const int sx = static_cast<int>(static_cast<double>(nx) / a),
                      sy = static_cast<int>(static_cast<double>(ny) / a);
            out[rect.x + k] =
                reinterpret_cast<const Uint32*>(texture.data + static_cast<std::ptrdiff_t>(sy) * texture.pitch)[sx];
        }
        // The range may span a gap between two triangles' runs. Nothing is written there, so the
        // caller has to clear the row first.
        lo = std::min(lo, rect.x + first);
        hi = std::max(hi, rect.x + end);
    }
};

}  // namespace

bool draw_upright(const Pixels32& frame, bool frame_alpha, const Pixels32& texture, SDL_Rect src, SDL_Rect dst,
                  SDL_Color mod) {
    const SDL_Rect whole{0, 0, texture.w, texture.h};
    if (!SDL_IntersectRect(&src, &whole, &src)) return true;
    // Compared after the source is cut to the texture, so a source hanging over its edge no longer
    // matches dst and is refused. Only unscaled copies are drawn here.
    if (src.w != dst.w || src.h != dst.h) return false;
    // SDL_UpperBlit's clipping to the frame.
    int sx = src.x, sy = src.y, w = src.w, h = src.h;
    // With dst.x = -3 and a width of 10, w becomes 7 and sx moves on by 3. dst.x is set to 0 last
    // because both sums need its old value.
    if (dst.x < 0) w += dst.x, sx -= dst.x, dst.x = 0;
    if (dst.y < 0) h += dst.y, sy -= dst.y, dst.y = 0;
    w = std::min(w, frame.w - dst.x), h = std::min(h, frame.h - dst.y);
    if (w <= 0 || h <= 0) return true;
    Blend blend;
    blend.frame_alpha = frame_alpha;
    blend.tint = mod.r != 255 || mod.g != 255 || mod.b != 255 || mod.a != 255;
    blend.mod_r = mod.r, blend.mod_g = mod.g, blend.mod_b = mod.b, blend.mod_a = mod.a;
    for (int y = 0; y < h; ++y) {
        const auto* in =
            reinterpret_cast<const Uint32*>(texture.data + static_cast<std::ptrdiff_t>(sy + y) * texture.pitch);
        auto* out = reinterpret_cast<Uint32*>(frame.data + static_cast<std::ptrdiff_t>(dst.y + y) * frame.pitch);
        blend.row(in + sx, out + dst.x, w);
    }
    return true;
}

void draw_stretched(const Pixels32& frame, bool frame_alpha, const Pixels32& texture, SDL_Rect dst, SDL_Color mod,
                    bool pre_tinted, SDL_Color pre, std::vector<int>& scratch) {
    const int x0 = std::max(dst.x, 0), x1 = std::min(dst.x + dst.w, frame.w);
    const int y0 = std::max(dst.y, 0), y1 = std::min(dst.y + dst.h, frame.h);
    // Besides skipping work, this keeps an empty dst away from stretch_map, which divides by its
    // size.
    if (x0 >= x1 || y0 >= y1) return;
    // One allocation holds the column table, the row table and a row of texels, which fits in
    // frame.w because the run is clipped. It must be sized before the pointers are taken, as
    // resizing may move it.
    scratch.resize(static_cast<std::size_t>(dst.w + dst.h + frame.w));
    int* xmap = scratch.data();
    int* ymap = xmap + dst.w;
    // The tables cover the whole of dst, not just the visible part, so a picture sliding off the
    // edge keeps the same texel at each of its pixels.
    stretch_map(0, texture.w, dst.w, xmap);
    stretch_map(0, texture.h, dst.h, ymap);
    auto* texels = reinterpret_cast<Uint32*>(ymap + dst.h);
    const Blend blend = blend_for(mod, pre_tinted, pre, frame_alpha);
    for (int y = y0; y < y1; ++y) {
        const auto* in = reinterpret_cast<const Uint32*>(texture.data +
                                                         static_cast<std::ptrdiff_t>(ymap[y - dst.y]) * texture.pitch);
        for (int x = x0; x < x1; ++x) texels[x - x0] = in[xmap[x - dst.x]];
        blend.row(texels, reinterpret_cast<Uint32*>(frame.data + static_cast<std::ptrdiff_t>(y) * frame.pitch) + x0,
                  x1 - x0);
    }
}

// Fills all of `to` with the stretched texels, tinted but not blended, with alpha carried over. It
// applies the same modulate as a pre_tinted draw does per texel. `to` must be at least one pixel
// each way.
void copy_scaled(const Pixels32& from, const Pixels32& to, SDL_Color mod, std::vector<int>& scratch) {
    scratch.resize(static_cast<std::size_t>(to.w + to.h));
    int* xmap = scratch.data();
    int* ymap = xmap + to.w;
    stretch_map(0, from.w, to.w, xmap);
    stretch_map(0, from.h, to.h, ymap);
    const bool colour = mod.r != 255 || mod.g != 255 || mod.b != 255, alpha = mod.a != 255;
    for (int y = 0; y < to.h; ++y) {
        const auto* in = reinterpret_cast<const Uint32*>(from.data + static_cast<std::ptrdiff_t>(ymap[y]) * from.pitch);
        auto* out = reinterpret_cast<Uint32*>(to.data + static_cast<std::ptrdiff_t>(y) * to.pitch);
        if (!colour && !alpha)
            for (int x = 0; x < to.w; ++x) out[x] = in[xmap[x]];
        else
            for (int x = 0; x < to.w; ++x)
                out[x] = Blend::modulate(in[xmap[x]], colour ? mod.r : 255, colour ? mod.g : 255, colour ? mod.b : 255,
                                         alpha ? mod.a : 255);
    }
}

namespace {

// Into the frame, blended; or (fill) into the copy itself, whose pixels it then holds as SDL's fill leaves them.
bool skewed(const Pixels32& frame, bool frame_alpha, const Pixels32& texture, const SkewedQuad& q,
            std::vector<int>& scratch, bool fill) {
    const SDL_Rect& c = q.copy;
    // The limit keeps the triangle sums in range: doubled corners reach at most 1022, so the area
    // is at most 1022 * 1022 = 1044484, under 2^21.
    if (c.w < 1 || c.h < 1 || c.w > 512 || c.h > 512) return false;
    std::array<SDL_Point, 6> local;
    for (int i = 0; i < 6; ++i) {
        local[i] = {q.corners[i].x - c.x, q.corners[i].y - c.y};
        if (local[i].x < 0 || local[i].y < 0 || local[i].x >= c.w || local[i].y >= c.h) return false;
    }
    // Whole-pixel corners that make an upright rectangle make SDL copy a rectangle instead of filling triangles.
    {
        int min_x = local[0].x, max_x = local[0].x, min_y = local[0].y, max_y = local[0].y;
        for (const SDL_Point& p : local)
            min_x = std::min(min_x, p.x), max_x = std::max(max_x, p.x), min_y = std::min(min_y, p.y),
            max_y = std::max(max_y, p.y);
        int corners = 0;
        bool all_at_corners = true;
        // Each point sets the bit of the box corner it sits on. Points (0,0), (4,0), (4,4), (4,4),
        // (0,4), (0,0) give 1, 2, 4, 4, 8, 1, which together make 15: a full rectangle.
        for (const SDL_Point& p : local) {
            const int at = (p.x == min_x && p.y == min_y) << 0 | (p.x == max_x && p.y == min_y) << 1 |
                           (p.x == max_x && p.y == max_y) << 2 | (p.x == min_x && p.y == max_y) << 3;
            all_at_corners = all_at_corners && at != 0;
            corners |= at;
        }
        // A flat box needs the size tests: when min_x equals max_x each end point sets two bits,
        // and 15 comes up without a rectangle.
        if (all_at_corners && corners == 15 && min_x < max_x && min_y < max_y) return false;
    }
    const Triangle first(local.data(), q.texels.data(), c.w, c.h),
        second(local.data() + 3, q.texels.data() + 3, c.w, c.h);

    Blend blend;
    blend.frame_alpha = frame_alpha;
    const SDL_Color m = q.mod;
    blend.tint = m.r != 255 || m.g != 255 || m.b != 255 || m.a != 255;
    blend.mod_r = m.r, blend.mod_g = m.g, blend.mod_b = m.b, blend.mod_a = m.a;

    const int y0 = std::max(c.y, 0), y1 = std::min(c.y + c.h, frame.h);
    scratch.resize(static_cast<std::size_t>(c.w));
    auto* texels = reinterpret_cast<Uint32*>(scratch.data());
    for (int y = y0; y < y1; ++y) {
        // The second triangle is filled last: where both reach, its texel is the copy's.
        int lo = c.w, hi = 0;
        // Row() writes only the pixels it covers, so without this the previous row's texels would
        // show through in gaps and, when filling, outside the triangles.
        std::fill(texels, texels + c.w, 0u);
        first.row(y - c.y, texture, texels, lo, hi);
        second.row(y - c.y, texture, texels, lo, hi);
        // Whole rows are stored, clear pixels included, and the frame edges are not checked
        // across: fill_skewed has already made sure that the target is exactly the copy's size.
        if (fill) {
            std::copy(texels, texels + c.w,
                      reinterpret_cast<Uint32*>(frame.data + static_cast<std::ptrdiff_t>(y) * frame.pitch));
            continue;
        }
        // lo and hi count from the copy's left edge. With c.x = -5 the first five texels are off
        // the frame, so lo becomes at least 5.
        lo = std::max(lo, -c.x), hi = std::min(hi, frame.w - c.x);
        if (lo >= hi) continue;
        auto* out = reinterpret_cast<Uint32*>(frame.data + static_cast<std::ptrdiff_t>(y) * frame.pitch) + c.x;
        blend.row(texels + lo, out + lo, hi - lo);
    }
    return true;
}

// An unturned mirror (SDL's quarter-turn path at no turn): the texels stretched to the rectangle, upside down.
bool draw_mirrored(const Pixels32& frame, bool frame_alpha, const Pixels32& texture, const SDL_Rect& src,
                   const SDL_Rect& dst, const TurnedQuad& q, std::vector<int>& scratch) {
    scratch.resize(static_cast<std::size_t>(dst.w + dst.h + frame.w));
    int* xmap = scratch.data();
    int* rows = xmap + dst.w;
    stretch_map(src.x, src.w, dst.w, xmap);
    stretch_map(src.y, src.h, dst.h, rows);
    // Four rows from two texel rows read 0, 0, 1, 1 and become 1, 1, 0, 0. Turning the finished
    // table keeps the rounding of the upright stretch.
    if (q.flip_vertical) std::reverse(rows, rows + dst.h);
    auto* texels = reinterpret_cast<Uint32*>(rows + dst.h);
    const Blend blend = blend_for(q.mod, q.pre_tinted, q.pre, frame_alpha);
    const int x0 = std::max(dst.x, 0), x1 = std::min(dst.x + dst.w, frame.w);
    const int y0 = std::max(dst.y, 0), y1 = std::min(dst.y + dst.h, frame.h);
    if (x0 >= x1) return true;
    for (int y = y0; y < y1; ++y) {
        const auto* in = reinterpret_cast<const Uint32*>(texture.data +
                                                         static_cast<std::ptrdiff_t>(rows[y - dst.y]) * texture.pitch);
        for (int x = x0; x < x1; ++x) texels[x - x0] = in[xmap[x - dst.x]];
        blend.row(texels, reinterpret_cast<Uint32*>(frame.data + static_cast<std::ptrdiff_t>(y) * frame.pitch) + x0,
                  x1 - x0);
    }
    return true;
}

}  // namespace

bool draw_skewed(const Pixels32& frame, bool frame_alpha, const Pixels32& texture, const SkewedQuad& q,
                 std::vector<int>& scratch) {
    return skewed(frame, frame_alpha, texture, q, scratch, false);
}

// Renders the quad into its own picture instead of the frame. The corners are moved so that the
// copy starts at 0, 0, and the frame_alpha passed on has no effect, since filling does not blend.
bool fill_skewed(const Pixels32& copy, const Pixels32& texture, const SkewedQuad& q, std::vector<int>& scratch) {
    if (copy.w != q.copy.w || copy.h != q.copy.h) return false;
    SkewedQuad here = q;
    for (SDL_Point& p : here.corners) p.x -= q.copy.x, p.y -= q.copy.y;
    here.copy.x = here.copy.y = 0;
    return skewed(copy, true, texture, here, scratch, true);
}

bool draw_turned(const Pixels32& frame, bool frame_alpha, const Pixels32& texture, const TurnedQuad& q,
                 std::vector<int>& scratch) {
    // SDL_RenderCopyExF: neither turned nor flipped is a plain copy.
    if (!q.flip_vertical && static_cast<int>(q.angle / 360) == q.angle / 360) return false;
    SDL_Rect src{0, 0, texture.w, texture.h};
    // The source is cut to the texture but the target keeps its size, so the texels that remain
    // are stretched over the whole rectangle.
    if (!SDL_IntersectRect(&q.src, &src, &src)) return true;
    // SW_QueueCopyEx: the rectangle cut to whole pixels; the centre stays where the float one has it.
    const int fx = static_cast<int>(q.dst.x), fy = static_cast<int>(q.dst.y);
    const int w = static_cast<int>(q.dst.w), h = static_cast<int>(q.dst.h);
    // At 4096 the fixed-point size is 4096 << 16 = 2^28, which still fits an int. The lower bound
    // keeps stretch_map from dividing by 0.
    if (w < 1 || h < 1 || w > 4096 || h > 4096) return false;
    // Taken from the float size: a width of 10.7 is drawn 10 wide but turns about 5.35.
    const float centre_x = q.dst.w / 2.0f, centre_y = q.dst.h / 2.0f;
    // SDLgfx_rotozoomSurfaceSizeTrig; a quarter turn takes SDL's shortcut of its own, of which no turn at all
    // (a mirror) is drawn here: the stretched texels, row for row from the bottom, where the rectangle lies.
    if (static_cast<int>(q.angle / 90) == q.angle / 90) {
        // Turns of 90, 180 and 270 degrees are refused. Whole turns go on to the mirror; without a
        // flip they have already left at the top.
        if (static_cast<int>(q.angle / 90) % 4 != 0) return false;
        return draw_mirrored(frame, frame_alpha, texture, src, {fx, fy, w, h}, q, scratch);
    }
    const double rad = q.angle * (M_PI / 180.0);
    const double sinangle = std::sin(rad), cosangle = std::cos(rad);
    double xs[4], ys[4];
    // The centres of the corner pixels, not the outer edges, set the size of the turned box. A 10
    // by 10 square at 45 degrees reaches 6.36 either side of 5, so the box runs from -2 to 12 and
    // is 14 wide.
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
    // The sine is negated because the loop goes backwards, from a pixel of the turned box to the
    // texel it came from.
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
    // Done after the reversal, so the pixel loop only has to add an offset to the texture's
    // address.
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
        // Measured from the pixel's centre to the turning point. Taking kHalf off again below
        // makes the shift by 16 give a pixel index: with no turn, the first pixel comes out as 0.
        const double src_x = t.rx + 0 + 0.5 - t.centre_x;
        const double src_y = t.ry + (y - r.y) + 0.5 - t.centre_y;
        const int sdx0 = static_cast<int>((t.icos * src_x - t.isin * src_y) + t.cx - kHalf);
        const int sdy0 = static_cast<int>((t.isin * src_x + t.icos * src_y) + t.cy - kHalf);
        // The stretch of this row that lands inside the picture: SDL leaves the rest of its turned copy clear.
        const std::int64_t k0 = x0 - r.x;
        // k counts from the first visible column, and k0 is how many columns the frame's left edge
        // cuts off. A box wholly beside the frame makes end zero or less and is skipped by the
        // test below.
        int first = 0, end = x1 - x0;
        // These bounds are what keep the table lookups in range: within the run, sdx >> 16 stays
        // in 0 to w - 1 and sdy >> 16 in 0 to h - 1. They hold only while the loop steps by the
        // same integers as are passed here.
        span(sdx0 + k0 * t.icos, t.icos, static_cast<std::int64_t>(w) << 16, end, first, end);
        span(sdy0 + k0 * t.isin, t.isin, static_cast<std::int64_t>(h) << 16, end, first, end);
        if (first >= end) continue;
        int sdx = sdx0 + static_cast<int>(k0 + first) * t.icos, sdy = sdy0 + static_cast<int>(k0 + first) * t.isin;
        for (int k = first; k < end; ++k, sdx += t.icos, sdy += t.isin)
            texels[k - first] = reinterpret_cast<const Uint32*>(texture.data + rows[sdy >> 16])[xmap[sdx >> 16]];
        auto* out = reinterpret_cast<Uint32*>(frame.data + static_cast<std::ptrdiff_t>(y) * frame.pitch) + x0;
        // Texels are packed from 0 while the frame run starts at first, so only the output is
        // offset.
        blend.row(texels, out + first, end - first);
    }
    return true;
}

}  // namespace platform
