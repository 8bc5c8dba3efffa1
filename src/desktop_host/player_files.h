#pragma once
// The desktop game's files outside its data folder, each under the same name in its own folder (README.md,
// "Where your files go"). An older version kept them all in the data folder: the window moves them out once.

#include "platform/files/player_folders.h"

namespace fireline {

inline constexpr platform::PlayerFile kPlayerFilesOutsideData[] = {
    {"window.json", platform::FolderKind::config},            // the window's size (platform/backend/sdl)
    {"fireline-alsoft.conf", platform::FolderKind::config},   // the sound device's settings (OpenAL Soft)
    {"desktop/controls.json", platform::FolderKind::config},  // the comfort options (local_profile.h)
    {"Com*.png", platform::FolderKind::cache},                // the banner pictures (banners/banner_feed.h)
    {"fireline.log", platform::FolderKind::state},            // the game's log and its older half
    {"fireline.log.1", platform::FolderKind::state},
    {"desktop/analytics.log", platform::FolderKind::state},  // the analytics events and their older half
    {"desktop/analytics.old.log", platform::FolderKind::state},
};

}  // namespace fireline
