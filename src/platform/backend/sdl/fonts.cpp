/*
 * Finds font files for the interface and decodes text into the characters a font must cover.
 * ui_font_candidates() prefers the chosen and the bundled file and falls back to system_ui_font()
 * when neither exists. That function and system_font_with() both rest on best_font(), which walks
 * fontconfig's sorted list and checks each font's coverage, format and file. Built without
 * fontconfig, both system lookups return nullopt.
 */
#include "platform/backend/sdl/fonts.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <system_error>

#ifdef FIRELINE_HAS_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace fs = std::filesystem;

namespace platform {
namespace {

// The error_code overload keeps an unreadable path from throwing; it counts as no file.
bool is_file(const fs::path& p) {
    std::error_code ec;
    return !p.empty() && fs::is_regular_file(p, ec);
}

#ifdef FIRELINE_HAS_FONTCONFIG
// SDL_ttf opens TrueType and OpenType outlines; bitmap-only fonts would draw nothing at our sizes.
bool scalable_outline(FcPattern* font) {
    FcBool scalable = FcFalse;
    FcChar8* format = nullptr;
    if (FcPatternGetBool(font, FC_SCALABLE, 0, &scalable) != FcResultMatch || !scalable) return false;
    // A scalable font that names no format is accepted.
    if (FcPatternGetString(font, FC_FONTFORMAT, 0, &format) != FcResultMatch) return true;
    const std::string f(reinterpret_cast<const char*>(format));
    return f == "TrueType" || f == "CFF";
}

// The path is copied out of the pattern, so it outlives the font set. An entry whose file is gone
// gives nullopt and the search goes on.
std::optional<fs::path> file_of(FcPattern* font) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || !file) return std::nullopt;
    fs::path p(reinterpret_cast<const char*>(file));
    if (!is_file(p)) return std::nullopt;
    return p;
}

// One configuration of our own, read on first use (FONTCONFIG_FILE is read then) and let go at exit.
FcConfig* config() {
    static const std::unique_ptr<FcConfig, void (*)(FcConfig*)> c(FcInitLoadConfigAndFonts(), FcConfigDestroy);
    return c.get();
}

// The installed fonts, best first for sans-serif text that needs `chars` (empty: any), trimmed of the ones that
// add nothing; the first that covers every character and can be drawn wins.
std::optional<fs::path> best_font(const std::u32string& chars) {
    FcConfig* fc = config();
    // A configuration that failed to load gives no pattern, and so no font.
    FcPattern* pattern = fc ? FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif")) : nullptr;
    if (!pattern) return std::nullopt;
    FcCharSet* wanted = FcCharSetCreate();
    for (char32_t c : chars) FcCharSetAddChar(wanted, static_cast<FcChar32>(c));
    // The set only steers the sorting, which may still list fonts lacking some characters; the
    // loop below checks coverage itself.
    if (!chars.empty()) FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
    // Both substitutions must be done before FcFontSort, which expects a completed pattern.
    FcConfigSubstitute(fc, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcFontSet* fonts = FcFontSort(fc, pattern, FcTrue, nullptr, &result);
    std::optional<fs::path> found;
    for (int i = 0; fonts && i < fonts->nfont && !found; ++i) {
        FcPattern* f = fonts->fonts[i];
        FcCharSet* has = nullptr;
        if (!chars.empty() && (FcPatternGetCharSet(f, FC_CHARSET, 0, &has) != FcResultMatch ||
                               !std::all_of(chars.begin(), chars.end(), [&](char32_t c) {
                                   return FcCharSetHasChar(has, static_cast<FcChar32>(c));
                               })))
            continue;
        if (scalable_outline(f)) found = file_of(f);
    }
    // The pattern holds its own reference to the character set, so ours is released separately.
    // The sets read from the fonts belong to them and are not freed here.
    if (fonts) FcFontSetDestroy(fonts);
    FcCharSetDestroy(wanted);
    FcPatternDestroy(pattern);
    return found;
}
#endif

}  // namespace

std::vector<fs::path> ui_font_candidates(const fs::path& asset_dir, const fs::path& chosen) {
    std::vector<fs::path> out;
    if (is_file(chosen)) out.push_back(chosen);
    if (!asset_dir.empty() && is_file(asset_dir / kBundledUiFont)) out.push_back(asset_dir / kBundledUiFont);
    if (out.empty())
        if (auto system = system_ui_font()) out.push_back(*system);
    return out;
}

std::optional<fs::path> system_ui_font() {
#ifdef FIRELINE_HAS_FONTCONFIG
    return best_font({});
#else
    return std::nullopt;
#endif
}

std::optional<fs::path> system_font_with(const std::u32string& characters) {
#ifdef FIRELINE_HAS_FONTCONFIG
    // An empty request would match any font, so it is turned away.
    if (characters.empty()) return std::nullopt;
    return best_font(characters);
#else
    (void)characters;
    return std::nullopt;
#endif
}

std::u32string utf8_characters(const std::string& text) {
    std::u32string out;
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned char b = s[i];
        // The lead byte's high bits give the length; 0 marks a byte that cannot start a sequence.
        // For C3 A9 the length is 2, C3 leaves 3, and (3 << 6) | 0x29 gives U+00E9.
        const int len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
        char32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
        bool ok = len > 0 && i + static_cast<std::size_t>(len) <= n;
        for (int k = 1; ok && k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) ok = false;
            else c = (c << 6) | (s[i + k] & 0x3F);
        }
        out.push_back(ok ? c : U'\uFFFD');
        // After a broken sequence only one byte is skipped, so the next one is tried as a start:
        // E2 41 gives U+FFFD and then "A".
        i += ok ? static_cast<std::size_t>(len) : 1;
    }
    return out;
}

}  // namespace platform
