#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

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

// The game's floors as the build declares them (cmake/source_dirs.cmake), lowest first: folder -> floor number.
std::map<std::string, int> declared_floors(const fs::path& root) {
    std::ifstream in(root / "cmake" / "source_dirs.cmake");
    std::stringstream text;
    text << in.rdbuf();
    const std::string all = text.str();
    const std::size_t at = all.find("set(FIRELINE_GAME_FLOORS");
    std::map<std::string, int> floors;
    if (at == std::string::npos) return floors;
    const std::string list = all.substr(at, all.find(')', at) - at);
    const std::regex quoted("\"([^\"]*)\"");
    int floor = 0;
    for (auto it = std::sregex_iterator(list.begin(), list.end(), quoted); it != std::sregex_iterator();
         ++it, ++floor) {
        std::istringstream folders((*it)[1].str());
        for (std::string f; folders >> f;) floors[f] = floor;
    }
    return floors;
}

// The floor folder a path under src/ belongs to: the longest declared folder that holds it.
std::string floor_folder(const std::map<std::string, int>& floors, const std::string& rel) {
    std::string best;
    for (const auto& [folder, n] : floors)
        if (rel.rfind(folder + "/", 0) == 0 && folder.size() > best.size()) best = folder;
    return best;
}

// Every include of the game runs down: a folder includes its own headers and those of folders on lower floors,
// never a folder above it or beside it on its floor.
TEST(Layering, TheGameIncludesOnlyDownItsFloors) {
    const fs::path root = fs::path(FIRELINE_FIXTURE_DIR) / ".." / "..";
    const fs::path src = root / "src";
    const auto floors = declared_floors(root);
    ASSERT_GT(floors.size(), 5u) << "no FIRELINE_GAME_FLOORS in cmake/source_dirs.cmake";
    const std::regex include(R"(^\s*#\s*include\s*"([^"]+)\")");
    for (auto& e : fs::recursive_directory_iterator(src)) {
        if (!e.is_regular_file()) continue;
        const auto ext = e.path().extension();
        if (ext != ".h" && ext != ".cpp") continue;
        const std::string rel = fs::relative(e.path(), src).generic_string();
        if (rel.rfind("platform/", 0) == 0 || rel.find('/') == std::string::npos) continue;  // runtime, entry points
        const std::string from = floor_folder(floors, rel);
        const bool sample = rel.rfind("sample/", 0) == 0;
        EXPECT_TRUE(sample || !from.empty()) << rel << " is in no folder of FIRELINE_GAME_FLOORS";
        std::ifstream in(e.path());
        std::string line;
        for (int n = 1; std::getline(in, line); ++n) {
            std::smatch m;
            if (!std::regex_search(line, m, include)) continue;
            const std::string header = m[1];
            if (header.rfind("platform/", 0) == 0 || !fs::exists(src / header)) continue;
            const std::string to = floor_folder(floors, header);
            const std::string where = rel + ":" + std::to_string(n) + " includes " + header;
            if (sample && header.rfind("sample/", 0) != 0) {
                ADD_FAILURE() << where << ": the runtime's sample uses the runtime alone";
                continue;
            }
            if (sample || to == from) continue;
            ASSERT_FALSE(to.empty()) << where << ", which is in no folder of FIRELINE_GAME_FLOORS";
            EXPECT_LT(floors.at(to), floors.at(from))
                << where << ": " << to << " is not on a floor below " << from
                << " (reach a higher floor by name or through a hook; see docs/architecture.md)";
        }
    }
}

}  // namespace
