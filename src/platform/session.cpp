/*
 * Builds a World from the config, boots it into its first scene and ends it in one of two ways.
 * Booting sets up the log, host, mix and hook in that order before the scene loads, so its objects
 * find them in place. Quitting tells the objects and saves the settings, while killing just
 * abandons the world and frees it.
 */
#include "platform/session.h"

#include <fstream>

#include "platform/audio/audio_mix.h"
#include "platform/files/data_folder.h"
#include "platform/res/resources.h"
#include "platform/store/settings_store.h"

namespace platform {

Session::~Session() {
    // Going out of scope counts as a quit, with its save; call kill() first to avoid that.
    if (world_) quit();
}

namespace {

// The mix's groups and their staging, from content/app.json's "mix" list.
void configure_mix(World& w, const std::filesystem::path& content_dir) {
    std::ifstream in(content_dir / "app.json");
    if (!in) return;
    // With exceptions turned off, bad JSON comes back as a discarded value.
    const auto doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        w.log().warning("app.json does not parse; the mix is left flat");
        return;
    }
    if (doc.contains("mix")) w.service<AudioMix>().configure(doc["mix"], w.log());
}

}  // namespace

std::string Session::first_scene() const {
    // The config wins over app.json; a missing file, bad JSON or a name of the wrong type gives
    // "main".
    if (!config_.first_scene.empty()) return config_.first_scene;
    std::ifstream in(config_.content_dir / "app.json");
    if (!in) return "main";
    try {
        auto doc = nlohmann::json::parse(in);
        return doc.value("firstScene", std::string("main"));
    } catch (const std::exception&) {
        return "main";
    }
}

bool Session::boot(const HostFactory& host, const WorldHook& hook) {
    if (world_) kill();
    // The fields are filled by position, so this order must follow WorldConfig's.
    WorldConfig wc{config_.content_dir,   config_.asset_dir,   config_.data_dir,        config_.screen_width,
                   config_.screen_height, config_.banner_feed, config_.build_budget_ms, config_.wait_for_off_frame,
                   config_.config_dir,    config_.cache_dir,   config_.state_dir,       config_.system_language,
                   config_.board_server};
    world_ = std::make_unique<World>(wc);
    Log& log = world_->log();
    log.set_stderr(config_.log_to_stderr);
    log.set_stdout(config_.log_to_stdout);
    // Through the state folder's checks: a log name resolving out of it (a planted link) is not opened.
    if (DataFolder* state = world_->state_folder())
        if (const auto file = state->resolve("fireline.log")) log.open_file(*file, 512 * 1024);
    if (host) world_->set_host(host(*world_));
    configure_mix(*world_, config_.content_dir);
    if (hook) hook(*world_);
    const std::string scene = first_scene();
    // On failure the world stays, so running() is still true and its log can be read.
    if (!world_->load_scene(scene)) return false;
    return true;
}

void Session::quit() {
    if (!world_) return;
    World& w = *world_;
    // Gathered first, so handlers that create objects do not disturb the walk.
    std::vector<GameObject*> all;
    w.each_object([&](GameObject& o) { all.push_back(&o); }, false);
    for (GameObject* o : all) o->send("OnApplicationQuit", {}, false);
    w.guarded("host on quit", [&] { w.host().on_quit(); });
    // Saved last, to include settings changed by the quit handlers.
    w.store().save();
    world_.reset();
}

void Session::kill() {
    if (!world_) return;
    world_->abandon();
    world_.reset();
}

}  // namespace platform
