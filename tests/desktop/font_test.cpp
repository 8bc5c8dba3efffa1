// The interface font comes with the game: with every system font hidden the loading screen still has its words.
// FIRELINE_FONTS_HIDDEN says the run also hid /usr/share/fonts itself (tests/desktop/hidden_fonts.sh does, where the
// machine lets it); fontconfig is always pointed at a configuration without fonts.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

#include <SDL.h>
#include <gtest/gtest.h>

#include "desktop_host/desktop_host.h"
#include "platform/backend/headless/scenario.h"
#include "platform/backend/sdl/fonts.h"
#include "platform/backend/sdl/offscreen.h"
#include "platform/image/picture.h"
#include "platform/object.h"
#include "platform/ui/graphic.h"
#include "platform/world.h"

namespace {

namespace fs = std::filesystem;
using namespace platform;

struct NoSystemFonts : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        dir = fs::path(testing::TempDir()) / ("fireline_fonts_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        std::ofstream(dir / "fonts.conf") << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
        // Before fontconfig first starts (each test runs in a process of its own).
        setenv("FONTCONFIG_FILE", (dir / "fonts.conf").c_str(), 1);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    }
    void TearDown() override { fs::remove_all(dir); }
};

int differing_pixels(const Picture& a, const Picture& b) {
    int n = 0;
    for (std::size_t i = 0; i + 3 < a.rgba.size() && i + 3 < b.rgba.size(); i += 4)
        if (std::abs(a.rgba[i] - b.rgba[i]) + std::abs(a.rgba[i + 1] - b.rgba[i + 1]) +
                std::abs(a.rgba[i + 2] - b.rgba[i + 2]) >
            60)
            ++n;
    return n;
}

TEST_F(NoSystemFonts, TheLoadingScreenStillHasItsWords) {
    if (std::getenv("FIRELINE_FONTS_HIDDEN")) {
        ASSERT_FALSE(fs::exists("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")) << "the system's fonts show";
    }
    EXPECT_EQ(ui_font_candidates(FIRELINE_ASSET_DIR),
              std::vector<fs::path>{fs::path(FIRELINE_ASSET_DIR) / kBundledUiFont})
        << "only the bundled font is left to draw with";
    EXPECT_TRUE(fs::is_regular_file(fs::path(FIRELINE_ASSET_DIR) / kBundledUiFontLicence))
        << "its licence goes with it";

    SessionConfig cfg;
    cfg.content_dir = FIRELINE_CONTENT_DIR;
    cfg.asset_dir = FIRELINE_ASSET_DIR;
    cfg.data_dir = dir / "data";
    std::ostringstream err;
    ScenarioRunner runner(cfg, err);
    OffscreenTarget target(640, 360);
    ASSERT_TRUE(target.ok()) << SDL_GetError();
    runner.world_hook = [&](World& w) { target.attach(w); };
    ASSERT_EQ(runner.run_text("boot\nframes 120\n"), 0) << err.str();
    World& w = runner.session().world();
    ASSERT_TRUE(w.find("title") && w.find("label"));

    // The same frame drawn twice, with its words and without: what differs is text.
    Picture with, without;
    target.renderer()->render(w);
    ASSERT_TRUE(target.renderer()->read_pixels(with));
    EXPECT_EQ(target.renderer()->ui_font(), fs::path(FIRELINE_ASSET_DIR) / kBundledUiFont);
    for (const char* name : {"title", "label"}) w.find(name)->get<Text>()->text.clear();
    target.renderer()->render(w);
    ASSERT_TRUE(target.renderer()->read_pixels(without));
    EXPECT_GT(differing_pixels(with, without), 300) << "\"FIRELINE\" and \"CONTINUE\" drew no pixels";
    for (const auto& line : w.log().lines()) EXPECT_EQ(line.text.find("font"), std::string::npos) << line.text;
}

// Fontconfig told of one folder of fonts only: what it finds there, and nothing for a script none of them has.
TEST(SystemFonts, AFontIsFoundForCharactersTheInterfaceFontLacksOnlyWhereOneHasThem) {
    const fs::path dir = fs::path(testing::TempDir()) / ("fireline_fc_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "fonts.conf") << "<?xml version=\"1.0\"?>\n<fontconfig><dir>" FIRELINE_ASSET_DIR
                                         "/fonts</dir><cachedir>"
                                      << dir.string() << "</cachedir></fontconfig>\n";
    setenv("FONTCONFIG_FILE", (dir / "fonts.conf").c_str(), 1);
    const fs::path bundled = fs::path(FIRELINE_ASSET_DIR) / kBundledUiFont;
    struct Case {
        const char* what;
        std::u32string chars;
        bool found;
    } cases[] = {
        {"Cyrillic", U"\u0416\u0419", true},   {"Greek and Latin together", U"\u03a9a", true},
        {"a Han character", U"\u674e", false}, {"one Han among Latin", U"ab\u674e", false},
        {"nothing asked", U"", false},
    };
    for (const auto& c : cases) {
        const auto got = system_font_with(c.chars);
        EXPECT_EQ(got.has_value(), c.found) << c.what;
        if (got) {
            EXPECT_EQ(fs::canonical(*got), fs::canonical(bundled)) << c.what;
        }
    }
    EXPECT_EQ(ui_font_candidates(dir / "no-assets"), std::vector<fs::path>{bundled})
        << "a damaged install without its font still finds the system's";
    fs::remove_all(dir);
}

TEST(Utf8Characters, DecodesWhatTheFontIsAskedFor) {
    struct Case {
        std::string text;
        std::u32string want;
    } cases[] = {
        {"Hi", U"Hi"},
        {"\xC3\xA9t\xC3\xA9", U"\u00e9t\u00e9"},
        {"\xE6\x9D\x8E", U"\u674e"},
        {"\xF0\x9F\x94\xA5!", U"\U0001F525!"},
        {"a\xC3", U"a\uFFFD"},     // cut short
        {"\x80z", U"\uFFFDz"},     // a lone continuation byte
        {"\xE6\x41", U"\uFFFDA"},  // a lead byte without its continuation
    };
    for (const auto& c : cases) EXPECT_EQ(utf8_characters(c.text), c.want) << c.text;
}

}  // namespace
