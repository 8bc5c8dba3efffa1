// The interface texts: the language file rules, bad files, the labels, the manager object, and the English file against
// what the scenes show.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "guns/gun_table.h"
#include "i18n/TextManager.h"
#include "i18n/tx_LOC.h"
#include "platform/input/key_names.h"
#include "platform/session.h"
#include "platform/ui/graphic.h"
#include "platform/world.h"

namespace {

using namespace platform;
using fireline::TextManager;
namespace fs = std::filesystem;

// A world whose resources are the real content with a folder of our own laid over it (the asset folder wins).
struct Texts : ::testing::Test {
    // The process id keeps test programs that run side by side out of each other's files. Tests
    // within one process share this path, which is why SetUp empties it first.
    fs::path dir = fs::temp_directory_path() / ("fireline-i18n-" + std::to_string(::getpid()));
    std::unique_ptr<World> w;

    // The old world is destroyed before the new one is built, so two are never alive at once. Any
    // object pointer taken from label() before this call is dead afterwards.
    void make(const fs::path& over) {
        w.reset();
        w = std::make_unique<World>(WorldConfig{FIRELINE_CONTENT_DIR, over, {}, 1920, 1080});
    }
    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir / "Languages");
        make(dir);
    }
    // The world goes first, so that nothing still uses the folder when it is deleted.
    void TearDown() override {
        w.reset();
        fs::remove_all(dir);
    }
    // Binary mode keeps the bytes as given, which the cases with \r\n line ends and a byte-order
    // mark depend on. The stream is a temporary, so the file is flushed and closed when the
    // statement ends and a load on the next line sees all of it.
    void write(const std::string& name, const std::string& text) {
        std::ofstream(dir / "Languages" / (name + ".po"), std::ios::binary) << text;
    }
    // The level must match exactly, the text only in part. The log is read from the present world,
    // so after make() only lines written since then can match.
    bool logged(LogLevel level, const std::string& part) const {
        for (const auto& l : w->log().lines())
            if (l.level == level && l.text.find(part) != std::string::npos) return true;
        return false;
    }
    // A label as the scene sets one up: a Text and a tx_LOC with its key, on the same object.
    GameObject* label(const std::string& name, const std::string& key, bool active = true) {
        // In a braced json list, a list made up wholly of pairs that begin with a string becomes
        // an object, and other lists become arrays. So the document is an object, while
        // "components" is an array of two objects.
        nlohmann::json doc = {
            {"name", name},
            {"active", active},
            {"components", {{{"type", "Text"}, {"text", "placeholder"}}, {{"type", "tx_LOC"}, {"STRING", key}}}}};
        return w->build(doc, nullptr, "test");
    }
    static std::string shown(GameObject* o) { return o->get<Text>()->text; }
};

// The entries field is the size of the table, not the number of texts that show: a fuzzy or empty
// entry counts although its lookup gives the key, while the header does not count. The fuzzy case
// therefore expects 2 entries, with "A" giving "A" and "B" giving "Beta".
struct FileCase {
    const char* what;
    const char* text;
    std::size_t entries;
    std::vector<std::pair<std::string, std::string>> looks;  // key, what GetText gives
};

