#pragma once
// Where the game's read-only data lives: a folder holding content/ (with content/app.json) and assets/, laid out
// as an installed share/fireline. Looked for in order: the folder the player names, <exe>/../share/fireline
// (an installed game, wherever its prefix was moved), <exe>/share/fireline (the build tree's copy). Nothing is
// compiled in, so a moved install or a deleted checkout never leads the game astray.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct GameData {
    std::filesystem::path content, assets;
};

struct GameDataSearch {
    std::optional<GameData> found;
    std::vector<std::filesystem::path> searched;  // in the order looked at
    // "no game data in A, B or C": names every folder searched; empty when found.
    std::string error() const;
};

// given: the player's --content-dir, searched alone when set (a wrong folder is an error, not a reason to guess).
GameDataSearch find_game_data(const std::optional<std::filesystem::path>& given, const std::filesystem::path& exe);
// The running binary's own path (/proc/self/exe), or argv0 made absolute where that cannot be read.
std::filesystem::path executable_path(const char* argv0);

}  // namespace platform
