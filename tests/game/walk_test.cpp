// Walking between the weapon menu and the gun view, as the soak bench's walks do: what the game keeps while it runs
// must not grow with the number of walks.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "desktop_host/desktop_host.h"
#include "platform/backend/headless/scenario.h"
#include "platform/world.h"

namespace {

namespace fs = std::filesystem;

std::string bench_script(const char* name) {
    std::ifstream in(fs::path(FIRELINE_FIXTURE_DIR) / ".." / ".." / "bench" / "soak" / name);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Each walk logs the host's advertisement and score calls: the log in memory keeps the latest lines only.
TEST(Walks, TheLogInMemoryStaysBoundedOverManyWalks) {
    const fs::path data = fs::temp_directory_path() / ("fireline-walks-" + std::to_string(::getpid()));
    std::ostringstream err;
    {
        platform::ScenarioRunner runner({FIRELINE_CONTENT_DIR, FIRELINE_ASSET_DIR, data, 1920, 1080}, err);
        runner.desktop_host = [](platform::World& w) -> std::unique_ptr<platform::Host> {
            return std::make_unique<fireline::DesktopHost>(w, fireline::DesktopHostOptions{});
        };
        ASSERT_EQ(runner.run_text(bench_script("menu.scn")), 0) << err.str();
        // The walk's expectations (a snapshot each) hold on the first and last walks; the rest only walk.
        const std::string checked = bench_script("walk.scn");
        std::string walk;
        std::istringstream lines(checked);
        for (std::string l; std::getline(lines, l);)
            if (!l.starts_with("expect")) walk += l + "\n";
        auto& log = runner.session().world().log();
        ASSERT_EQ(runner.run_text(checked), 0) << err.str();
        const auto walks = [&](int n) {
            for (int i = 0; i < n; ++i) ASSERT_EQ(runner.run_text(walk), 0) << "walk " << i << ": " << err.str();
        };
        walks(500);
        const std::size_t after_500 = log.lines().size();
        walks(500);
        EXPECT_EQ(log.lines().size(), after_500) << "1000 walks keep more log lines than 500";
        EXPECT_LE(log.lines().size(), 1024u);
        ASSERT_EQ(runner.run_text(checked), 0) << err.str();
        // The newest line is the one kept.
        EXPECT_NE(log.lines().back().text.find("host: "), std::string::npos) << log.lines().back().text;
    }
    std::error_code ec;
    fs::remove_all(data, ec);
}

}  // namespace
