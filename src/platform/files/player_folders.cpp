/*
 * Works out the four base folders from the environment and moves files an older layout left in the
 * data folder to the folder of their kind. The move takes the listed files in turn: each name or
 * pattern is expanded against the data folder, each match is checked at both ends, then renamed or
 * copied. Each match that exists ends up in one of two lists, moved or kept with a reason, and the
 * summary joins these into one log line.
 */
#include "platform/files/player_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <system_error>

#include "platform/files/data_folder.h"

namespace fs = std::filesystem;

namespace platform {
namespace {

const char* kind_name(FolderKind k) {
    switch (k) {
    case FolderKind::data: return "data";
    case FolderKind::config: return "config";
    case FolderKind::cache: return "cache";
    case FolderKind::state: return "state";
    }
    return "data";
}

// An unset, empty or relative variable falls through to the fallback. Both ways end in our own
// folder: /tmp/c gives /tmp/c/fireline.
fs::path xdg_folder(const char* variable, const fs::path& fallback) {
    if (const char* v = std::getenv(variable); v && *v && fs::path(v).is_absolute()) return fs::path(v) / "fireline";
    return fallback / "fireline";
}

// '*' is any run of characters but '/'.
bool matches(std::string_view pattern, std::string_view name) {
    // Only the first '*' is a wildcard; a later one would be part of the tail and compared
    // literally.
    const auto star = pattern.find('*');
    if (star == std::string_view::npos) return pattern == name;
    const auto head = pattern.substr(0, star), tail = pattern.substr(star + 1);
    // The length test comes first so that head and tail cannot share characters: "ab*ba" must not
    // match "aba", which has 3 characters against the 4 needed. It also keeps the unsigned
    // subtractions below from wrapping.
    if (name.size() < head.size() + tail.size() || name.substr(0, head.size()) != head ||
        name.substr(name.size() - tail.size()) != tail)
        return false;
    return name.substr(head.size(), name.size() - head.size() - tail.size()).find('/') == std::string_view::npos;
}

// The names in `old` a pattern stands for (its folder part has no '*').
std::vector<std::string> names_for(const DataFolder& old, const std::string& pattern) {
    // A plain name is returned without looking whether it exists; move_older_layout skips the ones
    // that don't.
    if (pattern.find('*') == std::string::npos) return {pattern};
    const auto slash = pattern.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : pattern.substr(0, slash + 1);
    std::vector<std::string> out;
    for (const auto& entry : old.list(folder.empty() ? "." : folder))
        if (matches(pattern, folder + entry)) out.push_back(folder + entry);
    return out;
}

}  // namespace

const fs::path& PlayerFolders::of(FolderKind k) const {
    switch (k) {
    case FolderKind::data: return data;
    case FolderKind::config: return config;
    case FolderKind::cache: return cache;
    case FolderKind::state: return state;
    }
    return data;
}

PlayerFolders PlayerFolders::from_environment() {
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) home = pw->pw_dir;
    }
    std::error_code ec;
    // With neither HOME nor a password entry, a folder under the working directory stands in. The
    // data folder doesn't use this base; default_data_folder decides it alone.
    const fs::path base = home && *home ? fs::path(home) : fs::current_path(ec) / "fireline-home";
    return {default_data_folder(), xdg_folder("XDG_CONFIG_HOME", base / ".config"),
            xdg_folder("XDG_CACHE_HOME", base / ".cache"), xdg_folder("XDG_STATE_HOME", base / ".local" / "state")};
}

PlayerFolders PlayerFolders::one(const fs::path& dir) { return {dir, dir, dir, dir}; }

std::string FolderMove::summary() const {
    if (moved.empty() && kept.empty()) return {};
    std::string s = "folders: moved " + std::to_string(moved.size()) + " file" + (moved.size() == 1 ? "" : "s") +
                    " of an older version's data folder to where they go now";
    for (std::size_t i = 0; i < moved.size(); ++i) s += (i ? ", " : ": ") + moved[i];
    for (std::size_t i = 0; i < kept.size(); ++i) s += (i ? "; " : "; kept in the data folder: ") + kept[i];
    return s;
}

FolderMove move_older_layout(const PlayerFolders& folders, std::span<const PlayerFile> files) {
    FolderMove out;
    std::error_code ec;
    // Must come before the DataFolder below, whose constructor would create the missing folder.
    if (!fs::is_directory(folders.data, ec)) return out;  // a first run: nothing older to move
    const DataFolder old(folders.data);
    for (const PlayerFile& f : files) {
        const fs::path& to_root = folders.of(f.kind);
        // Without this skip, a kind that shares the data folder would find each file already at
        // its own destination and report it as kept.
        if (to_root.empty() || fs::weakly_canonical(to_root, ec) == old.root()) continue;
        // Opened only when a file is ready to go, because opening it creates the folder.
        std::unique_ptr<DataFolder> to;
        for (const std::string& name : names_for(old, f.name)) {
            // Looks at the entry itself, so a link shows up as a link, even a dangling one, and is
            // reported below instead of passing for a missing file.
            const auto st = fs::symlink_status(old.root() / name, ec);
            if (st.type() == fs::file_type::not_found) continue;
            const auto from = old.resolve(name);
            if (!from || st.type() != fs::file_type::regular) {
                out.kept.push_back(name + " (not a plain file: a link or folder is not followed)");
                continue;
            }
            if (!to) to = std::make_unique<DataFolder>(to_root);
            const auto dest = to->resolve(name);
            if (!dest) {
                out.kept.push_back(name + " (" + to->last_error() + ")");
                continue;
            }
            // rename would silently replace a file already there, so this test has to come before
            // it.
            if (fs::exists(fs::symlink_status(*dest, ec))) {
                out.kept.push_back(name + " (" + kind_name(f.kind) + " has one already)");
                continue;
            }
            const auto slash = name.rfind('/');
            if (slash != std::string::npos && !to->make_dir(name.substr(0, slash))) {
                out.kept.push_back(name + " (" + to->last_error() + ")");
                continue;
            }
            bool ok = std::rename(from->c_str(), dest->c_str()) == 0;
            if (!ok && errno == EXDEV) {
                // Another file system: a whole copy first, then the old one goes.
                const auto bytes = old.read(name);
                // The order matters: the old file is removed only once the copy is read and
                // written, so a failure in either leaves it in place.
                ok = bytes && to->write(name, *bytes) && fs::remove(*from, ec);
            }
            if (ok) out.moved.push_back(name + " -> " + kind_name(f.kind));
            else out.kept.push_back(name + " (could not be moved)");
        }
    }
    return out;
}

}  // namespace platform
