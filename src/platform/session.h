#pragma once
// One launch of the game: a world made from content, booted into its first scene, and its end (quit or crash).

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/world.h"

namespace platform {

struct SessionConfig {
    std::filesystem::path content_dir;
    std::filesystem::path asset_dir;
    std::filesystem::path data_dir;
    int screen_width = 1920;
    int screen_height = 1080;
    // Empty: the "firstScene" of content/app.json.
    std::string first_scene;
    bool log_to_stderr = false;
    bool log_to_stdout = false;
    // Passed to the world: see WorldConfig::banner_feed.
    std::string banner_feed;
    // See WorldConfig::build_budget_ms (windows set one; headless runs stay repeatable without).
    double build_budget_ms = 0;
    // See WorldConfig::wait_for_off_frame (windows clear it).
    bool wait_for_off_frame = true;
    // See WorldConfig: empty, the data folder. The log, fireline.log, goes in the state folder.
    std::filesystem::path config_dir, cache_dir, state_dir;
    // See WorldConfig::system_language.
    std::string system_language;
    // See WorldConfig::board_server.
    std::string board_server;
};

class Session {
public:
    using HostFactory = std::function<std::unique_ptr<Host>(World&)>;
    // Called on every new world before its first scene loads (front ends attach audio and renderers here).
    using WorldHook = std::function<void(World&)>;

    explicit Session(SessionConfig config) : config_(std::move(config)) {}
    ~Session();

    // Makes the world and loads the first scene. False (with a logged error) when the scene cannot load.
    bool boot(const HostFactory& host, const WorldHook& hook = {});
    // The player quits: every object hears "OnApplicationQuit", the settings store is flushed, the world ends.
    void quit();
    // The process dies: nothing more is written.
    void kill();

    bool running() const { return world_ != nullptr; }
    World& world() { return *world_; }
    SessionConfig& config() { return config_; }
    std::string first_scene() const;

private:
    SessionConfig config_;
    std::unique_ptr<World> world_;
};

}  // namespace platform
