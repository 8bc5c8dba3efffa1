#pragma once
// Where the player's files live: XDG's four base folders, each with a "fireline" folder of ours. data holds what
// is the player's (the settings store, profiles, scores, avatars), config what this computer is set to (controls,
// window, sound device settings), cache what can be fetched again (banner pictures), state the logs.
// --data-dir puts all four in one folder.

#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace platform {

enum class FolderKind { data, config, cache, state };

struct PlayerFolders {
    std::filesystem::path data, config, cache, state;

    const std::filesystem::path& of(FolderKind k) const;
    // From XDG_DATA_HOME, XDG_CONFIG_HOME, XDG_CACHE_HOME and XDG_STATE_HOME (a relative one is ignored, as XDG
    // asks), else ~/.local/share, ~/.config, ~/.cache and ~/.local/state.
    static PlayerFolders from_environment();
    static PlayerFolders one(const std::filesystem::path& dir);
};

// A file (or, with a '*', files: it stands for any run of characters without '/') of the data folder that an
// older version kept there and that now belongs in another folder, under the same name.
struct PlayerFile {
    const char* name;
    FolderKind kind;
};

struct FolderMove {
    std::vector<std::string> moved;  // "window.json -> config"
    std::vector<std::string> kept;   // left where they were, with why
    // One line for the log; empty when there was nothing to move.
    std::string summary() const;
};

// Moves what an older version left in the data folder to where each file goes now, once: file by file, never
// over a file already there, never through a link (both folders' own checks, platform/files/data_folder.h), and
// across file systems by copy then remove. A file that cannot move stays where it was, so nothing is lost; with
// nothing left to move a second run does nothing.
FolderMove move_older_layout(const PlayerFolders& folders, std::span<const PlayerFile> files);

}  // namespace platform