TEST_F(Texts, LanguageFileRules) {
    const FileCase cases[] = {
        {"two entries",
         "msgid \"A\"\nmsgstr \"Alpha\"\n\nmsgid \"B\"\nmsgstr \"Beta\"\n",
         2,
         {{"A", "Alpha"}, {"B", "Beta"}, {"C", "C"}}},
        {"no empty line between the entries",
         "msgid \"A\"\nmsgstr \"Alpha\"\nmsgid \"B\"\nmsgstr \"Beta\"\n",
         2,
         {{"A", "Alpha"}, {"B", "Beta"}}},
        {"continued strings join, escapes decode",
         "msgid \"\"\n\"Two \"\n\"lines\"\nmsgstr \"\"\n\"Zwei\\n\"\n\"Zeilen, "
         "\\\"hier\\\"\\t\\\\\"\n",
         1,
         {{"Two lines", "Zwei\nZeilen, \"hier\"\t\\"}}},
        {"the header and comments give no text",
         "# English texts\nmsgid \"\"\nmsgstr \"\"\n\"Language: en\\n\"\n\n#: "
         "scenes/main\n#. a note\nmsgid \"A\"\n"
         "msgstr \"Alpha\"\n",
         1,
         {{"A", "Alpha"}, {"", ""}}},
        {"an empty text shows the key", "msgid \"A\"\nmsgstr \"\"\n", 1, {{"A", "A"}}},
        {"a fuzzy entry shows the key",
         "#, fuzzy\nmsgid \"A\"\nmsgstr \"Alpha?\"\n\nmsgid \"B\"\nmsgstr "
         "\"Beta\"\n",
         2,
         {{"A", "A"}, {"B", "Beta"}}},
        {"a context keeps the same words apart",
         "msgctxt \"menu\"\nmsgid \"A\"\nmsgstr \"Alpha\"\n\nmsgid \"A\"\nmsgstr "
         "\"Aleph\"\n",
         2,
         {{"A", "Aleph"}}},
        {"plural forms show the first",
         "msgid \"gun\"\nmsgid_plural \"guns\"\nmsgstr[0] \"Waffe\"\nmsgstr[1] "
         "\"Waffen\"\n",
         1,
         {{"gun", "Waffe"}}},
        {"Windows line ends and indents",
         "msgid \"A\"\r\n  msgstr \"Alpha\"\r\n\r\nmsgid \"B\"\r\nmsgstr "
         "\"Beta\"\r\n",
         2,
         {{"A", "Alpha"}, {"B", "Beta"}}},
        {"a byte-order mark does not hide the first key",
         "\xEF\xBB\xBFmsgid \"A\"\nmsgstr \"Alpha\"\n",
         1,
         {{"A", "Alpha"}}},
        {"an empty file loads an empty table", "", 0, {{"A", "A"}}},
    };
    // Each case gets a file name of its own but all share one world, so every load also has to
    // replace the table before it. The last case shows this: the empty file must bring the size
    // down to 0 after a case that left 1.
    int n = 0;
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = "case" + std::to_string(n++);
        write(name, c.text);
        // This must stop the test on failure, because the next lines dereference the optional
        // table.
        ASSERT_TRUE(TextManager::LoadLanguage(*w, name));
        EXPECT_EQ(TextManager::textTable->size(), c.entries);
        for (const auto& [key, text] : c.looks) EXPECT_EQ(TextManager::GetText(key), text) << key;
    }
}

// The table is static, so this holds only while no language has been loaded for the world that
// SetUp made. Without a table a lookup must still return its argument, the empty string included.
TEST_F(Texts, LookupWithoutAnyTableGivesTheKey) {
    EXPECT_FALSE(TextManager::textTable.has_value());
    EXPECT_EQ(TextManager::GetText("SIGN IN"), "SIGN IN");
    EXPECT_EQ(TextManager::GetText(""), "");
}

