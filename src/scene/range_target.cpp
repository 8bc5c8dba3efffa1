/*
 * Turns the game's running count of rounds into holes on a paper target and paints the scope
 * picture that shows them. Update compares the count with the last one seen, each new round
 * becomes one hole made by next_hole, and show then repaints the picture and adds up the score.
 * The lists holes and hole_frames run in step and drill_from is an index into both, so code that
 * removes holes must adjust all three.
 */
#include "scene/range_target.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/world.h"
#include "scene/main_init.h"
#include "state/game_state.h"

namespace fireline {

using namespace platform;

namespace {

constexpr int kPictureSize = 240;
// The paper's outer ring, in pixels of the picture, and the most holes the picture draws (the count goes on).
constexpr float kRingPixels = 52;
constexpr std::size_t kMostHolesDrawn = 400;

struct Rgb {
    float r, g, b;
};

// Eases from 0 at e0 to 1 at e1 and stays flat outside them; halfway gives 0.25 * 2 = 0.5. The two
// edges must differ, as their distance is the divisor.
float smooth(float e0, float e1, float x) {
    const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

Rgb mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

// Downrange as a scope sees it: a hazy sky, a dark earth bank behind the stand, grass in front; the paper on it.
Rgb range_at(float u, float v) {
    const Rgb sky{0.55f, 0.60f, 0.64f}, bank{0.27f, 0.22f, 0.17f}, grass{0.25f, 0.31f, 0.18f};
    // v runs from 0 at the top to 1 at the bottom; the sine makes the skyline wavy by up to 0.03
    // of the height.
    Rgb c = mix(sky, bank, smooth(0.20f, 0.26f, v + 0.03f * std::sin(u * 9.0f)));
    c = mix(c, grass, smooth(0.80f, 0.84f, v));
    return c;
}

// The paper, in target radii from its centre: buff paper, five rings, the two inner ones black.
bool paper_at(float x, float y, Rgb& c) {
    // y points up here, so the posts lie at negative y. Returning false leaves `c` alone and the
    // backdrop shows.
    if (std::abs(x) > 1.25f || y > 1.35f || y < -1.25f) {
        // The stand's two posts under the sheet.
        if (y < -1.25f && y > -2.0f && std::abs(std::abs(x) - 0.9f) < 0.06f) {
            c = {0.36f, 0.28f, 0.18f};
            return true;
        }
        return false;
    }
    const float d = std::sqrt(x * x + y * y);
    const bool black = d < 0.4f;
    c = black ? Rgb{0.08f, 0.08f, 0.08f} : Rgb{0.90f, 0.86f, 0.74f};
    // How far d is from the nearest multiple of 0.2, in ring widths: d = 0.6 gives 0 and lies on a
    // line, d = 0.7 gives 0.5 and lies between two. The limits on d below keep a line off the
    // centre and end with the fifth ring.
    const float ring = std::abs(d / 0.2f - std::round(d / 0.2f));
    if (d < 1.02f && d > 0.1f && ring < 0.05f) c = black ? Rgb{0.75f, 0.72f, 0.62f} : Rgb{0.10f, 0.10f, 0.10f};
    return true;
}

}  // namespace

void range_target::describe(Describe<range_target>& d) {
    d.field("scope", &range_target::scope);
    d.field("picture", &range_target::picture);
    d.field("score", &range_target::score);
    d.field("total", &range_target::total);
    d.method("new_paper", &range_target::new_paper);
}
FIRELINE_COMPONENT(range_target)

// The scope's picture without holes, painted once per size.
static Picture paint_range(int size) {
    Picture p;
    p.width = p.height = size;
    p.rgba.assign(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4, 0);
    const float half = static_cast<float>(size) / 2;
    // Pixels per target radius: 52 at size 240, 26 at size 120. paint must use the same scale, or
    // the holes would not sit on the rings.
    const float scale = kRingPixels * static_cast<float>(size) / kPictureSize;
    for (int py = 0; py < size; ++py)
        for (int px = 0; px < size; ++px) {
            const float cx = (static_cast<float>(px) + 0.5f - half) / half,
                        cy = (static_cast<float>(py) + 0.5f - half) / half;
            const float r = std::sqrt(cx * cx + cy * cy);
            std::uint8_t* out =
                &p.rgba[(static_cast<std::size_t>(py) * static_cast<std::size_t>(size) + static_cast<std::size_t>(px)) *
                        4];
            // Alpha stays 0 here, which paint later reads as "not part of the scope".
            if (r > 1.0f) continue;  // outside the scope: clear
            Rgb c = range_at(static_cast<float>(px) / static_cast<float>(size),
                             static_cast<float>(py) / static_cast<float>(size));
            Rgb paper;
            const float tx = (static_cast<float>(px) + 0.5f - half) / scale,
                        ty = (half - static_cast<float>(py) - 0.5f) / scale;
            if (paper_at(tx, ty, paper)) c = paper;
            // The scope's dark rim and a fine reticle.
            if (std::abs(cx) < 0.006f || std::abs(cy) < 0.006f) c = mix(c, {0.05f, 0.05f, 0.05f}, 0.55f);
            const float rim = smooth(0.86f, 1.0f, r);
            // The rim is mixed in last so that it darkens the paper and the reticle too.
            c = mix(c, {0.03f, 0.035f, 0.04f}, rim);
            out[0] = static_cast<std::uint8_t>(std::lround(std::clamp(c.r, 0.f, 1.f) * 255));
            out[1] = static_cast<std::uint8_t>(std::lround(std::clamp(c.g, 0.f, 1.f) * 255));
            out[2] = static_cast<std::uint8_t>(std::lround(std::clamp(c.b, 0.f, 1.f) * 255));
            out[3] = 255;
        }
    return p;
}

// Keeps one background, for the last size asked for, and draws on a copy, so the stored one stays
// free of holes. A call with another size paints the background again.
Picture range_target::paint(int size, const std::vector<Hole>& holes) {
    static Picture base;
    if (base.width != size) base = paint_range(size);
    Picture p = base;
    const float half = static_cast<float>(size) / 2;
    const float scale = kRingPixels * static_cast<float>(size) / kPictureSize;
    // Holes: a dark hole with a torn light edge on the black, a dark one on the paper.
    const std::size_t first = holes.size() > kMostHolesDrawn ? holes.size() - kMostHolesDrawn : 0;
    // At size 120 the radius would be 1.3 pixels, so the minimum of 1.5 applies.
    const float hole_r = std::max(1.5f, 2.6f * static_cast<float>(size) / kPictureSize);
    for (std::size_t i = first; i < holes.size(); ++i) {
        const float hx = half + holes[i].x * scale, hy = half - holes[i].y * scale;
        const int x0 = static_cast<int>(std::floor(hx - hole_r - 1)), x1 = static_cast<int>(std::ceil(hx + hole_r + 1));
        const int y0 = static_cast<int>(std::floor(hy - hole_r - 1)), y1 = static_cast<int>(std::ceil(hy + hole_r + 1));
        for (int py = std::max(0, y0); py <= std::min(size - 1, y1); ++py)
            for (int px = std::max(0, x0); px <= std::min(size - 1, x1); ++px) {
                std::uint8_t* out = &p.rgba[(static_cast<std::size_t>(py) * static_cast<std::size_t>(size) +
                                             static_cast<std::size_t>(px)) *
                                            4];
                if (out[3] == 0) continue;
                const float d = std::hypot(static_cast<float>(px) + 0.5f - hx, static_cast<float>(py) + 0.5f - hy);
                // The black rings are about 20 of 255 and the buff paper about 230, so 60 tells
                // them apart.
                const bool on_black = out[0] < 60 && out[1] < 60;
                if (d < hole_r * 0.75f) {
                    out[0] = 18, out[1] = 14, out[2] = 12;
                } else if (d < hole_r + 0.6f) {
                    const std::uint8_t edge = on_black ? 200 : 70;
                    out[0] = edge, out[1] = static_cast<std::uint8_t>(edge * 0.95f),
                    out[2] = static_cast<std::uint8_t>(edge * 0.85f);
                }
            }
    }
    return p;
}

bool range_target::on() const {
    const auto& b = main_init::checkKontrole_b;
    return kTargetSwitch < b.size() && b[kTargetSwitch];
}

const GunRow* range_target::gun() const { return main_init::gun_up(world()); }

// The present count is taken as already seen, so rounds fired before this do not turn into holes.
void range_target::on_enable() {
    seen_ = state::_initScript_globalVar::ukupno_metaka;
    new_paper();
}

// The total is left alone, as range_drills compares it across the drill's wait.
void range_target::new_paper() {
    holes.clear();
    hole_frames.clear();
    drill_from = npos;
    cone_ = {};
    show();
}

// Takes the oldest holes off a full paper but none from drill_from on: with drill_from at 10, at
// most 10 go, and at 0 none do. The index moves down by the same number, so it still points at the
// drill's first hole.
void range_target::make_room() {
    if (holes.size() < kPaperHoles) return;
    const auto n = static_cast<std::ptrdiff_t>(std::min({kTrimmedHoles, drill_from, holes.size()}));
    holes.erase(holes.begin(), holes.begin() + n);
    hole_frames.erase(hole_frames.begin(), hole_frames.begin() + n);
    if (drill_from != npos) drill_from -= static_cast<std::size_t>(n);
}

void range_target::show() {
    if (picture) picture->set_picture(paint(kPictureSize, holes));
    int sum = 0;
    for (const Hole& h : holes) sum += h.score;
    if (score) score->set_text(std::to_string(sum));
}

void range_target::update() {
    const int count = state::_initScript_globalVar::ukupno_metaka;
    const bool shown = on();
    if (scope && scope->active_self() != shown) scope->set_active(shown);
    const GunRow* row = shown ? gun() : nullptr;
    // Done before the rounds are counted, so a new gun's first shots land on a new paper with a
    // fresh cone.
    if (row && row->slug != gun_slug_) {
        gun_slug_ = row->slug;
        new_paper();
    }
    // Off, or no gun up: rounds pass unseen (no draws from the random source).
    if (!row || seen_ < 0 || count < seen_) {
        // Also taken over when the count has dropped below seen_, so a restarted count makes no
        // holes.
        seen_ = count;
        return;
    }
    if (count == seen_) return;
    // Several rounds may arrive in one update; each gets its own hole, all with the same time and
    // frame.
    for (; seen_ < count; ++seen_) shot(*row);
    show();
}

void range_target::shot(const GunRow& row) {
    make_room();
    holes.push_back(next_hole(row, cone_, world().time().time, world().random()));
    // Added along with the hole, because range_drills looks up a hole's frame by the hole's index.
    hole_frames.push_back(world().time().frame);
    ++total;
}

}  // namespace fireline
