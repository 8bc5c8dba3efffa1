#include <filesystem>
#include <unistd.h>

#include <gtest/gtest.h>

#include "desktop_host/local_profile.h"
#include "platform/files/data_folder.h"
#include "platform/log/log.h"

namespace {

namespace fs = std::filesystem;
using namespace fireline;

fs::path fresh(const std::string& name) {
    const fs::path d = fs::path(testing::TempDir()) / ("fireline_controls_" + name + "_" + std::to_string(::getpid()));
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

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

}  // namespace