TEST_F(Texts, DamagedFileKeepsTheTextsAndTheLabels) {
    const std::pair<const char*, const char*> damaged[] = {
        {"line 4: the key \"SETTINGS\" is already in the file",
         "msgid \"SETTINGS\"\nmsgstr \"IMPOSTAZIONI\"\n\nmsgid "
         "\"SETTINGS\"\nmsgstr \"OPZIONI\"\n"},
        {"line 2: msgstr: a text must stand in double quotes", "msgid \"CONTINUE\"\nmsgstr \"AVANTI\n"},
        {"line 2: msgstr: a double quote inside a text must be written", "msgid \"A\"\nmsgstr \"Say \"hi\"\"\n"},
        {"line 2: msgstr: unknown escape \\q", "msgid \"A\"\nmsgstr \"\\q\"\n"},
        {"line 1: msgstr before its msgid", "msgstr \"AVANTI\"\n"},
        {"line 4: a continued text with no keyword before it", "msgid \"A\"\nmsgstr \"Alpha\"\n\n\"more\"\n"},
        {"line 2: unknown keyword \"msgtext\"", "msgid \"A\"\nmsgtext \"Alpha\"\n"},
        {"line 1: msgid \"A\" has no msgstr", "msgid \"A\"\n\nmsgid \"B\"\nmsgstr \"Beta\"\n"},
        {"line 3: msgstr twice in one entry", "msgid \"A\"\nmsgstr \"Alpha\"\nmsgstr \"Aleph\"\n"},
        // The old line format: its continued lines are not PO.
        {"line 4: unknown keyword \"New\"", "msgid \"A\"\nmsgstr \"\"\n\nNew guns join.\n"},
    };
    // German is loaded first so that there is something to lose: both the table and a label
    // already showing a translation must come through the failed load unchanged.
    make(FIRELINE_FIXTURE_DIR "/i18n");
    ASSERT_TRUE(TextManager::LoadLanguage(*w, "local_de"));
    GameObject* settings = label("settings", "SETTINGS");
    ASSERT_EQ(shown(settings), "EINSTELLUNGEN");

    // The fixture: the second copy sits after good entries, which must not be half-loaded either.
    EXPECT_FALSE(TextManager::LoadLanguage(*w, "local_damaged"));
    EXPECT_TRUE(logged(LogLevel::error, "Languages/local_damaged is damaged, line 8: the key \"SETTINGS\""));
    EXPECT_EQ(TextManager::GetText("CONTINUE"), "WEITER");
    EXPECT_EQ(shown(settings), "EINSTELLUNGEN");

    for (const auto& [says, text] : damaged) {
        SCOPED_TRACE(says);
        // The parser is also called directly, to show that an error leaves its table empty even
        // where good entries came before the damage, as in the first case.
        EXPECT_TRUE(fireline::parse_language(text).table.empty());
        // The same file is overwritten each round and a new world is made after it is written. The
        // new world also starts its own log, so a message from an earlier round cannot satisfy the
        // check below.
        std::ofstream(dir / "Languages" / "local_it.po", std::ios::binary) << text;
        make(dir);
        // English has to be in place before the damaged file is tried, or the count of "SIGN IN"
        // would say nothing about a table being kept.
        ASSERT_TRUE(TextManager::LoadLanguage(*w, "local_en"));
        EXPECT_FALSE(TextManager::LoadLanguage(*w, "local_it"));
        EXPECT_TRUE(logged(LogLevel::error, std::string("Languages/local_it is damaged, ") + says));
        EXPECT_EQ(TextManager::textTable->count("SIGN IN"), 1u) << "the English table is still whole";
        // The host asking for it falls back to English and stays well.
        TextManager::GetInstance(*w).SetLanguage("local_it");
        EXPECT_EQ(TextManager::textTable->count("SIGN IN"), 1u);
    }
}

TEST_F(Texts, MissingFileKeepsTheTableAndSetLanguageFallsBackToEnglish) {
    make(FIRELINE_FIXTURE_DIR "/i18n");
    ASSERT_TRUE(TextManager::LoadLanguage(*w, "local_de"));
    EXPECT_FALSE(TextManager::LoadLanguage(*w, "local_zz"));
    // An empty name and a name that climbs out of the language folder must give false just as an
    // absent file does, and leave the German table alone.
    EXPECT_FALSE(TextManager::LoadLanguage(*w, ""));
    EXPECT_FALSE(TextManager::LoadLanguage(*w, "../../CMakeLists"));
    // An absent file is logged as a warning, whereas a damaged one is logged as an error.
    EXPECT_TRUE(logged(LogLevel::warning, "no language file Languages/local_zz"));
    EXPECT_EQ(TextManager::GetText("SETTINGS"), "EINSTELLUNGEN");

    TextManager::GetInstance(*w).SetLanguage("local_zz");
    // The German fixture translates this key as "Nur hier" and the English file lacks it. Getting
    // the key back therefore proves that the German table was replaced and not merely added to.
    EXPECT_EQ(TextManager::GetText("Only here"), "Only here") << "English replaced the German table";
    EXPECT_EQ(TextManager::textTable->count("Game speed"), 1u);
}

