// Which language the game shows and where the choice is kept: the system's language (a window's locale, the
// browser's navigator.language), the player's choice in the settings kept with the desktop profile, English when
// there is no file for either; the host still hands the system's language to Ads as the stored "Language". And
// in German, every text drawn on every screen is German.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "desktop_host/desktop_host.h"
#include "i18n/TextManager.h"
#include "i18n/language_choice.h"
#include "i18n/tx_LOC.h"
#include "platform/backend/headless/scenario.h"
#include "platform/session.h"
#include "platform/store/settings_store.h"
#include "platform/ui/graphic.h"
#include "platform/ui/ui_draw.h"
#include "platform/world.h"
#ifdef FIRELINE_HAS_SDL
#include "platform/backend/sdl/sdl_renderer.h"
#include "platform/ui/text_fit.h"
#endif

namespace {

using namespace platform;
using namespace fireline;
namespace fs = std::filesystem;

// Fixed step, so a test advances game time by frames and not by the clock: frames(3) is 0.05 s.
constexpr double kFrame = 1.0 / 60;

struct Languages : ::testing::Test {
    // The process id keeps test processes running side by side out of each other's profiles. SetUp
    // still clears the directory, as an id can come round again.
    fs::path dir = fs::temp_directory_path() / ("fireline-languages-" + std::to_string(::getpid()));
    std::unique_ptr<Session> session;

    void SetUp() override { fs::remove_all(dir); }
    void TearDown() override {
        // The session goes first, so it never outlives the directory it was given.
        session.reset();
        fs::remove_all(dir);
    }
    // A launch of the real game on the desktop host, as a window with this system language makes it.
    World& launch(const std::string& system_language) {
        // Ends the old session before the new one is built. Assigning over it would have both
        // alive on the same directory for a moment. A World& or GameObject* from an earlier launch
        // is dead after this line.
        session.reset();
        SessionConfig c{FIRELINE_CONTENT_DIR, FIRELINE_ASSET_DIR, dir, 1280, 720, "main"};
        c.system_language = system_language;
        session = std::make_unique<Session>(c);
        EXPECT_TRUE(session->boot([](World& w) {
            return std::make_unique<DesktopHost>(w, DesktopHostOptions{"Ana", ""});
        }));
        // A few frames, so that the scene has started and its labels are written before a test
        // reads them.
        frames(3);
        return session->world();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) session->world().step(kFrame);
    }
    // What the label with this key shows (active or not).
    std::string label(const std::string& key) {
        // Stays "(no label)" when nothing carries the key, which no expected text equals. The walk
        // does not stop at a match, so with several labels on one key the last one visited is
        // returned.
        std::string out = "(no label)";
        session->world().each_object(
            [&](GameObject& o) {
                if (auto* l = o.get<tx_LOC>(); l && l->STRING == key && o.get<Text>()) out = o.get<Text>()->text;
            },
            true);
        return out;
    }
    void write_profile(const nlohmann::json& doc) {
        fs::create_directories(dir / "desktop");
        // The unnamed stream closes at the end of the statement, so the file is complete on disk
        // before a launch can read it. It replaces a whole earlier profile, not single fields.
        std::ofstream(dir / "desktop" / "profile.json") << doc.dump();
    }
    nlohmann::json profile() {
        std::ifstream in(dir / "desktop" / "profile.json");
        // With exceptions off, a missing or broken file parses to a discarded value. Calling
        // value() on that throws, so a test reading a field fails instead of getting the default.
        return nlohmann::json::parse(in, nullptr, false);
    }
};

