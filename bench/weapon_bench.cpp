// Headless frame cost of the real gun view with a belt-fed gun on full automatic for 60 s of game time:
// every sequence, particle system and shell of the fire loop live.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <sstream>
#include <unistd.h>

#include "platform/backend/headless/scenario.h"

namespace {

namespace fs = std::filesystem;

// Into the gun view on MG1 with unlimited ammunition, loaded, cocked, off safe, finger on the trigger.
const char* kSetup = R"(fresh
pref PrviPut string no
pref vr_Oruzja ints 0,1,2,3,4,5,6,7,8,9,10,11,12
pref checkKontrole bools 0,0,0,0,0,1,1,0,0,0,1,1,1,0,0,1,0,0,0,0
boot
frames 100
tap Canvas/ContinueBtn
frames 3
tap InitMenu/Panel_main-menu2/pos_5
frames 12
tap InitMain/MasterParent/mg1/cover_pivot/cover
tap InitMenuMain/panel_gun_menu/btn_gun_meny_4
frames 20
drag InitMain/MasterParent/mg1/rel_button_pivot/rel_button -180 0 12
frames 5
swipe InitMain/MasterParent/mg1/selector_pivot/lock/selector -80 0
press InitMain/MasterParent/mg1/trigger_pivot/trigger
)";

void BM_BeltFedFullAuto(benchmark::State& state) {
    const fs::path dir = fs::temp_directory_path() / ("fireline-bench-" + std::to_string(::getpid()));
    platform::SessionConfig c{FIRELINE_CONTENT_DIR, FIRELINE_ASSET_DIR, dir, 1920, 1080};
    std::ostringstream err;
    platform::ScenarioRunner runner(c, err);
    if (runner.run_text(kSetup) != 0) {
        state.SkipWithError(("set-up failed: " + err.str()).c_str());
        return;
    }
    platform::World& w = runner.session().world();
    // 60 s of game time at 60 frames a second, the finger held all along.
    constexpr int kFrames = 3600;
    const double start = w.time().time;
    for (auto _ : state) {
        for (int i = 0; i < kFrames; ++i) w.step(1.0 / 60);
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
    state.counters["us_per_frame"] =
        benchmark::Counter(static_cast<double>(kFrames) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
    state.counters["game_seconds"] = w.time().time - start;
    state.counters["sequences"] = static_cast<double>(w.sequence_count());
    runner.session().kill();
    fs::remove_all(dir);
}
BENCHMARK(BM_BeltFedFullAuto)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
