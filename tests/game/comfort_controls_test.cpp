/*
 * Checks how the desktop's control options and key bindings survive in desktop/controls.json. Each
 * case writes a file by hand into an emptied folder, lets LocalControls read it on construction,
 * and compares the resulting fields, the log and any copy set aside. The round trips instead
 * change a LocalControls, save it and read the file back through a second object on the same
 * folder. Bad content must never stop the loading: it falls back to defaults, for a single value,
 * for the bindings or for the whole file, depending on where the damage is.
 */
#include <filesystem>
#include <unistd.h>

#include <gtest/gtest.h>

#include "desktop_host/local_profile.h"
#include "platform/files/data_folder.h"
#include "platform/log/log.h"

namespace {

namespace fs = std::filesystem;
using namespace fireline;

// The folder is emptied on each call, so cases that share a name do not see the files of the case
// before. The process id separates test processes running side by side.
fs::path fresh(const std::string& name) {
    const fs::path d = fs::path(testing::TempDir()) / ("fireline_controls_" + name + "_" + std::to_string(::getpid()));
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

// Two kinds of bad input are told apart. A value of the wrong type in a readable object only
// leaves its option off, and the file is not set aside. Text that does not parse, or whose top
// level is not an object, counts as damaged and must turn up unchanged in controls.json.damaged.
TEST(ComfortControls, KeptInTheDesktopsOwnFileWithADamagedOneSetAside) {
    struct Case {
        const char* name;
        const char* text;  // null: no file
        bool fire_toggle, column_left, damaged;
    } cases[] = {
        {"none yet", nullptr, false, false, false},
        {"both on", R"({"fireToggle": true, "columnLeft": true})", true, true, false},
        {"one given", R"({"columnLeft": true})", false, true, false},
        {"a value of the wrong kind", R"({"fireToggle": "yes", "columnLeft": 1})", false, false, false},
        {"not JSON", "{fireToggle", false, false, true},
        {"not an object", "[true, true]", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::DataFolder data(fresh("read"));
        // Without a text not even the desktop folder is made, so this case reads from an entirely
        // empty data folder.
        if (c.text) {
            ASSERT_TRUE(data.make_dir("desktop"));
            ASSERT_TRUE(data.write_text("desktop/controls.json", c.text));
        }
        platform::Log log;
        LocalControls controls(&data, log);
        EXPECT_EQ(controls.fire_toggle, c.fire_toggle);
        EXPECT_EQ(controls.column_left, c.column_left);
        EXPECT_EQ(data.read_text("desktop/controls.json.damaged").value_or(""), c.damaged ? c.text : "")
            << "the player's file is kept, not overwritten";
    }
    platform::DataFolder data(fresh("round"));
    platform::Log log;
    {
        // The inner block ends this object before the next one is built, so what the second one
        // shows must have come from the file.
        LocalControls controls(&data, log);
        controls.column_left = true;
        ASSERT_TRUE(controls.save());
    }
    LocalControls again(&data, log);
    EXPECT_TRUE(again.column_left);
    EXPECT_FALSE(again.fire_toggle);
    LocalControls nowhere(nullptr, log);
    nowhere.fire_toggle = true;
    EXPECT_TRUE(nowhere.save()) << "without a data folder the options last for the launch";
}

// The part actions' bindings live in the same file. One that cannot stand (no such key, a fixed control, a
// controller button given as a key, one input for two actions) gives the defaults and a warning; the options
// beside it are kept.
TEST(ComfortControls, BindingsAreKeptAndADamagedSetGivesTheDefaultsAndAWarning) {
    // Every row that parses also sets fireToggle, which lets the test see that rejected bindings
    // do not take the other options with them.
    struct Case {
        const char* name;
        const char* text;
        // "r" is the default, so a rejected set reads back as "r" and only the valid rebinding as
        // "q". In the row with one key twice, "c" collides with the default key of the handle
        // action, which the file does not mention.
        const char* reload_key;  // the magazine action's key read back
        const char* warning;     // a part of the warning; null: none
    } cases[] = {
        {"rebound", R"({"fireToggle": true, "bindings": {"magazine": {"key": "q", "pad": "pad_left"}}})", "q", nullptr},
        {"not JSON", "{\"bindings\": {", "r", "is damaged"},
        {"no such key", R"({"fireToggle": true, "bindings": {"magazine": {"key": "hyper"}}})", "r", "cannot have"},
        {"a tool button's key", R"({"fireToggle": true, "bindings": {"magazine": {"key": "3"}}})", "r", "cannot have"},
        {"a button as a key", R"({"fireToggle": true, "bindings": {"magazine": {"key": "pad_x"}}})", "r",
         "cannot have"},
        {"one key twice", R"({"fireToggle": true, "bindings": {"magazine": {"key": "c"}}})", "r", "to both"},
        {"no such action", R"({"fireToggle": true, "bindings": {"reload": {"key": "q"}}})", "r", "no action"},
        {"not an object", R"({"fireToggle": true, "bindings": ["q"]})", "r", "not an object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::DataFolder data(fresh("bindings"));
        ASSERT_TRUE(data.make_dir("desktop"));
        ASSERT_TRUE(data.write_text("desktop/controls.json", c.text));
        platform::Log log;
        LocalControls controls(&data, log);
        EXPECT_EQ(controls.bindings.by_action.at("magazine").key, c.reload_key);
        // The handle keeps its default "c" in all rows, including the one where the magazine asks
        // for the same key.
        EXPECT_EQ(controls.bindings.by_action.at("handle").key, "c");
        // The warnings are joined into one text, so the expected part may be in any of them, and a
        // valid file must leave it empty.
        std::string warnings;
        for (const auto& l : log.lines())
            if (l.level == platform::LogLevel::warning) warnings += l.text + "\n";
        if (c.warning) {
            EXPECT_NE(warnings.find(c.warning), std::string::npos) << warnings;
        } else {
            EXPECT_EQ(warnings, "");
        }
        // The broken JSON is the exception: nothing can be read from it, so there is no option to
        // keep.
        if (std::string(c.name) != "not JSON") {
            EXPECT_TRUE(controls.fire_toggle) << "the options beside them stay";
        }
    }
    // What is saved reads back.
    platform::DataFolder data(fresh("bindings_round"));
    platform::Log log;
    {
        LocalControls controls(&data, log);
        // Key and pad are changed together on one action; after the reload both must be there,
        // while the untouched magazine action still has its default.
        controls.bindings.by_action["selector"] = {"v", "pad_up"};
        ASSERT_TRUE(controls.save());
    }
    LocalControls again(&data, log);
    EXPECT_EQ(again.bindings.by_action.at("selector").key, "v");
    EXPECT_EQ(again.bindings.by_action.at("selector").pad, "pad_up");
    EXPECT_EQ(again.bindings.by_action.at("magazine").key, "r");
}

}  // namespace
