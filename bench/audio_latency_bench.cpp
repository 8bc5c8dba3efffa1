// From a pointer press to the first audible sample of the shot, through the OpenAL Soft loopback device.
//
// The game runs at 60 frames a second (735 samples at 44.1 kHz) and the mixer in periods of 256 samples, as the
// low-latency settings ask of a real device. A press lands somewhere inside a frame; the next frame's input step
// sends OnMouseDown, the trigger plays the gunshot, and the next period mixes it. The goal is at most one frame
// plus one period (991 samples). A real sound card adds its own queue of periods on top; the loopback has none.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/audio/audio_source.h"
#include "platform/backend/sdl/openal_device.h"
#include "platform/input/collider.h"
#include "platform/registry.h"
#include "platform/render/camera.h"
#include "platform/res/resources.h"
#include "platform/world.h"

namespace {

using namespace platform;

constexpr int kRate = 44100, kFrame = kRate / 60, kPeriod = 256;
constexpr float kAudible = 0.001f;  // -60 dBFS

struct BenchTrigger : Component {
    AudioClipRef shot;
    static void describe(Describe<BenchTrigger>& d) { d.method("OnMouseDown", &BenchTrigger::OnMouseDown); }
    void OnMouseDown() {
        if (auto* s = object().get<AudioSource>()) s->play_one_shot(shot);
    }
};
FIRELINE_COMPONENT_AS(BenchTrigger, "BenchTrigger", bench_trigger)

void BM_PressToFirstAudibleSample(benchmark::State& state) {
    std::string why;
    auto device = OpenAlDevice::open_loopback(kRate, LoopbackFormat::float32, {}, &why);
    if (!device) {
        state.SkipWithError(why.c_str());
        return;
    }
    OpenAlDevice& dev = *device;
    World w(WorldConfig{FIRELINE_CONTENT_DIR, FIRELINE_ASSET_DIR, {}, 1280, 720});
    w.set_audio(std::move(device));
    w.create_scene("bench");
    w.build({{"name", "Main Camera"}, {"position", {0, 0, -10}}, {"components", {{{"type", "Camera"}}}}}, nullptr, "bench");
    GameObject* gun = w.create_object("trigger");
    auto* col = gun->add<BoxCollider>();
    col->useSpriteBounds = false;
    col->size = {2, 2};
    auto* src = gun->add<AudioSource>();
    src->playOnAwake = false;
    auto* trigger = gun->add<BenchTrigger>();
    trigger->shot = w.resources().audio("sfx/gunshot");
    if (!trigger->shot || !trigger->shot->sound) {
        state.SkipWithError("assets/sfx/gunshot.wav is missing: build the assets target");
        return;
    }
    const Vec2 on_target{640, 360}, away{10, 10};

    std::vector<float> period(static_cast<std::size_t>(kPeriod) * 2);
    std::vector<double> latencies;
    long press_offset = 1;
    for (auto _ : state) {
        // Quiet, released, and just past a frame: sample time 0 is that frame's start.
        src->stop();
        w.input().set_pointer(away, false);
        w.step(1.0 / 60);
        dev.render(period.data(), kPeriod);

        const long press_at = press_offset;  // 1..kFrame samples into the frame
        press_offset = (press_offset + 96) % kFrame + 1;
        long now = 0, next_frame = kFrame;
        bool pressed = false;
        long heard = -1;
        while (heard < 0 && now < 4 * kRate) {
            // Frames due by the start of this period run first: what they start is mixed in it.
            while (next_frame <= now) {
                if (!pressed && press_at <= next_frame) {
                    w.input().set_pointer(on_target, true);
                    pressed = true;
                }
                w.step(1.0 / 60);
                next_frame += kFrame;
            }
            dev.render(period.data(), kPeriod);
            if (pressed)
                for (int i = 0; i < kPeriod; ++i)
                    if (std::abs(period[static_cast<std::size_t>(i) * 2]) > kAudible) {
                        heard = now + i;
                        break;
                    }
            now += kPeriod;
        }
        if (heard < 0) {
            state.SkipWithError("the shot was never heard");
            return;
        }
        latencies.push_back(static_cast<double>(heard - press_at));
    }
    if (latencies.empty()) return;
    double sum = 0;
    for (double l : latencies) sum += l;
    const double mean = sum / static_cast<double>(latencies.size());
    const double worst = *std::max_element(latencies.begin(), latencies.end());
    state.counters["mean_samples"] = mean;
    state.counters["max_samples"] = worst;
    state.counters["mean_ms"] = mean * 1000.0 / kRate;
    state.counters["max_ms"] = worst * 1000.0 / kRate;
    state.counters["goal_samples"] = kFrame + kPeriod;
    state.counters["within_goal"] = worst <= kFrame + kPeriod ? 1 : 0;
}
BENCHMARK(BM_PressToFirstAudibleSample)->Iterations(200)->Unit(benchmark::kMicrosecond);

}  // namespace
