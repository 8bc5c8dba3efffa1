// What the settings store says while the world is made reaches the player: on stderr and in fireline.log.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "platform/session.h"

namespace {

namespace fs = std::filesystem;

TEST(BootLog, ADamagedSettingsFileIsReportedOnStderrAndInTheLogFile) {
    // The process id keeps test processes running side by side out of each other's folders, and a
    // leftover under the same id is deleted first.
    const fs::path dir = fs::temp_directory_path() / ("fireline-bootlog-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "content/scenes");
    fs::create_directories(dir / "data");
    std::ofstream(dir / "content/scenes/empty.json") << R"({"name": "empty", "objects": []})";
    std::ofstream(dir / "data/settings.db") << std::string(4096, 'x');  // not a database

    platform::SessionConfig c;
    c.content_dir = dir / "content";
    c.data_dir = dir / "data";
    c.first_scene = "empty";
    c.log_to_stderr = true;
    // Capturing has to start before the session exists, because the message is expected from the
    // time its world is being made.
    testing::internal::CaptureStderr();
    {
        // The inner block destroys the session before the captured text and the log file are read.
        platform::Session s(c);
        // Booting must succeed in spite of the damaged store.
        ASSERT_TRUE(s.boot(nullptr));
        s.world().log().info("after boot");
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("moved aside"), std::string::npos) << err;
    std::ifstream in(dir / "data/fireline.log");
    std::stringstream file;
    file << in.rdbuf();
    EXPECT_NE(file.str().find("moved aside"), std::string::npos) << file.str();
    // A second copy of the line would make rfind land further on than find.
    EXPECT_EQ(file.str().find("after boot"), file.str().rfind("after boot")) << "no line is written twice";
    EXPECT_LT(file.str().find("moved aside"), file.str().find("after boot")) << "in the order they happened";
    fs::remove_all(dir);
}

}  // namespace
