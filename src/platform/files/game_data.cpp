/*
 * Tests candidate folders in order and stops at the first that holds the game's data. Each folder
 * tried is recorded, which lets error() name them when none fits.
 */
#include "platform/files/game_data.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

// Both parts must be present, so a half-copied folder is passed over.
bool holds_data(const fs::path& dir) {
    std::error_code ec;
    return fs::is_regular_file(dir / "content" / "app.json", ec) && fs::is_directory(dir / "assets", ec);
}

}  // namespace

std::string GameDataSearch::error() const {
    if (found) return {};
    std::string s = "no game data (content/app.json and assets/) in ";
    for (std::size_t i = 0; i < searched.size(); ++i) {
        // The last name is joined with " or ", earlier ones with a comma: three folders read "A, B
        // or C".
        if (i) s += i + 1 == searched.size() ? " or " : ", ";
        s += searched[i].string();
    }
    return s;
}

GameDataSearch find_game_data(const std::optional<fs::path>& given, const fs::path& exe) {
    GameDataSearch r;
    std::vector<fs::path> candidates;
    if (given) {
        candidates.push_back(*given);
    } else {
        // For /opt/g/bin/fireline this tries /opt/g/share/fireline, then
        // /opt/g/bin/share/fireline.
        const fs::path bin = exe.parent_path();
        candidates.push_back(bin.parent_path() / "share" / "fireline");
        candidates.push_back(bin / "share" / "fireline");
    }
    for (const fs::path& c : candidates) {
        std::error_code ec;
        fs::path dir = fs::weakly_canonical(c, ec);
        if (ec) dir = c;
        r.searched.push_back(dir);
        if (holds_data(dir)) {
            r.found = GameData{dir / "content", dir / "assets"};
            break;
        }
    }
    return r;
}

fs::path executable_path(const char* argv0) {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec && !self.empty()) return self;
    return fs::absolute(argv0 ? argv0 : "fireline", ec);
}

}  // namespace platform