TEST_F(Texts, LabelsFollowEachLoadAndInactiveOnesCatchUpWhenShown) {
    make(FIRELINE_FIXTURE_DIR "/i18n");
    GameObject* on = label("on", "SETTINGS");
    GameObject* off = label("off", "CONTINUE", false);
    // This key is only in the German file. If a load merged tables instead of replacing them, the
    // label would still say "Nur hier" after the switch to English at the end.
    GameObject* odd = label("odd", "Only here");
    EXPECT_EQ(shown(on), "SETTINGS") << "no table yet: the key itself";
    EXPECT_EQ(shown(off), "placeholder");

    // The host asks by object name; the manager answers next frame and every shown label changes at once.
    TextManager::GetInstance(*w);
    w->post_callback("_LNG", "SetLanguage", std::string("local_de"));
    // The posted call is handled during this step, so the labels can be checked only after it.
    w->step(1.0 / 60);
    EXPECT_EQ(shown(on), "EINSTELLUNGEN");
    EXPECT_EQ(shown(odd), "Nur hier");
    EXPECT_EQ(shown(off), "placeholder") << "hidden labels are not touched";
    off->set_active(true);
    EXPECT_EQ(shown(off), "WEITER");

    // A second language empties the table first: what it lacks falls back to the key.
    ASSERT_TRUE(TextManager::LoadLanguage(*w, "local_en"));
    EXPECT_EQ(shown(on), "SETTINGS");
    EXPECT_EQ(shown(off), "CONTINUE");
    EXPECT_EQ(shown(odd), "Only here");
}

// A tx_LOC that has no Text beside it gives a warning naming the object and the key. The load at
// the end runs with that label still in the world, so refreshing the labels has to cope with it
// too.
TEST_F(Texts, LabelWithoutTextIsReportedNotFatal) {
    nlohmann::json doc = {{"name", "bare"}, {"components", {{{"type", "tx_LOC"}, {"STRING", "SETTINGS"}}}}};
    ASSERT_NE(w->build(doc, nullptr, "test"), nullptr);
    EXPECT_TRUE(logged(LogLevel::warning, "tx_LOC: bare has no Text for \"SETTINGS\""));
    EXPECT_TRUE(TextManager::LoadLanguage(*w, "local_en"));
}

TEST(TextManagerObject, OneManagerThatOutlivesSceneChanges) {
    fs::path dir = fs::temp_directory_path() / ("fireline-i18n-session-" + std::to_string(::getpid()));
    // Clears what an earlier run with the same process id may have left, so that the session boots
    // from an empty folder.
    fs::remove_all(dir);
    Session s(SessionConfig{FIRELINE_CONTENT_DIR, FIRELINE_ASSET_DIR, dir, 1920, 1080, "main"});
    ASSERT_TRUE(s.boot([](World& wd) { return std::make_unique<RecordingHost>(&wd.time().frame); }));
    World& w = s.world();
    ASSERT_TRUE(TextManager::LoadLanguage(w, "local_en"));
    TextManager* first = &TextManager::GetInstance(w);
    EXPECT_EQ(&TextManager::Instance(w), first);
    EXPECT_EQ(w.find("_LNG"), &first->object());
    EXPECT_EQ(TextManager::GetText("SIGN IN"), "SIGN IN");

    ASSERT_TRUE(w.load_scene("loading"));
    w.step(1.0 / 60);
    // The pointer is compared before GetInstance is called again, since that call could otherwise
    // hide a lost manager by making a new one.
    EXPECT_EQ(TextManager::instance.get(), first);
    EXPECT_EQ(&TextManager::GetInstance(w), first);
    // Objects are counted by name because hosts address the manager as "_LNG". A second object of
    // that name would not show in the pointer checks above.
    int managers = 0;
    w.each_object([&](GameObject& o) { managers += o.name() == "_LNG"; });
    EXPECT_EQ(managers, 1);
    s.quit();
    fs::remove_all(dir);
}

