/*
 * Turns the UI items of the draw list into quads, in list order, flipping their y-up corners into
 * the output's y-down pixels. Images take their textures from the shared sprite and picture
 * caches. Text goes through an optional fitting step, then a choice of font, then a white texture
 * cached by text, size, wrap width and alignment. The caches are stamped with the current frame
 * when used, which is what the sweep elsewhere goes by. Measuring for a fit picks its font the
 * same way as drawing, so the two agree on widths.
 */
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include <SDL_ttf.h>

#include "platform/backend/sdl/fonts.h"
#include "platform/backend/sdl/sdl_draw_batch.h"
#include "platform/render/draw_list.h"
#include "platform/res/resources.h"
#include "platform/world.h"

// The UI: images and pictures as quads, text through SDL_ttf textures kept while they are used.
namespace platform {

void SdlRenderer::draw_ui(World& w, DrawBatch& batch, float out_w, float out_h) {
    const std::vector<UiDrawItem>& items = list_->ui;
    if (items.empty()) return;
    // UI is laid out in the world's screen pixels; the output may be another size (a high-DPI drawable).
    const float sx = out_w / static_cast<float>(std::max(1, w.screen_width()));
    const float sy = out_h / static_cast<float>(std::max(1, w.screen_height()));
    for (const UiDrawItem& it : items) {
        if (!color_shows(it.color)) continue;
        if (it.kind == UiDrawKind::text) {
            draw_text(w, batch, it, sx, sy, out_h);
            continue;
        }
        // Stays null for an item with neither picture nor sprite, which still reaches the batch
        // with its colour. An item whose texture was asked for but is not there is skipped
        // instead, so a sprite still decoding leaves no plain box for a few frames.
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
        // Item corners count y upwards from the bottom: with an output 1080 high and sy 1.5, y 100
        // lands at 1080 - 150 = 930.
        for (int i = 0; i < 4; ++i) p[i] = {it.corners[i].x * sx, out_h - it.corners[i].y * sy};
        // Texture rows run downwards while the item's uv runs upwards, so v is flipped as well:
        // uv_min.y 0 at corner 0 samples v 1, the image's last row.
        const std::array<Vec2, 4> uv{Vec2{it.uv_min.x, 1 - it.uv_min.y}, Vec2{it.uv_max.x, 1 - it.uv_min.y},
                                     Vec2{it.uv_max.x, 1 - it.uv_max.y}, Vec2{it.uv_min.x, 1 - it.uv_max.y}};
        batch.quad(tex, p, uv, to_sdl(it.color));
    }
}

// Finds or makes the texture for the item's text, then lays it unscaled in the item's rect.
// Texture size is divided by rect size to get fractions of the rect's two edges, so a turned rect
// turns its text with it.
void SdlRenderer::draw_text(World& w, DrawBatch& batch, const UiDrawItem& it, float sx, float sy, float out_h) {
    // The negated comparison also turns away NaN, and the finite check infinity, before the size
    // is rounded to an integer.
    if (it.text.empty() || !(it.font_size > 0) || !std::isfinite(it.font_size)) return;
    std::array<Vec2, 4> c;
    for (int i = 0; i < 4; ++i) c[i] = {it.corners[i].x * sx, out_h - it.corners[i].y * sy};
    // Corner 0 is the origin of the rect's own axes: ex runs along the text, ey from the lower
    // edge to the upper one.
    const Vec2 ex = c[1] - c[0], ey = c[3] - c[0];
    const float rect_w = glm::length(ex), rect_h = glm::length(ey);
    // Rects under a pixel show nothing, and the divisions by width and height further down rely on
    // this check.
    if (!(rect_w >= 1) || !(rect_h >= 1)) return;

    // Scaled by the height ratio alone, so glyphs keep their proportions: size 18 at sy 1.5 is
    // opened at 27 px. The clamp keeps it between 1 and 400.
    const int size = static_cast<int>(std::lround(std::clamp(it.font_size * sy, 1.0f, 400.0f)));
    // Alignment counts row by row from the upper left: 5 gives column 2 and row 1, right and
    // middle.
    const int column = static_cast<int>(it.alignment) % 3;  // left, centre, right
    const int row = static_cast<int>(it.alignment) / 3;     // upper, middle, lower
    const TextEntry* t = nullptr;
    if (it.min_font_size > 0) {
        // Fitted: our own lines at our own size, so the font only breaks lines where we did.
        const int least = static_cast<int>(std::lround(std::clamp(it.min_font_size * sy, 1.0f, 400.0f)));
        const FitEntry& f = fitted(w, it.text, size, least, static_cast<int>(rect_w), static_cast<int>(rect_h));
        // Wrap width 0 makes SDL_ttf break only at newlines, leaving the fitted lines as they are.
        t = text_texture(w, f.joined, f.fit.px, 0, column);
    } else {
        t = text_texture(w, it.text, size, static_cast<int>(rect_w), column);
    }
    if (!t) return;

    // Place the text block inside the rect by its alignment, in the rect's own axes (rects may turn).
    const float fw = static_cast<float>(t->width) / rect_w, fh = static_cast<float>(t->height) / rect_h;
    // Text 100 wide in a rect of 200 has fw 0.5 and starts at 0.25 when centred, 0.5 when
    // right-aligned. Text wider than the rect gives a negative start when centred and sticks out
    // equally on both sides.
    const float u0 = column == 0 ? 0.0f : column == 1 ? (1 - fw) * 0.5f : 1 - fw;
    // v grows towards the upper edge, so upper text starts at 1 - fh: 20 high in 80 starts at
    // 0.75.
    const float v0 = row == 0 ? 1 - fh : row == 1 ? (1 - fh) * 0.5f : 0.0f;
    auto at = [&](float u, float v) { return c[0] + ex * u + ey * v; };
    const std::array<Vec2, 4> p{at(u0, v0), at(u0 + fw, v0), at(u0 + fw, v0 + fh), at(u0, v0 + fh)};
    batch.quad(t->texture, p, kQuadUv, to_sdl(it.color));
}

// Opens each pixel size once and keeps it in fonts_. SDL_ttf is started on the first call, so a
// game that shows no text never needs it. Any failure sets font_failed_, after which every call
// returns null at once, even for sizes already open; this also keeps the error to a single log
// line.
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
        auto candidates = ui_font_candidates(w.resources().asset_dir(), options_.font_file);
        std::string tried;
        bool asked_system = candidates.empty();  // an empty list already asked fontconfig
        // Walks by index because the list may grow by one inside the loop, and that last entry
        // must be tried too.
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            const std::filesystem::path file = candidates[i];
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
            // Every listed file failed to open (a damaged one): the system's, asked only now.
            if (i + 1 == candidates.size() && !asked_system) {
                asked_system = true;
                if (auto system = system_ui_font();
                    system && std::find(candidates.begin(), candidates.end(), *system) == candidates.end())
                    candidates.push_back(*system);
            }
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

// Returns one font having all the characters the primary lacks, or null when nothing is missing or
// no such font opens; callers then stay with the primary. Control characters and the replacement
// character do not count as missing.
TTF_Font* SdlRenderer::fallback_font(World& w, TTF_Font* primary, const std::string& text, int pixel_size) {
    std::u32string missing;
    for (char32_t c : utf8_characters(text)) {
        if (c < 0x20 || c == U'\uFFFD' || TTF_GlyphIsProvided32(primary, static_cast<Uint32>(c))) continue;
        if (missing.find(c) == std::u32string::npos) missing.push_back(c);
    }
    if (missing.empty()) return nullptr;
    // Sorted and free of duplicates, the characters make one key for any text lacking the same
    // set, so the system search and its warning happen once per set.
    std::sort(missing.begin(), missing.end());
    auto known = fallback_files_.find(missing);
    if (known == fallback_files_.end()) {
        const auto file = system_font_with(missing);
        known = fallback_files_.emplace(missing, file ? file->string() : std::string()).first;
        if (!file)
            w.log().warning("renderer: no installed font has every character of \"" + text +
                            "\"; the missing ones show as boxes");
    }
    // An empty path records a search that found nothing.
    if (known->second.empty()) return nullptr;
    const auto key = std::make_tuple(known->second, pixel_size);
    auto it = fallback_fonts_.find(key);
    // A font that fails to open is stored as null too, so it is not tried again each frame.
    if (it == fallback_fonts_.end())
        it = fallback_fonts_.emplace(key, TTF_OpenFont(known->second.c_str(), pixel_size)).first;
    return it->second;
}

// The returned pointer refers to the entry inside texts_, so use it before the caches are swept. A
// cached entry is found before any font is asked for, and so keeps showing after font_failed_ is
// set.
const SdlRenderer::TextEntry* SdlRenderer::text_texture(World& w, const std::string& text, int pixel_size,
                                                        int wrap_width, int align) {
    auto key = std::make_tuple(text, pixel_size, wrap_width, align);
    if (auto it = texts_.find(key); it != texts_.end()) {
        it->second.last_used = frame_;
        return &it->second;
    }
    TTF_Font* f = font(w, pixel_size);
    if (!f) return nullptr;
    // The fallback replaces the primary for the whole string; fonts are not mixed within one text.
    if (TTF_Font* other = fallback_font(w, f, text, pixel_size)) f = other;
    // The alignment is state of the shared font, left over from the last text drawn with it, so it
    // is set before every render.
    TTF_SetFontWrappedAlign(f, align == 0   ? TTF_WRAPPED_ALIGN_LEFT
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
    // The size comes from the surface, so it must be read before the surface is freed.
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
    // Fonts handed out by this function stay with their owner: they never enter own_, so the
    // destructor does not close them.
    explicit FontMeasure(std::function<TTF_Font*(int)> font) : font_(std::move(font)) {}
    // One that opens the font file itself, at each size asked for.
    explicit FontMeasure(std::filesystem::path file)
        : font_([this, file = std::move(file)](int px) -> TTF_Font* {
              // A null left by a failed open is found here as well, so each size is tried once.
              if (auto it = own_.find(px); it != own_.end()) return it->second;
              if (!TTF_WasInit() && TTF_Init() != 0) return nullptr;
              return own_[px] = TTF_OpenFont(file.c_str(), px);
          }) {}
    ~FontMeasure() override {
        for (auto& [px, f] : own_)
            if (f) TTF_CloseFont(f);
    }
    // The view may not end in a zero byte, which SDL_ttf needs, hence the copy into a string.
    // Without a font the width is 0.
    int width(std::string_view utf8, int px) override {
        TTF_Font* f = font_(px);
        int w = 0, h = 0;
        if (!f || TTF_SizeUTF8(f, std::string(utf8).c_str(), &w, &h) != 0) return 0;
        return w;
    }
    // Takes the larger of line spacing and glyph height, so lines do not overlap in fonts with
    // tight spacing. Without a font, the pixel size stands in.
    int line_height(int px) override {
        TTF_Font* f = font_(px);
        return f ? std::max(TTF_FontLineSkip(f), TTF_FontHeight(f)) : px;
    }

private:
    std::map<int, TTF_Font*> own_;
    std::function<TTF_Font*(int)> font_;
};

}  // namespace

// Measures text without a renderer. The font file is opened only when a size is first measured.
std::unique_ptr<TextMeasure> font_measure(const std::filesystem::path& asset_dir) {
    const auto candidates = ui_font_candidates(asset_dir);
    return std::make_unique<FontMeasure>(candidates.empty() ? std::filesystem::path() : candidates.front());
}

// Fits the text to a box between the two pixel sizes and remembers the result, since fitting
// measures the text and an unchanged label asks again every frame. A change of box size by a whole
// pixel is a new key and a new fit.
const SdlRenderer::FitEntry& SdlRenderer::fitted(World& w, const std::string& text, int px, int least_px, int box_w, int box_h) {
    auto key = std::make_tuple(text, px, least_px, box_w, box_h);
    auto it = fits_.find(key);
    if (it == fits_.end()) {
        // Measured with the font it will be drawn with: a system one where the interface font lacks characters.
        FontMeasure m([&](int size) {
            TTF_Font* f = font(w, size);
            if (TTF_Font* other = f ? fallback_font(w, f, text, size) : nullptr) f = other;
            return f;
        });
        FittedText fit = fit_text(text, box_w, box_h, px, least_px, m);
        std::string joined = fit.joined();
        it = fits_.emplace(std::move(key), FitEntry{std::move(fit), std::move(joined), 0}).first;
    }
    // Stamps new entries as well, which are stored with frame 0 and would otherwise look long
    // unused to the sweep.
    it->second.last_used = frame_;
    return it->second;
}

}  // namespace platform
