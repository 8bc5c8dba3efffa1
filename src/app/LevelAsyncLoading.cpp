/*
 * Loads the "main" scene in the background and keeps it from activating until one of two handlers
 * lets it through. start() begins the load and shows the progress views; update() counts frames
 * and then starts Check(), which brings up the continue button a frame later. The load's own
 * progress is not consulted, so the button can appear before loading is done.
 */
#include "app/LevelAsyncLoading.h"

#include "host_facade/HostActivity.h"
#include "platform/world.h"

namespace fireline {

using namespace platform;

void LevelAsyncLoading::describe(Describe<LevelAsyncLoading>& d) {
    d.field("loadingProgress", &LevelAsyncLoading::loadingProgress);
    d.field("ContinueBtn", &LevelAsyncLoading::ContinueBtn);
    d.field("LoadingGO", &LevelAsyncLoading::LoadingGO);
    d.field("counter", &LevelAsyncLoading::counter);
    d.field("AdOk", &LevelAsyncLoading::AdOk);
    d.method("nastaviContinueIzAS", &LevelAsyncLoading::nastaviContinueIzAS);
    d.method("OpenScene", &LevelAsyncLoading::OpenScene);
}
FIRELINE_COMPONENT(LevelAsyncLoading)

void LevelAsyncLoading::start() {
    async = world().load_scene_async("main");
    async->allow_activation = false;
    counter = 1;
    if (loadingProgress) loadingProgress->object().set_active(true);
    if (ContinueBtn) ContinueBtn->set_active(false);
    if (LoadingGO) LoadingGO->set_active(true);
}

void LevelAsyncLoading::update() {
    // The bar runs on frames, not on the real load: 0.02 to 0.99 over 98 frames.
    if (counter < 99) {
        counter += 1;
        if (loadingProgress) loadingProgress->set_fill_amount(counter / 100.f);
        return;
    }
    // update() goes on running after the bar is full, so AdOk lets Check() start once instead of
    // on each later frame.
    if (!AdOk) {
        AdOk = true;
        start_sequence(Check());
    }
}

Sequence LevelAsyncLoading::Check() {
    co_await next_frame();
    if (ContinueBtn) ContinueBtn->set_active(true);
}

void LevelAsyncLoading::nastaviContinueIzAS(const std::string&) {
    if (ContinueBtn) ContinueBtn->set_active(false);
    if (async) async->allow_activation = true;
    HostActivity::call(world(), "ShowStartInterstital");
}

void LevelAsyncLoading::OpenScene() {
    if (async) async->allow_activation = true;
    world().log().info("Pozvan OpenScene");
}

}  // namespace fireline
