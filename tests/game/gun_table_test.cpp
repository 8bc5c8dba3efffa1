/*
 * Holds the gun table to the content it points at. Some tests walk gun_table() and compare it with
 * rows written out here, with the template, art and sound files on disk, and with the lists in the
 * main scene. They read JSON and search it with find_node and component, which return pointers
 * into the parsed tree, so that tree must stay alive while a result is in use. The last tests
 * leave the content folder alone and pass small texts to parse_gun_table, one good row and then
 * damaged input, to pin what is read and what the errors say.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>

#include "guns/gun_table.h"
#include "guns/main_init_bonus.h"
#include "guns/weapon_catalogue.h"

namespace {

using fireline::StringTable;
using nlohmann::json;
namespace fs = std::filesystem;

const fs::path kContent = FIRELINE_CONTENT_DIR;

// A missing file leaves the stream unreadable and parse then throws, so a bad path fails the test
// instead of giving an empty document.
json read_json(const fs::path& path) {
    std::ifstream in(path);
    return json::parse(in);
}

// The first object of a tree (a template or a scene) for which `hit` holds.
const json* find_node(const json& node, const std::function<bool(const json&)>& hit) {
    // This check comes first because the predicates call value(), which throws on anything but an
    // object.
    if (!node.is_object()) return nullptr;
    // A parent is tried before its children, so an outer match wins over one nested inside it.
    if (hit(node)) return &node;
    if (!node.contains("children")) return nullptr;
    for (const auto& child : node["children"])
        if (const json* found = find_node(child, hit)) return found;
    return nullptr;
}

// Null stands both for a node without components and for one that lacks this type, which lets the
// function serve as a yes-or-no test inside find_node.
const json* component(const json& node, const std::string& type) {
    if (!node.is_object() || !node.contains("components")) return nullptr;
    for (const auto& c : node["components"])
        if (c.is_object() && c.value("type", "") == type) return &c;
    return nullptr;
}

// Rows as they were written out in the code before the table moved to
// content/guns.json.
struct OldRow {
    // A function pointer lets weapon and bonus rows share one list, and the table is fetched when
    // the test runs.
    const StringTable& (*table)();
    std::size_t row;
    std::vector<std::string> cells;
};

TEST(GunTable, BuildsTheTablesAsTheyWere) {
    // A blank cell is a single space, not an empty string, and the comparison below is exact.
    const std::string _ = " ";
    const OldRow cases[] = {
        {fireline::weapon_table, 0, {"Colt M1895", "P", "3", "1", "1", _, _, "1", _, _, _, _}},
        {fireline::weapon_table, 4, {"type 99", "P", _, "1", "1", _, _, _, _, _, _, _}},
        {fireline::weapon_table, 7, {"MG4", "P", "1", "1", "1", _, _, _, "1", _, _, _}},
        {fireline::weapon_table, 12, {"Huot", "P", "1", _, "1", _, _, _, _, _, _, _}},
        {fireline::weapon_descriptions,
         0,
         {"M1895",
          "CARTRIGE BELT SIZE: 50\nAction:Gas-operated,lever "
          "actuated\nCALIBER: 6x55SR"}},
        {fireline::weapon_descriptions,
         4,
         {"Type 99",
          "MAGAZINE SIZE: 30\nAction:Gas-operated\nCARTRIDGE: "
          "7.7\u00d758mm Arisaka"}},
        {fireline::weapon_descriptions,
         8,
         {"PKM",
          "CARTRIGE BELT SIZE: 50\nACTION: Gas-operated, open "
          "bolt\nCARTRIDGE: 7.62\u00d754mmR"}},
        {fireline::weapon_descriptions,
         10,
         {"Chauchat",
          "MAGAZINE CURVED, SIZE: 20\nAction:Long recoil with gas "
          "assist\nCALIBER: 8\u00d750mmR"}},
        {fireline::bonus_table, 0, {"R-30 Carbine", "P", "1", "1", "1", _, "1", _, _, _, _, _}},
        {fireline::bonus_table, 1, {"M60", "P", _, "1", "1", _, _, _, _, _, _, _}},
        {fireline::bonus_table, 2, {"RG7 Rotary", "P", "1", _, "1", _, _, _, _, _, _, _}},
        {fireline::bonus_descriptions, 0, {"R-30", "MAGAZINE SIZE: 30\nMODES: Safe, Full Auto\nCALIBER: 5.56 x 45MM"}},
        {fireline::bonus_descriptions,
         2,
         {"RG7",
          "AMMO BOX SIZE: 50\nACTION: Electric, 7 rotating "
          "barrels\nCALIBER: 7.62 x 51MM"}},
    };
    for (const auto& c : cases) {
        // An ASSERT, so that a table that is too short stops the test before the next line indexes
        // past its end.
        ASSERT_LT(c.row, c.table().size());
        EXPECT_EQ(c.table()[c.row], c.cells) << c.cells[0];
    }
    // The cases above sample some of the rows, so the sizes are checked as well; an extra row
    // could otherwise go unnoticed.
    EXPECT_EQ(fireline::weapon_table().size(), static_cast<std::size_t>(fireline::kWeaponCount));
    EXPECT_EQ(fireline::weapon_descriptions().size(), static_cast<std::size_t>(fireline::kWeaponCount));
    EXPECT_EQ(fireline::bonus_table().size(), 3u);
    EXPECT_EQ(fireline::bonus_descriptions().size(), 3u);
    // Twelve cells are the name, nine button cells and two more that must hold a space in every
    // row.
    for (const StringTable* t : {&fireline::weapon_table(), &fireline::bonus_table()})
        for (const auto& row : *t) {
            ASSERT_EQ(row.size(), 12u) << row[0];
            EXPECT_EQ(row[10], " ") << row[0];
            EXPECT_EQ(row[11], " ") << row[0];
        }
}

// Each row points at its art: the template named after it, whose flash is the
// row's, its guide, its menu picture.
TEST(GunTable, EveryRowHasItsTemplateFlashGuideAndPicture) {
    for (const auto& g : fireline::gun_table()) {
        SCOPED_TRACE(g.slug);
        // The slug is the key to the files: x1 would give templates/weapons/x1.json and the folder
        // sprites/weapons/x1.
        const fs::path tpl_path = kContent / "templates" / "weapons" / (g.slug + ".json");
        ASSERT_TRUE(fs::exists(tpl_path));
        const json tpl = read_json(tpl_path);
        EXPECT_EQ(tpl.value("name", ""), g.slug);
        EXPECT_TRUE(fs::is_directory(kContent / "sprites" / "weapons" / g.slug));
        EXPECT_TRUE(fs::exists(kContent / "sprites" / (g.flash_sprite + ".svg")));
        EXPECT_TRUE(fs::exists(kContent / "sprites" / (g.menu_picture + ".svg")));
        // The result points into tpl, which lives to the end of this pass.
        const json* flash = find_node(tpl, [](const json& n) { return n.value("name", "") == "eff_pucaj"; });
        ASSERT_NE(flash, nullptr);
        ASSERT_NE(component(*flash, "ParticleSystem"), nullptr);
        // flash_sprite carries no extension, so the same string serves the .svg lookup above and
        // this comparison.
        EXPECT_EQ(component(*flash, "ParticleSystem")->value("sprite", ""), g.flash_sprite);
        const json* buttons = find_node(tpl, [](const json& n) { return component(n, "gun_tool_buttons") != nullptr; });
        ASSERT_NE(buttons, nullptr);
        const std::string guide = component(*buttons, "gun_tool_buttons")->value("guide", "");
        EXPECT_TRUE(fs::exists(kContent / (guide + ".json"))) << guide;
        EXPECT_GT(g.length_mm, 0);
        EXPECT_FALSE(g.calibre.empty());
    }
}

// Every clip a template names comes from its gun's handling set or its own
// folder: no gun borrows another's.
void sound_fields(const json& node, std::vector<std::string>& out) {
    if (node.is_object()) {
        for (const auto& [key, v] : node.items()) {
            // A string counts as a clip when a .json file of that name exists under sounds. No
            // list of sound field names is needed, so a new field is picked up by itself.
            if (v.is_string() && fs::exists(fs::path(kContent) / "sounds" / (v.get<std::string>() + ".json"))) {
                out.push_back(v.get<std::string>());
            } else {
                // Objects and arrays are walked further; a number, a flag or a string that names
                // no clip ends here and adds nothing.
                sound_fields(v, out);
            }
        }
    } else if (node.is_array()) {
        for (const auto& v : node) sound_fields(v, out);
    }
}

TEST(GunTable, EveryTemplateSoundsItsOwnHandlingSet) {
    for (const auto& g : fireline::gun_table()) {
        SCOPED_TRACE(g.slug);
        EXPECT_TRUE(fs::is_directory(kContent / "sounds" / "weapons" / g.handling)) << g.handling;
        std::vector<std::string> clips;
        sound_fields(read_json(kContent / "templates" / "weapons" / (g.slug + ".json")), clips);
        // Without this floor a template in which no clip was recognised would pass, because the
        // loop below would have nothing to check.
        EXPECT_GE(clips.size(), 4u);
        for (const auto& c : clips) {
            // The closing slash keeps a slug from matching a longer one: weapons/x1/ is not the
            // start of weapons/x10/shot.
            const bool own = c.starts_with("weapons/" + g.slug + "/") || c.starts_with("weapons/" + g.handling + "/");
            EXPECT_TRUE(own) << c;
        }
    }
}

// The report's loudness goes by the calibre: one level per cartridge, the .50
// and 12.7 mm loudest, and the loudest and quietest within 6 dB.
TEST(GunTable, ReportLoudnessGoesByTheCalibre) {
    std::map<std::string, double> by_calibre;
    // These start values take the levels to lie between -100 and 0 dB, as the -17 of the sample
    // row below does.
    double loudest = -100, quietest = 0, heavy = -100;
    for (const auto& g : fireline::gun_table()) {
        SCOPED_TRACE(g.slug);
        // emplace leaves an existing entry alone, so it->second is the level of the first gun of
        // this calibre and later ones are held to it. With -17 stored, a second gun at -18 fails.
        const auto [it, fresh] = by_calibre.emplace(g.calibre, g.report_db);
        EXPECT_EQ(it->second, g.report_db) << "another gun of " << g.calibre << " is at " << it->second;
        loudest = std::max(loudest, g.report_db);
        quietest = std::min(quietest, g.report_db);
        if (g.calibre == ".50 BMG" || g.calibre == "12.7x99mm") heavy = std::max(heavy, g.report_db);
    }
    // With no gun of either heavy calibre, heavy would stay at -100 and this would fail, so the
    // check cannot pass for want of a gun.
    EXPECT_EQ(heavy, loudest);
    for (const auto& [calibre, db] : by_calibre) {
        if (calibre != ".50 BMG" && calibre != "12.7x99mm") {
            EXPECT_LT(db, heavy) << calibre;
        }
    }
    EXPECT_LE(loudest - quietest, 6.0);
}

// tools/content/make_scenes.py lists the templates and pictures in the table's
// order; a row added without running it again shows here.
TEST(GunTable, TheMainSceneListsTheGunsInTableOrder) {
    // The bonus flag is used as the index: 0 collects the ordinary guns, 1 the bonus guns.
    std::vector<std::string> templates[2], pictures[2];
    for (const auto& g : fireline::gun_table()) {
        templates[g.bonus].push_back("templates/weapons/" + g.slug);
        pictures[g.bonus].push_back(g.menu_picture);
    }
    const json scene = read_json(kContent / "scenes" / "main.json");
    const json* init = nullptr;
    const json* menu = nullptr;
    // The two components may sit under different roots, so each search goes on until its first hit
    // and then keeps it.
    for (const auto& root : scene["objects"]) {
        if (!init) init = find_node(root, [](const json& n) { return component(n, "main_init") != nullptr; });
        if (!menu) menu = find_node(root, [](const json& n) { return component(n, "Panel_Main_Menu2") != nullptr; });
    }
    ASSERT_NE(init, nullptr);
    ASSERT_NE(menu, nullptr);
    // Whole lists are compared, so a missing, extra or swapped entry fails.
    EXPECT_EQ((*component(*init, "main_init"))["oruzja"].get<std::vector<std::string>>(), templates[0]);
    EXPECT_EQ((*component(*init, "main_init"))["bonus_oruzja"].get<std::vector<std::string>>(), templates[1]);
    EXPECT_EQ((*component(*menu, "Panel_Main_Menu2"))["Menu_Oruzja"].get<std::vector<std::string>>(), pictures[0]);
    EXPECT_EQ((*component(*menu, "Panel_Main_Menu2"))["Menu_Bonus"].get<std::vector<std::string>>(), pictures[1]);
}

// The raw string keeps \n as two characters, which the JSON parser turns into a line break. The
// damaged cases look up exact pieces of this text, so its spacing matters.
const char* kGoodRow =
    R"({"slug": "x1", "name": "X1", "family": "rifle", "bonus": true,
    "buttons": ["P", " ", " ", " ", " ", " ", " ", " ", " "], "menu": {"short_name": "X", "text": "a\nb\nc"},
    "menu_picture": "menu/weapons/x1", "flash": {"sprite": "weapons/x1/flash", "made_by": "by hand"},
    "calibre": "5.56x45mm", "muzzle_energy_j": 1750, "length_mm": 840, "action": "rifle magazine", "report_db": -17,
    "handling": "x1", "spread": 0.2})";

std::string table_with(const std::string& row) { return R"({"guns": [)" + row + "]}"; }

// Changes the first match. If the piece is not there, find gives npos and replace throws, so a
// case cannot quietly run on an undamaged row.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    text.replace(text.find(from), from.size(), to);
    return text;
}

TEST(GunTable, ReadsARowAndLeavesFieldsItDoesNotKnow) {
    const auto rows = fireline::parse_gun_table(table_with(kGoodRow));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].slug, "x1");
    EXPECT_TRUE(rows[0].bonus);
    EXPECT_EQ(rows[0].menu_text, "a\nb\nc");
    EXPECT_EQ(rows[0].flash_sprite, "weapons/x1/flash");
    EXPECT_EQ(rows[0].length_mm, 840);
    EXPECT_EQ(rows[0].report_db, -17);
    EXPECT_EQ(rows[0].handling, "x1");
    EXPECT_EQ(rows[0].muzzle_energy_j, 1750);
}

TEST(GunTable, ADamagedTableNamesTheRowAndField) {
    struct Case {
        std::string text;
        std::string says;
    };
    // Taking one blank out of the buttons leaves 8 cells, and 84.5 is a number but not a whole
    // one. The appended 7 becomes a second list entry with no slug to show, hence "row 1 (?)".
    const Case cases[] = {
        {table_with(kGoodRow).substr(0, 80), "not valid JSON"},
        {R"({"rows": []})", "no \"guns\" list"},
        {table_with(replaced(kGoodRow, R"("name": "X1", )", "")), "row 0 (x1): \"name\" is missing"},
        {table_with(replaced(kGoodRow, R"("bonus": true)", R"("bonus": "yes")")), "(x1): \"bonus\" has the wrong kind"},
        {table_with(replaced(kGoodRow, R"(["P", " ",)", R"(["P",)")), "(x1): \"buttons\" must have 9 cells"},
        {table_with(replaced(kGoodRow, R"("text": "a\nb\nc")", R"("text": 3)")), "(x1): \"text\" has the wrong kind"},
        {table_with(replaced(kGoodRow, "840", "84.5")), "(x1): \"length_mm\" has the wrong kind"},
        {table_with(replaced(kGoodRow, "-17", R"("-17")")), "(x1): \"report_db\" has the wrong kind"},
        {table_with(replaced(kGoodRow, R"("handling": "x1",)", "")), "(x1): \"handling\" is missing"},
        {table_with(replaced(kGoodRow, "1750", "0")), "(x1): \"muzzle_energy_j\" must be a whole number of joules"},
        {table_with(replaced(kGoodRow, R"("muzzle_energy_j": 1750, )", "")), "(x1): \"muzzle_energy_j\" is missing"},
        {table_with(std::string(kGoodRow) + ", 7"), "row 1 (?): a row must be an object"},
    };
    for (const auto& c : cases) {
        try {
            fireline::parse_gun_table(c.text);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const fireline::GunTableError& e) {
            // A part of the message is enough, so the wording around it may change. An exception
            // of another type is not caught here and fails the test.
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
}

}  // namespace
