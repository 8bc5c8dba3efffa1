#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

namespace {

namespace fs = std::filesystem;

// The runtime knows nothing of the game: no file under src/platform/ includes a header of the game's folders.
TEST(Layering, TheRuntimeIncludesNoGameHeader) {
    const fs::path src = fs::path(FIRELINE_FIXTURE_DIR) / ".." / ".." / "src";
    const std::regex include(R"(^\s*#\s*include\s*"([^"]+)\")");
    int files = 0;
    for (auto& e : fs::recursive_directory_iterator(src / "platform")) {
        if (!e.is_regular_file()) continue;
        const auto ext = e.path().extension();
        if (ext != ".h" && ext != ".cpp" && ext != ".hpp") continue;
        ++files;
        std::ifstream in(e.path());
        std::string line;
        for (int n = 1; std::getline(in, line); ++n) {
            std::smatch m;
            if (!std::regex_search(line, m, include)) continue;
            const std::string header = m[1];
            // Quoted includes are ours, named from src/: only the runtime's own may appear here.
            if (header.rfind("platform/", 0) == 0) continue;
            const bool game = fs::exists(src / header);
            EXPECT_FALSE(game) << fs::relative(e.path(), src).string() << ":" << n << " includes the game's " << header;
        }
    }
    EXPECT_GT(files, 0) << "no runtime sources under " << src;
}

}  // namespace
