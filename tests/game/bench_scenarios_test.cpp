/*
 * Plays each bench script through the headless scenario runner in a throwaway data folder, and
 * expects a zero result and at least one measured frame.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <unistd.h>

#include "platform/backend/headless/scenario.h"
#ifdef FIRELINE_HAS_SDL
#include "platform/backend/sdl/offscreen.h"
#endif

namespace {

namespace fs = std::filesystem;

// Every bench script plays, shortened to a few hundred measured frames, so a bench's set-up cannot rot unseen.
TEST(BenchScripts, EveryOnePlaysToItsEnd) {
    std::vector<fs::path> files;
    for (auto& e : fs::directory_iterator(fs::path(FIRELINE_FIXTURE_DIR) / ".." / ".." / "bench" / "scenarios"))
        if (e.path().extension() == ".scn") files.push_back(e.path());
    // Directory order is unspecified; sorting keeps the run order the same everywhere.
    std::sort(files.begin(), files.end());
    // Without this, an empty scenario folder would pass with nothing played.
    ASSERT_FALSE(files.empty());
    for (const fs::path& f : files) {
        const fs::path data = fs::temp_directory_path() / ("fireline-bench-test-" + std::to_string(::getpid()));
        std::ostringstream err;
        {
            // The inner scope destroys the runner before its data folder is removed, so each
            // script starts from an empty one.
            platform::ScenarioRunner runner({FIRELINE_CONTENT_DIR, FIRELINE_ASSET_DIR, data, 1920, 1080}, err);
            runner.frame_cap = 300;
#ifdef FIRELINE_HAS_SDL
            runner.draw_hook = platform::offscreen_drawing();
#else
            runner.draw_hook = [](platform::World&) {};
#endif
            EXPECT_EQ(runner.run_file(f), 0) << f.filename() << ": " << err.str();
            EXPECT_FALSE(runner.measured().empty()) << f.filename() << " measures nothing";
        }
        // With an error code, a failed clean-up does not throw and end the test.
        std::error_code ec;
        fs::remove_all(data, ec);
    }
}

}  // namespace