// Each row starts from an empty directory, so no choice leaks into the next. The last two rows
// hold the middle step: a choice that cannot be used ("xx", or the number 7) falls to the system's
// German, not straight to English.
TEST_F(Languages, TheChoiceThenTheSystemThenEnglish) {
    struct Case {
        const char* what;
        const char* system;
        // Null writes no profile file at all, not a profile with an empty language.
        nlohmann::json profile_language;  // null: the profile has none
        const char* play;                 // what the menu's PLAY button says
    } cases[] = {
        {"a German system", "de", nullptr, "SPIELEN"},
        {"an English system", "en", nullptr, "PLAY"},
        {"no system language (a headless run)", "", nullptr, "PLAY"},
        {"a language without a file", "fr", nullptr, "PLAY"},
        {"the player chose English on a German system", "de", "en", "PLAY"},
        {"the player chose German", "en", "de", "SPIELEN"},
        {"a chosen language without a file gives the system's", "de", "xx", "SPIELEN"},
        {"a damaged choice gives the system's", "de", 7, "SPIELEN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The order matters: end the session, empty its directory, write the profile, then launch,
        // because the language is chosen while the game comes up.
        session.reset();
        fs::remove_all(dir);
        if (!c.profile_language.is_null()) write_profile({{"name", "Ana"}, {"language", c.profile_language}});
        World& w = launch(c.system);
        EXPECT_EQ(label("PLAY"), c.play);
        // The host tells the game the system's language as a phone's does; it is stored and nothing reads it.
        EXPECT_EQ(w.store().get_string("Language", "(none)"), *c.system ? c.system : "(none)");
    }
}

// Follows the choice through three places: the texts on screen, the profile on disk, and a second
// launch. The stored "Language" must not move with it, since that one belongs to the host.
TEST_F(Languages, TheSettingsRowStepsThroughTheLanguagesAndTheProfileKeepsIt) {
    World& w = launch("en");
    GameObject* row = w.find("language");
    ASSERT_NE(row, nullptr);
    w.find("PanelSettings")->set_active(true);
    frames(1);
    EXPECT_EQ(label("SETTINGS"), "SETTINGS");
    EXPECT_EQ(row->child("label")->get<Text>()->text, "English");

    row->send("Next");
    // One frame between the message and the checks lets the labels take up the new table.
    frames(1);
    EXPECT_EQ(row->child("label")->get<Text>()->text, "Deutsch");
    EXPECT_EQ(label("SETTINGS"), "EINSTELLUNGEN") << "the open panel changes at once";
    EXPECT_EQ(label("Game speed"), "Spieltempo");
    // Read back from disk while the game still runs, so the choice has to be saved when it is made
    // and not at exit.
    EXPECT_EQ(profile().value("language", ""), "de");
    EXPECT_EQ(w.store().get_string("Language", ""), "en") << "the stored system language stays the host's";

    // The next launch, still on an English system, comes up in the chosen language.
    World& again = launch("en");
    EXPECT_EQ(label("PLAY"), "SPIELEN");
    // The row is looked up again because launch() destroyed the session that owned the first one.
    // With German showing, one step wraps round to English.
    again.find("language")->send("Next");
    frames(1);
    EXPECT_EQ(label("PLAY"), "PLAY") << "past the last language comes the first";
    EXPECT_EQ(profile().value("language", ""), "en");
}

// These texts are put together by code and not by a label with a key, so label() cannot find them.
// The test looks for words that differ between the two languages instead.
TEST_F(Languages, CodeWrittenTextsFollowALanguageChosenWhileTheyShow) {
    World& w = launch("en");
    GameObject* info = w.find_path("InitMenu/PanelINFO");
    ASSERT_NE(info, nullptr);
    info->set_active(true);
    frames(1);
    std::string controls;
    w.each_object(
        [&](GameObject& o) {
            // Found by an English phrase, so this must run before the switch to German. The path
            // is kept because the phrase is gone afterwards, and the same object is then fetched
            // by it.
            if (auto* t = o.get<Text>(); t && t->text.find("Load or unload") != std::string::npos) controls = o.path();
        },
        false);
    ASSERT_FALSE(controls.empty()) << "the Info panel's controls table";
    choose_language(w, "de");
    frames(1);
    GameObject* table = w.find_path(controls);
    ASSERT_NE(table, nullptr);
    EXPECT_NE(table->get<Text>()->text.find("Laden/Entladen"), std::string::npos) << table->get<Text>()->text;

    // The carousel's description, written by the code from the gun table, follows as well.
    info->set_active(false);
    w.find_path("InitMenu/Panel_main-menu2")->set_active(true);
    // Gives the newly opened panel time to write its description before it is read.
    frames(2);
    const Text* description = w.find("txt_description")->get<Text>();
    // Either word will do, so the test does not depend on which of them the shown gun's
    // description uses.
    auto german = [](const std::string& t) {
        return t.find("KALIBER") != std::string::npos || t.find("PATRONE:") != std::string::npos;
    };
    EXPECT_TRUE(german(description->text)) << description->text;
    choose_language(w, "en");
    frames(1);
    // An empty description would pass this check as well, so the next one asks for an English word
    // too.
    EXPECT_FALSE(german(description->text)) << description->text;
    EXPECT_TRUE(description->text.find("CALIBER") != std::string::npos ||
                description->text.find("CARTRIDGE") != std::string::npos)
        << description->text;
}

// A damaged file for the language asked for is a clear error and loses nothing: the texts already shown stay,
// and with none shown yet English stands in.
TEST(LanguageFallback, ADamagedFileKeepsWhatIsShown) {
    // Passed as the asset directory below, so its Languages/local_de.po is met in place of the
    // content's own file.
    const fs::path over = fs::temp_directory_path() / ("fireline-languages-over-" + std::to_string(::getpid()));
    fs::remove_all(over);
    fs::create_directories(over / "Languages");
    // The closing quote of msgstr is left out on purpose. It is on the second line of the file,
    // which is the line the logged error must name.
    std::ofstream(over / "Languages" / "local_de.po") << "msgid \"PLAY\"\nmsgstr \"SPIELEN\n";
    WorldConfig c{FIRELINE_CONTENT_DIR, over, {}, 1920, 1080};
    c.system_language = "de";
    World w(c);
    // False says the language asked for could not be shown, although English texts are in place by
    // then.
    EXPECT_FALSE(show_language(w));
    EXPECT_EQ(TextManager::GetText("SETTINGS"), "SETTINGS");
    // "Game speed" is not in the damaged file, so finding it shows the whole English table was
    // loaded and not the entry or two read before the error.
    EXPECT_EQ(TextManager::textTable->count("Game speed"), 1u) << "English stands in whole";
    bool said = false;
    for (const auto& l : w.log().lines())
        said |= l.level == LogLevel::error && l.text.find("Languages/local_de is damaged, line 2") != std::string::npos;
    EXPECT_TRUE(said);
    // English is now shown by choice, so the second try at German covers the other case: a failed
    // load must leave the present table as it is.
    choose_language(w, "en");
    choose_language(w, "de");
    EXPECT_EQ(TextManager::textTable->count("Game speed"), 1u) << "the English shown stays";
    fs::remove_all(over);
}

// ---------------------------------------------------------------- every text drawn, in German

// A text drawn is German when it is a German text of the file, or fits one whose places ("{0}", "{part}") hold
// anything; texts without letters (counts, "1 / 13") and the profile's own name are no words to translate.
struct GermanTexts {
    std::set<std::string> texts;
    std::vector<std::regex> patterns;
    explicit GermanTexts(const std::map<std::string, std::string>& table) {
        // Looks for a place after escaping, when {0} has already become \{0\}. Names are
        // lower-case letters and digits only; a place named otherwise would stay literal and match
        // nothing but itself.
        static const std::regex place(R"(\\\{[a-z0-9]+\\\})");
        static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
        for (const auto& [key, text] : table) {
            texts.insert(text);
            if (text.find('{') == std::string::npos) continue;
            // Escaping comes first so that a dot or bracket in a translation stands for itself. In
            // the replacement $& is the matched character, with a backslash put before it. "{0}
            // Treffer" becomes "\{0\} Treffer", and the next step turns that into "[^]* Treffer",
            // which accepts "3 Treffer".
            const std::string escaped = std::regex_replace(text, special, R"(\$&)");
            // [^] matches a line break too, which a dot does not, so a place may hold text of
            // several lines.
            patterns.emplace_back(std::regex_replace(escaped, place, "[^]*"));
        }
        // Languages are listed under their own names, so "English" is right on a German screen.
        for (const auto& l : languages_listed()) texts.insert(l);
        texts.insert("Ana");
    }
    static std::vector<std::string> languages_listed() {
        std::ifstream in(fs::path(FIRELINE_CONTENT_DIR) / "Languages" / "languages.json");
        const auto doc = nlohmann::json::parse(in);
        std::vector<std::string> names;
        for (const auto& l : doc["languages"]) names.push_back(l["name"]);
        return names;
    }
    bool holds(const std::string& shown) const {
        // Bytes from 0x80 up count as letters, so a UTF-8 word such as "Ü" is not passed as
        // wordless. The unsigned char is needed because isalpha is undefined for negative values.
        // An empty text passes here.
        if (std::none_of(shown.begin(), shown.end(), [](unsigned char c) { return std::isalpha(c) || c >= 0x80; }))
            return true;
        // A key cap ("R", "LB") is printed on the key, not translated.
        if (shown.size() <= 2 || texts.count(shown)) return true;
        // The Info panel's controls table: one text a line.
        if (shown.find('\n') != std::string::npos) {
            std::istringstream lines(shown);
            bool all = true;
            // Calls itself for each line, and ends there because a line from getline holds no line
            // break. Blank lines pass. If one line fails, the whole text still gets its chance at
            // the patterns below.
            for (std::string line; std::getline(lines, line);) all = all && (line.empty() || holds(line));
            if (all) return true;
        }
        return std::any_of(patterns.begin(), patterns.end(),
                           [&](const std::regex& p) { return std::regex_match(shown, p); });
    }
};

// Plays one long session through the screens and checks everything drawn on each. The texts are
// also gathered in seen, so the end of the test can prove that the walk got where its steps claim
// to go.
TEST(GermanWalk, EveryTextDrawnOnEveryScreenIsGerman) {
    const fs::path dir = fs::temp_directory_path() / ("fireline-german-walk-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    // Runs of two drills, so the leaderboard's drill tabs show a gun, a time and hits, one and more.
    fs::create_directories(dir / "desktop");
    // Written before boot, under the same name the host below is given; under another name the
    // runs would not be Ana's. One result has 1 hit and the other 3, for the wording of one and of
    // more.
    std::ofstream(dir / "desktop" / "results.json") << R"({"profiles":{"Ana":{
        "mg1":{"Ready":{"best":{"steps":300,"hits":1,"score":80}}},
        "pkm":{"Reload":{"best":{"steps":266,"hits":3,"score":75}}}}}})";
    // Starts at the loading scene, unlike launch(), so that screen is walked as well. The small
    // size is what makes the fitting checks below strict.
    SessionConfig c{FIRELINE_CONTENT_DIR, FIRELINE_ASSET_DIR, dir, 844, 390, "loading"};
    std::ostringstream err;
    ScenarioRunner runner(c, err);
    runner.desktop_host = desktop_host_factory(DesktopHostOptions{"Ana", "https://fireline.example/store"});
    // Language, host, seed and stored values are set ahead of boot, so the game starts with them.
    // A failure stops the test here, with the runner's own message.
    ASSERT_EQ(runner.run_text("language de\nhost desktop\nseed 3\npref PrviPut string no\n"
                              "pref vr_Oruzja ints 0,1,2,3,4,5,6,7,8,9,10,11,12\nboot\nframes 30\n"),
              0)
        << err.str();
    std::ifstream po(fs::path(FIRELINE_CONTENT_DIR) / "Languages" / "local_de.po", std::ios::binary);
    std::stringstream text;
    text << po.rdbuf();
    // Goes through the game's own parser, so quotes and escapes in the file are read as the game
    // reads them.
    const GermanTexts german(parse_language(text.str()).table);

    std::set<std::string> seen;
