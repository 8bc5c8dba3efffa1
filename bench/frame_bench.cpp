// Headless frame cost: 500 objects, 100 running sequences, 20 animations, 3 particle systems of 200 particles.

#include <benchmark/benchmark.h>

#include "platform/particles/particle_system.h"
#include "platform/registry.h"
#include "platform/world.h"

namespace {

using namespace platform;

// Load for the sequence scheduler: each turn of the loop suspends once on a timed wait and once
// until the next frame, so both ways of resuming are in the measured cost.
class Ticker : public Component {
public:
    int ticks = 0;
    static void describe(Describe<Ticker>&) {}
    void start() override { start_sequence(run()); }
    Sequence run() {
        // Never returns, so the sequences are still running when they are counted after the timed
        // loop.
        for (;;) {
            co_await wait_seconds(0.05);
            ++ticks;
            co_await next_frame();
        }
    }
};
// The scene document names this type by its string, "Ticker", so it has to be registered.
FIRELINE_COMPONENT(Ticker)

nlohmann::json scene_doc() {
    using nlohmann::json;
    json children = json::array();
    // 497 sprites and the 3 particle systems below make the 500 objects. They stand 25 to a row,
    // half a unit apart; the whole-number division gives the row, so object 496 is at column 21,
    // row 19: x 4.5, y 4.5.
    for (int i = 0; i < 497; ++i) {
        json o = {{"name", "o" + std::to_string(i)},
                  {"position", {(i % 25) * 0.5 - 6, (i / 25) * 0.5 - 5, 0}},
                  {"components", json::array({{{"type", "SpriteRenderer"}, {"sortingOrder", i % 7}}})}};
        if (i < 100) o["components"].push_back({{"type", "Ticker"}});
        // Objects 100 to 119, after the ones with a Ticker, so no object carries both.
        if (i >= 100 && i < 120)
            o["components"].push_back(
                {{"type", "Animation"},
                 {"clip", "bob"},
                 {"clips",
                  json::array(
                      {{{"name", "bob"},
                        {"length", 1.0},
                        {"wrap", "loop"},
                        {"curves",
                         json::array({{{"path", ""},
                                       {"property", "localPosition.y"},
                                       {"keys", json::array({json::array({0, 0}), json::array({0.5, 0.3}),
                                                             json::array({1.0, 0})})}},
                                      {{"path", ""},
                                       {"property", "localEulerAngles.z"},
                                       {"keys", json::array({json::array({0, 0}), json::array({1.0, 90})})}}})}}})}});
        children.push_back(o);
    }
    // 400 particles a second living at least 2 s would pass 200 after about half a second, so the
    // cap sets the count and the load stays level. The last system has simulateInWorld off, so
    // both settings are run.
    for (int i = 0; i < 3; ++i)
        children.push_back({{"name", "fx" + std::to_string(i)},
                            {"components", json::array({{{"type", "ParticleSystem"},
                                                         {"looping", true},
                                                         {"rateOverTime", 400},
                                                         {"maxParticles", 200},
                                                         {"startLifetime", {2, 3}},
                                                         {"startSpeed", {0.5, 1.5}},
                                                         {"gravity", 0.5},
                                                         {"simulateInWorld", i != 2}}})}});
    return {{"name", "bench"}, {"children", children}};
}

void BM_HeadlessFrame(benchmark::State& state) {
    World w;
    w.create_scene("bench");
    w.build(scene_doc(), nullptr, "bench");
    // Warm up until the particle systems are full.
    for (int i = 0; i < 120; ++i) w.step(1.0 / 60);
    // Counted once before timing, so the walk over the objects costs the measured frames nothing.
    std::size_t alive = 0;
    w.each_object([&](GameObject& o) {
        if (auto* ps = o.get<ParticleSystem>()) alive += ps->alive();
    });
    // One iteration is one 60th of a second of game time, stepped without drawing.
    for (auto _ : state) w.step(1.0 / 60);
    state.counters["sequences"] = static_cast<double>(w.sequence_count());
    state.counters["particles"] = static_cast<double>(alive);
}
BENCHMARK(BM_HeadlessFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

// Defines main for the whole program, so only one of the files linked into it may have this line.
BENCHMARK_MAIN();
