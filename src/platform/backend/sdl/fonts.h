#pragma once
// Which font files the interface draws with. The game ships its own (assets/fonts), so text shows on any system,
// in a Flatpak or an AppImage alike; the system's fonts (through fontconfig) stand in for the scripts it lacks and
// for a damaged install that lost it.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The bundled interface font, relative to the asset folder, and its licence beside it.
inline constexpr const char* kBundledUiFont = "fonts/DejaVuSans.ttf";
inline constexpr const char* kBundledUiFontLicence = "fonts/DejaVuSans.LICENSE";

// The files to try for the interface, best first: `chosen` when given, the bundled one when it is there, and only
// when neither is, the system's sans-serif font (asking fontconfig sorts every installed font: not at each start).
// Only files that exist are listed.
std::vector<std::filesystem::path> ui_font_candidates(const std::filesystem::path& asset_dir,
                                                      const std::filesystem::path& chosen = {});
// The system's sans-serif font, for when the listed ones do not open.
std::optional<std::filesystem::path> system_ui_font();

// A system font that has every one of these characters, for text the interface font cannot draw; none without
// fontconfig or when no installed font has them all.
std::optional<std::filesystem::path> system_font_with(const std::u32string& characters);

// The text's characters, decoded from UTF-8 (a broken sequence gives U+FFFD).
std::u32string utf8_characters(const std::string& text);

}  // namespace platform