#ifdef FIRELINE_HAS_SDL
    // On a phone-sized screen every text fits its box with the window's font: smaller where it must, never below
    // 10 px (unless drawn smaller to begin with), and never with a character left out.
    const auto font = font_measure(FIRELINE_ASSET_DIR);
    auto fits = [&](const UiDrawItem& it, const std::string& screen) {
        // A text without a minimum size is not one that shrinks to its box, so there is nothing to
        // check.
        if (!(it.min_font_size > 0)) return;
        const int want = static_cast<int>(std::lround(it.font_size)),
                  least = static_cast<int>(std::lround(it.min_font_size));
        // Width and height are cut down to whole pixels, so the box is never taken as larger than
        // it is.
        const FittedText f = fit_text(it.text, static_cast<int>(it.rect.width()), static_cast<int>(it.rect.height()),
                                      want, least, *font);
        EXPECT_FALSE(f.cut) << screen << ": \"" << it.text << "\" does not fit " << it.object->path() << " ("
                            << it.rect.width() << " x " << it.rect.height() << ") even at " << f.px << " px";
        // The floor is the smaller of 10 and the wanted size: a text meant for 14 px may shrink to
        // 10, one meant for 8 must stay at 8.
        EXPECT_GE(f.px, std::min(want, 10)) << it.text;
        // The Info panel's controls are three columns whose rows must stay side by side: no line of one may wrap.
        const std::string path = it.object->path();
        if (path.find("PanelINFO/controls/") != std::string::npos) {
            // A text with 7 line breaks must come out as exactly 8 lines. One more means a row has
            // wrapped and pushed the rows under it out of step with the other columns.
            EXPECT_EQ(f.lines.size(), static_cast<std::size_t>(std::count(it.text.begin(), it.text.end(), '\n') + 1))
                << path << " wraps: " << f.joined();
        }
    };