// Every text a scene shows has its English entry (as a key, or as the text of a one-line key for texts that span
// lines), and every localized label names a key the English file has.
TEST_F(Texts, EnglishFileCoversEverySceneText) {
    ASSERT_TRUE(TextManager::LoadLanguage(*w, "local_en"));
    // gtest evaluates the streamed message only when the check fails, so front() is not called on
    // an empty log.
    EXPECT_TRUE(w->log().lines().empty()) << w->log().lines().front().text;
    const auto& table = *TextManager::textTable;
    // Holds the English texts beside the keys, because a scene text with line breaks matches the
    // text of its entry and not the key, which is written on one line.
    std::set<std::string> texts;
    for (const auto& [k, t] : table) {
        EXPECT_FALSE(t.empty()) << k;
        texts.insert(t);
    }
    for (const char* scene : {"loading", "main"}) {
        std::ifstream in(fs::path(FIRELINE_CONTENT_DIR) / "scenes" / (std::string(scene) + ".json"));
        ASSERT_TRUE(in) << scene;
        const nlohmann::json doc = nlohmann::json::parse(in);
        std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& o) {
            for (const auto& c : o.value("components", nlohmann::json::array())) {
                const std::string type = c.value("type", "");
                // A label's key must be in the table itself. The looser match against the texts is
                // for Text components only.
                if (type == "tx_LOC") {
                    EXPECT_EQ(table.count(c.value("STRING", "")), 1u) << c.dump();
                }
                if (type != "Text") continue;
                const std::string t = c.value("text", "");
                // Numbers and counters ("0/0", "100%") are not words to translate.
                if (std::none_of(t.begin(), t.end(), [](unsigned char ch) { return std::isalpha(ch); })) continue;
                EXPECT_TRUE(table.count(t) || texts.count(t)) << scene << ": \"" << t << "\" has no English entry";
            }
            for (const auto& ch : o.value("children", nlohmann::json::array())) walk(ch);
        };
        for (const auto& root : doc["objects"]) walk(root);
    }
    // The key has a space where the text has a line break, which is the one-line key form that the
    // scene walk accepts through the set of texts.
    EXPECT_EQ(TextManager::GetText("Ambient sounds, backgrounds and effects are in the settings."),
              "Ambient sounds, backgrounds and effects\nare in the settings.");
}

// ---------------------------------------------------------------- every text shown, in every language file

std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// A file that cannot be opened reads as an empty string, which the parser rejects with an
// exception, so a wrong path fails the test instead of passing as a document with no texts.
nlohmann::json read_json(const fs::path& p) { return nlohmann::json::parse(read_file(p)); }

// Any byte from 0x80 up counts as a letter, so text in other scripts is kept without decoding
// UTF-8. "0/0" and "100%" have none and are left out. The unsigned char parameter matters: isalpha
// is undefined for negative values.
bool has_letters(const std::string& t) {
    return std::any_of(t.begin(), t.end(), [](unsigned char c) { return std::isalpha(c) || c >= 0x80; });
}

// A C++ string literal's text: the escapes the sources use (\n, \", \\, \uXXXX) decoded into UTF-8.
std::string literal(const std::string& body) {
    std::string out;
    for (std::size_t i = 0; i < body.size(); ++i) {
        if (body[i] != '\\' || i + 1 >= body.size()) {
            out += body[i];
            continue;
        }
        const char e = body[++i];
        // Here i stands on the 'u', so the four digits are at i+1 to i+4 and the last of them must
        // still be inside the string.
        if (e == 'u' && i + 4 < body.size()) {
            const unsigned cp = static_cast<unsigned>(std::stoul(body.substr(i + 1, 4), nullptr, 16));
            i += 4;
            if (cp < 0x80) out += static_cast<char>(cp);
            else if (cp < 0x800) out += {static_cast<char>(0xC0 | (cp >> 6)), static_cast<char>(0x80 | (cp & 0x3F))};
            else
                out += {static_cast<char>(0xE0 | (cp >> 12)), static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
                        static_cast<char>(0x80 | (cp & 0x3F))};
        } else {
            // Apart from n and t, the character after the backslash stands for itself, which
            // covers \" and \\.
            out += e == 'n' ? '\n' : e == 't' ? '\t' : e;
        }
    }
    return out;
}

