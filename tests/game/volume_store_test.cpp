/*
 * Checks how the five slider percentages are read from and written to a JSON file that the comfort
 * options also use. One test writes a file by hand, loads it and compares the values, the log and
 * the copy set aside. The other saves through both classes in turn, then loads everything anew
 * from disk. Both work in a real temporary folder, emptied before use.
 */
#include <unistd.h>

#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "desktop_host/local_profile.h"
#include "desktop_host/volume.h"
#include "platform/files/data_folder.h"
#include "platform/log/log.h"

namespace {

namespace fs = std::filesystem;
using namespace fireline;

// Gives an empty folder under the test temp directory. The process id in the name keeps parallel
// runs apart, and removing the folder first clears what an earlier call with the same name left.
fs::path fresh(const std::string& name) {
    const fs::path d = fs::path(testing::TempDir()) / ("fireline_volume_" + name + "_" + std::to_string(::getpid()));
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

// The sliders' places in desktop/controls.json: what is missing or odd reads as 100 with a word in the log, and a
// damaged file is set aside, never overwritten.
TEST(VolumeStore, ReadsEachSliderAndTakesNothingOddForIt) {
    using P = std::array<int, 5>;
    // The percentages stand in the order master, reports, handling, ambience, music, so
    // {"reports": 30, "music": 0} reads as {100, 30, 100, 100, 0}. A 0 is a real setting and is
    // not replaced by 100.
    struct Case {
        const char* name;
        const char* text;  // null: no file
        P percent;
        bool warns, damaged;
    } cases[] = {
        {"none yet", nullptr, {100, 100, 100, 100, 100}, false, false},
        {"the comfort options only", R"({"fireToggle": true})", {100, 100, 100, 100, 100}, false, false},
        {"some set", R"({"volume": {"reports": 30, "music": 0}})", {100, 30, 100, 100, 0}, false, false},
        {"out of range and of the wrong kind",
         R"({"volume": {"master": 130, "handling": "loud", "ambience": 55}})",
         {100, 100, 100, 55, 100},
         true,
         false},
        {"not an object", R"({"volume": 5})", {100, 100, 100, 100, 100}, true, false},
        {"not JSON", "{volume", {100, 100, 100, 100, 100}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::DataFolder data(fresh("read"));
        if (c.text) {
            ASSERT_TRUE(data.make_dir("desktop"));
            ASSERT_TRUE(data.write_text("desktop/controls.json", c.text));
        }
        // A log of its own for each case, so a line in it can only come from this load.
        platform::Log log;
        LocalVolume v(&data, log);
        EXPECT_EQ(v.percent, c.percent);
        EXPECT_EQ(!log.lines().empty(), c.warns);
        // A missing copy reads as an empty string here, so the undamaged cases also prove that
        // nothing was set aside.
        EXPECT_EQ(data.read_text("desktop/controls.json.damaged").value_or(""), c.damaged ? c.text : "");
    }
}

// The volume and the comfort options share the file, each rewriting only its own keys.
TEST(VolumeStore, SavingKeepsTheComfortOptionsAndTheyKeepIt) {
    platform::DataFolder data(fresh("share"));
    platform::Log log;
    {
        LocalControls controls(&data, log);
        controls.fire_toggle = true;
        ASSERT_TRUE(controls.save());
        LocalVolume v(&data, log);
        v.percent = {80, 60, 40, 20, 0};
        ASSERT_TRUE(v.save());
        // This object was loaded before the volume was saved, so its second save has to keep keys
        // it never read itself.
        controls.column_left = true;
        ASSERT_TRUE(controls.save());
    }
    // New objects read the file again, so the values below come from disk and not from the
    // instances that saved them.
    LocalControls controls(&data, log);
    EXPECT_TRUE(controls.fire_toggle);
    EXPECT_TRUE(controls.column_left);
    LocalVolume v(&data, log);
    EXPECT_EQ(v.percent, (std::array<int, 5>{80, 60, 40, 20, 0}));
    const auto doc = nlohmann::json::parse(data.read_text("desktop/controls.json").value_or("{}"));
    EXPECT_EQ(doc["volume"]["handling"], 40) << doc.dump();
    EXPECT_TRUE(log.lines().empty());
}

}  // namespace