#else
    auto fits = [](const UiDrawItem&, const std::string&) {};
#endif
    // Collects the draw list afresh on each call, since the script before it may have changed the
    // whole screen. Its checks do not stop the test, so one run reports every bad text it meets.
    auto check = [&](const std::string& screen) {
        std::vector<UiDrawItem> items;
        collect_ui(runner.session().world(), items);
        int texts = 0;
        for (const auto& it : items) {
            // Fully transparent texts are skipped because the player cannot see them, and they do
            // not count towards the texts found.
            if (it.kind != UiDrawKind::text || it.color.a <= 0) continue;
            ++texts;
            seen.insert(it.text);
            EXPECT_TRUE(german.holds(it.text)) << screen << ": \"" << it.text << "\" (" << it.object->path() << ")";
            fits(it, screen);
        }
        // Without this an empty screen would pass, having no wrong text on it.
        EXPECT_GT(texts, 0) << screen;
    };
    // Each step: a screen to get to, then everything on it is looked at.
    const std::pair<const char*, const char*> steps[] = {
        {"the loading screen", "frames 70\n"},
        {"the menu", "tap Canvas/ContinueBtn\nframes 3\nseconds 1.1\n"},
        {"the Info panel", "tap InitMenu/Panel_main-menu1/btn_info\nframes 2\n"},
        {"the Info panel with fire by a tap",
         "tap InitMenu/PanelINFO/close\nmessage PanelSettings/controls SetFireToggle true\n"
         "tap InitMenu/Panel_main-menu1/btn_info\nframes 2\n"
         "message PanelSettings/controls SetFireToggle false\n"},
        {"the media panel", "tap InitMenu/PanelINFO/close\ntap InitMenu/Panel_main-menu1/btn_media\nframes 2\n"},
        {"the exit panel", "tap InitMenu/PanelMediaMenu/close\ntap InitMenu/Panel_main-menu1/btn_exit\nframes 2\n"},
        {"the leaderboard", "tap InitMenu/PanelEXIT/btn_no\ntap InitMenu/Panel_main-menu1/btn_leaderboard\nframes 3\n"},
        {"a drill's board, one hit", "key right\nframes 2\n"},
        {"a drill's board, hits", "key right\nframes 2\n"},
        {"a drill nobody has run", "key right\nframes 2\n"},
        {"the camera question", "key back\nframes 2\ntap InitMenu/Panel_main-menu1/btn_flash\nframes 3\n"},
        {"the share notice", "key back\nframes 2\ntap InitMenu/Panel_main-menu1/btn_share\nframes 2\n"},
        {"the settings", "seconds 3\ntap InitMenu/Panel_main-menu1/btn_settings\nframes 2\n"},
        {"the sound page", "tap SettingsCanvas/PanelSettings/sound/open\nframes 2\n"},
        {"the keys list",
         "tap SettingsCanvas/PanelSettings/sound/page/close\n"
         "tap SettingsCanvas/PanelSettings/controls/btn_keys\nframes 2\n"},
        {"a key asked for", "tap SettingsCanvas/PanelSettings/keys/row_magazine/key\nframes 2\n"},
        {"a key refused", "key c\nframes 2\n"},
        {"a key kept", "key back\nframes 2\n"},
        {"the defaults back", "tap SettingsCanvas/PanelSettings/keys/btn_defaults\nframes 2\n"},
        {"the carousel",
         "tap SettingsCanvas/PanelSettings/keys/btn_done\nframes 2\ntap SettingsCanvas/PanelSettings/close\n"
         "tap InitMenu/Panel_main-menu1/btn_play\nframes 3\n"},
        {"the more-weapons page", "tap InitMenu/Panel_main-menu2/btn_prev\nframes 3\n"},
        {"a locked gun", "tap InitMenu/Panel_main-menu2/btn_prev\nframes 3\n"},
        {"the reward card",
         "tap InitMenu/Panel_main-menu2/freeOffersButton\nframes 2\n"
         "tap InitMenu/freeOffers/offerVideo/btn_watch\nframes 3\n"},
        {"the gun view with its first caption",
         "key back\nframes 3\nmessage InitMenu/Panel_main-menu2 choose 7\nframes 12\n"},
        {"a tool button's tip", "move InitMenuMain/panel_gun_menu/btn_gun_meny_8\nmoveby 1 1\nframes 2\n"},
        {"the caption for a keyboard", "key t\nframes 3\n"},
        {"the caption for a controller", "key pad_lb\nframes 3\n"},
        {"the range target",
         "key back\nframes 3\nmessage InitMenu/Panel_main-menu2 choose 6\nframes 30\n"
         "tap InitMenuMain/btn_settings\ntap PanelSettings/switch_17\ntap PanelSettings/close\nframes 2\n"},
        {"the drill card, the stoppage drill refused",
         "tap InitMenuMain/drills/btn_drills\nframes 2\ntap InitMenuMain/drills/card/btn_stoppage\nframes 2\n"},
        {"a drill under way", "tap InitMenuMain/drills/card/btn_ready\nframes 40\n"},
        {"a drill's result card",
         "key r\nframes 20\nkey c\nframes 20\nkey f\nframes 5\nkeydown space\nframes 20\n"
         "keyup space\nframes 10\n"},
        {"the stoppage caption",
         "tap InitMenuMain/drills/result/close\ntap InitMenuMain/btn_settings\ntap PanelSettings/switch_4\n"
         "tap PanelSettings/close\nframes 2\ntap InitMenuMain/drills/btn_drills\n"
         "tap InitMenuMain/drills/card/btn_stoppage\nframes 40\nkey r\nframes 20\nkey c\nframes 20\nkey f\nframes 5\n"
         "keydown space\nframes 10\nkeyup space\nframes 10\n"},
    };
    // Each script starts from the screen the one before it left open, often by closing that one
    // first. Adding, moving or dropping a step means checking the next one.
    for (const auto& [screen, script] : steps) {
        SCOPED_TRACE(screen);
        // A script that fails ends the test, because the steps after it would start from the wrong
        // screen.
        ASSERT_EQ(runner.run_text(script), 0) << err.str();
        check(screen);
    }
    // Unlike GermanTexts, the checks from here on spell out German wording. Rewording one of these
    // entries in the language file means changing it here too.
    EXPECT_TRUE(seen.count("Darf Fireline die Kamera verwenden?")) << "the walk reached the host's screens";
    // Only the end is compared, since the number of hits stands in front.
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](const std::string& t) { return t.ends_with(" Treffer"); }))
        << "the walk reached a drill's board";
    // Searched for inside the text, as the words around it depend on the key and on what already
    // uses it.
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](const std::string& t) {
        return t.find("gehört schon zu") != std::string::npos;
    })) << "the walk reached the keys list's refusal";
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](const std::string& t) {
        return t.starts_with("Schritt 1 von");
    })) << "the walk reached the first-use caption";
    // Whole texts, compared exactly with what was drawn, so spaces, quotes and punctuation have to
    // agree.
    for (const char* t : {"PUNKTE", "ÜBUNGEN", "Zeit ab LOS. „Hemmung“ braucht Ladehemmungen an.",
                          "Bereit: von der kalten Waffe zum ersten Treffer", "LETZTE"})
        EXPECT_TRUE(seen.count(t)) << "the walk reached the range and its drills: " << t;
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](const std::string& t) {
        return t.starts_with("Hemmung: Eine");
    })) << "the walk reached the stoppage caption";
    // The session is told to quit before its directory is deleted.
    runner.run_text("quit\n");
    fs::remove_all(dir);
}

}  // namespace