// Every key the game looks up, with where it comes from: the scenes' and templates' labels and plain texts, the
// tool buttons' labels (and their lower-case form in the captions), the guides, the gun table, the controls'
// names and every literal the code hands to GetText or Fill.
std::map<std::string, std::string> keys_shown() {
    std::map<std::string, std::string> keys;
    const fs::path content = FIRELINE_CONTENT_DIR;
    // Texts without letters are dropped. emplace keeps the first place a key was seen, so a
    // failure names one source even when several use the key.
    auto add = [&](const std::string& key, const std::string& where) {
        if (has_letters(key)) keys.emplace(key, where);
    };
    std::function<void(const nlohmann::json&, const std::string&)> walk = [&](const nlohmann::json& o,
                                                                              const std::string& where) {
        if (!o.is_object()) return;
        const auto comps = o.value("components", nlohmann::json::array());
        // Decided over all components before the loop, so it does not matter whether the Text or
        // its tx_LOC is listed first.
        const bool keyed =
            std::any_of(comps.begin(), comps.end(), [](const auto& c) { return c.value("type", "") == "tx_LOC"; });
        for (const auto& c : comps) {
            const std::string type = c.value("type", "");
            if (type == "tx_LOC") add(c.value("STRING", ""), where);
            // A text with words and no key would show in English whatever the language.
            if (type == "Text" && !keyed && has_letters(c.value("text", "")))
                ADD_FAILURE() << where << ": \"" << c.value("text", "") << "\" is shown without a lookup";
            if (type == "gun_tool_buttons")
                for (const auto& l : c.value("labels", nlohmann::json::array())) {
                    // Both spellings are needed as separate keys, because lookup is by the exact
                    // string and the captions use the lower-case one.
                    std::string label = l.get<std::string>(), low = label;
                    std::transform(low.begin(), low.end(), low.begin(),
                                   [](unsigned char ch) { return std::tolower(ch); });
                    add(label, where);
                    add(low, where);
                }
        }
        for (const auto& ch : o.value("children", nlohmann::json::array())) walk(ch, where);
    };
    std::vector<fs::path> docs = {content / "scenes" / "loading.json", content / "scenes" / "main.json"};
    for (const auto& e : fs::recursive_directory_iterator(content / "templates"))
        if (e.path().extension() == ".json") docs.push_back(e.path());
    for (const fs::path& p : docs) {
        const auto doc = read_json(p);
        const std::string where = fs::relative(p, content).string();
        // A template's root is itself an object and is covered by this call. The loop after it
        // covers the roots that a scene lists under "objects", and does nothing for a document
        // without that list.
        walk(doc, where);
        for (const auto& o : doc.value("objects", nlohmann::json::array())) walk(o, where);
    }
    for (const auto& e : fs::directory_iterator(content / "guides")) {
        const auto guide = read_json(e.path());
        for (const auto& step : guide["steps"]) {
            add(step.value("say", ""), e.path().filename().string());
            add(step.value("name", ""), e.path().filename().string());
            // The verb is looked up together with " it", and a step that names no verb counts as
            // "tap", so such a step adds the key "tap it".
            add(step.value("verb", "tap") + " it", e.path().filename().string());
        }
    }
    for (const auto& g : fireline::gun_table()) {
        add(g.name, "guns.json " + g.slug);
        add(g.short_name, "guns.json " + g.slug);
        add(g.menu_text, "guns.json " + g.slug);
    }
    // Keys and buttons by the names the game gives them (single characters and function keys are no words).
    std::vector<std::string> inputs = platform::keyboard_key_names(), pads = platform::pad_button_names();
    // Keyboard keys and pad buttons go through the same filter below: labels of one or two bytes
    // are skipped by size, and longer function keys such as "F10" by the pattern, which must match
    // the whole label.
    inputs.insert(inputs.end(), pads.begin(), pads.end());
    static const std::regex function_key("F[0-9]+");
    for (const auto& n : inputs)
        if (const std::string label = platform::default_key_label(n);
            label.size() > 2 && !std::regex_match(label, function_key))
            add(label, "key_names");
    // Captures a string literal that stands first in the call, even when the call is wrapped onto
    // the next line. The inner group steps over escaped characters, so \" does not end the
    // literal. The raw string needs its own delimiter because the pattern contains a parenthesis
    // followed by a quote.
    const std::regex call(R"re(\b(?:GetText|Fill|tr)\(\s*"((?:[^"\\]|\\.)*)")re");
    for (const auto& e : fs::recursive_directory_iterator(fs::path(FIRELINE_FIXTURE_DIR) / ".." / ".." / "src")) {
        if (e.path().extension() != ".cpp") continue;
        const std::string src = read_file(e.path());
        for (std::sregex_iterator m(src.begin(), src.end(), call), end; m != end; ++m)
            add(literal((*m)[1].str()), e.path().filename().string());
    }
    return keys;
}

// Parses the files directly, without a world, and keys each result by its file name without the
// extension. A new .po file in the folder is checked by the tests below without being listed
// anywhere.
std::map<std::string, fireline::LanguageParse> language_files() {
    std::map<std::string, fireline::LanguageParse> files;
    for (const auto& e : fs::directory_iterator(fs::path(FIRELINE_CONTENT_DIR) / "Languages"))
        if (e.path().extension() == ".po")
            files[e.path().stem().string()] = fireline::parse_language(read_file(e.path()));
    return files;
}

// The places ("{0}", "{part}") a text has, which its translation must keep.
std::multiset<std::string> places(const std::string& t) {
    // A multiset ignores order but counts repeats. A translation of "Step {0} of {1}" may put {1}
    // first, but dropping a place or using one twice makes the sets differ.
    std::multiset<std::string> out;
    static const std::regex place(R"(\{[a-z0-9]+\})");
    for (std::sregex_iterator m(t.begin(), t.end(), place), end; m != end; ++m) out.insert(m->str());
    return out;
}

TEST(LanguageFiles, EveryOneHoldsEveryTextShownWithItsPlaces) {
    const auto keys = keys_shown();
    // Every check below loops over the keys, so an empty walk would pass unnoticed. The lower
    // bound and the two sample keys guard against a source that is no longer found.
    ASSERT_GT(keys.size(), 150u) << "the walk found the texts";
    EXPECT_EQ(keys.count("Allow Fireline to use the camera?"), 1u) << "the host's screens are in the walk";
    EXPECT_EQ(keys.count("Step {0} of {1}: {2} \u2014 {3}"), 1u) << "the code's literals are in the walk";
    const auto files = language_files();
    ASSERT_TRUE(files.count("local_en") && files.count("local_de"));
    for (const auto& [name, file] : files) {
        SCOPED_TRACE(name);
        EXPECT_EQ(file.error, "");
        EXPECT_TRUE(file.warnings.empty());
        for (const auto& [key, where] : keys) {
            auto it = file.table.find(key);
            if (it == file.table.end()) {
                ADD_FAILURE() << where << ": \"" << key << "\" is in no entry of " << name;
                // Without an entry the iterator is at the end and must not be dereferenced, so the
                // remaining checks are skipped for this key while the loop goes on to report
                // others.
                continue;
            }
            EXPECT_FALSE(it->second.empty()) << "\"" << key << "\" has no text in " << name;
            EXPECT_EQ(places(it->second), places(key)) << "\"" << key << "\" -> \"" << it->second << "\"";
        }
    }
}

// The English file shows every label exactly as the scene has it written (line breaks included), and every other
// text as its own key.
TEST(LanguageFiles, EnglishShowsWhatTheScenesSay) {
    // The table is copied out on purpose: at() refers into a temporary map that is gone after this
    // statement, so binding a reference here would dangle.
    const auto en = language_files().at("local_en").table;
    for (const auto& [key, text] : en) {
        // A text passes when it equals its key, or does so once its line breaks are turned into
        // spaces. Any other difference in wording fails.
        std::string flat = text;
        std::replace(flat.begin(), flat.end(), '\n', ' ');
        EXPECT_TRUE(text == key || flat == key) << key;
    }
    std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& o) {
        // Both strings are collected over all components first and compared afterwards, so the
        // order of Text and tx_LOC in the scene is free.
        std::string key, shown;
        for (const auto& c : o.value("components", nlohmann::json::array())) {
            if (c.value("type", "") == "tx_LOC") key = c.value("STRING", "");
            if (c.value("type", "") == "Text") shown = c.value("text", "");
        }
        // Labels whose key is absent are passed over here, since the coverage test above already
        // reports them. The comparison is exact, so a line break moved in the scene but not in the
        // English file fails.
        if (!key.empty() && en.count(key)) {
            EXPECT_EQ(en.at(key), shown) << key;
        }
        for (const auto& ch : o.value("children", nlohmann::json::array())) walk(ch);
    };
    for (const char* scene : {"loading", "main"}) {
        const auto doc = read_json(fs::path(FIRELINE_CONTENT_DIR) / "scenes" / (std::string(scene) + ".json"));
        for (const auto& o : doc["objects"]) walk(o);
    }
}

}  // namespace
