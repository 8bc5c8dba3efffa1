// From a mouse press to the first audible sample of the shot, through the window's own frame loop and a sound
// device that plays on a clock of its own.
//
// The window is SdlFrontEnd on SDL's offscreen driver with the software renderer and vsync asked for, so its loop
// paces itself at 60 frames a second as it does on a machine without vsync. The press is an SDL mouse event
// pushed by another thread at a random moment of a frame; the loop's next frame reads it, sends OnMouseDown, and
// the trigger plays the gunshot. The sound device is OpenAL Soft's loopback, rendered by a thread of its own in
// periods of 256 samples on the wall clock, each played two periods after it is mixed: the queue the game asks of a
// real device (OpenAlDevice's low-latency settings). A sample is heard when its period plays.
//
// The goal is at most one frame plus the device's queue and a period (735 + 3 x 256 = 1503 samples, 34 ms). The
// rows with a slower loop (each frame spending that many milliseconds more) show the loop's share: a bench that
// counted samples on a fixed schedule gave one answer however slow the loop was.

#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/audio/audio_source.h"
#include "platform/backend/sdl/openal_device.h"
#include "platform/backend/sdl/sdl_front_end.h"
#include "platform/input/collider.h"
#include "platform/registry.h"
#include "platform/render/camera.h"
#include "platform/res/resources.h"
#include "platform/world.h"

namespace {

using namespace platform;
using Clock = std::chrono::steady_clock;

constexpr int kRate = 44100, kFrame = kRate / 60, kPeriod = 256, kQueued = 2;
constexpr float kAudible = 0.001f;  // -60 dBFS

struct BenchTrigger : Component {
    AudioClipRef shot;
    static void describe(Describe<BenchTrigger>& d) { d.method("OnMouseDown", &BenchTrigger::OnMouseDown); }
    void OnMouseDown() {
        if (auto* s = object().get<AudioSource>()) s->play_one_shot(shot);
    }
};
FIRELINE_COMPONENT_AS(BenchTrigger, "BenchTrigger", bench_trigger)

// A frame's own work, made longer on purpose.
struct SlowFrame : Component {
    double seconds = 0;
    static void describe(Describe<SlowFrame>&) {}
    void update() override {
        const auto until = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < until) {
        }
    }
};
FIRELINE_COMPONENT_AS(SlowFrame, "SlowFrame", bench_slow_frame)

// Plays the loopback device in real time: each period is mixed when the queue has room and heard kQueued periods
// later. Remembers when the first audible sample since `listen()` is heard.
class DeviceClock {
public:
    explicit DeviceClock(OpenAlDevice& dev) : dev_(dev), thread_([this] { play(); }) {}
    ~DeviceClock() {
        stop_ = true;
        thread_.join();
    }
    void listen() {
        std::lock_guard lock(mutex_);
        heard_.reset();
    }
    std::optional<Clock::time_point> heard() {
        std::lock_guard lock(mutex_);
        return heard_;
    }

private:
    void play() {
        std::vector<float> period(static_cast<std::size_t>(kPeriod) * 2);
        const auto length =
            std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(double(kPeriod) / kRate));
        auto mix_at = Clock::now();
        while (!stop_) {
            std::this_thread::sleep_until(mix_at);
            dev_.render(period.data(), kPeriod);
            const auto plays_at = mix_at + kQueued * length;
            for (int i = 0; i < kPeriod; ++i)
                if (std::abs(period[static_cast<std::size_t>(i) * 2]) > kAudible) {
                    std::lock_guard lock(mutex_);
                    if (!heard_)
                        heard_ = plays_at + std::chrono::duration_cast<Clock::duration>(
                                                std::chrono::duration<double>(double(i) / kRate));
                    break;
                }
            mix_at += length;
        }
    }
    OpenAlDevice& dev_;
    std::mutex mutex_;
    std::optional<Clock::time_point> heard_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

void push_mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.which = 0;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
}

void BM_PressToFirstAudibleSample(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    WindowOptions o;
    o.software_renderer = true;
    o.vsync = true;  // not there in software: the loop paces itself
    o.sound = false;
    SdlFrontEnd fe(o);
    if (!fe.open()) {
        state.SkipWithError("no window on SDL's offscreen driver");
        return;
    }
    std::string why;
    auto device = OpenAlDevice::open_loopback(kRate, LoopbackFormat::float32, {}, &why);
    if (!device) {
        state.SkipWithError(why.c_str());
        return;
    }
    OpenAlDevice& dev = *device;
    World w(WorldConfig{FIRELINE_CONTENT_DIR, FIRELINE_ASSET_DIR, {}, 1280, 720});
    fe.attach(w);
    w.set_audio(std::move(device));
    w.create_scene("bench");
    w.build({{"name", "Main Camera"}, {"position", {0, 0, -10}}, {"components", {{{"type", "Camera"}}}}}, nullptr,
            "bench");
    GameObject* gun = w.create_object("trigger");
    auto* col = gun->add<BoxCollider>();
    col->useSpriteBounds = false;
    col->size = {2, 2};
    auto* src = gun->add<AudioSource>();
    src->playOnAwake = false;
    auto* trigger = gun->add<BenchTrigger>();
    gun->add<SlowFrame>()->seconds = static_cast<double>(state.range(0)) / 1000.0;
    trigger->shot = w.resources().audio("sfx/gunshot");
    if (!trigger->shot || !trigger->shot->sound) {
        state.SkipWithError("assets/sfx/gunshot.wav is missing: build the assets target");
        fe.detach(w);
        return;
    }
    int ww = 0, wh = 0;
    SDL_GetWindowSize(fe.window(), &ww, &wh);

    DeviceClock clock(dev);
    std::mt19937 rnd(7);
    std::vector<double> latencies;
    for (auto _ : state) {
        // Quiet and released; the press comes from the player's side at any moment of a frame.
        src->stop();
        push_mouse(SDL_MOUSEBUTTONUP, ww / 2, wh / 2);
        for (int i = 0; i < 6; ++i) fe.frame(w);
        clock.listen();
        const auto wait = std::chrono::microseconds(std::uniform_int_distribution<int>(0, 16666)(rnd));
        Clock::time_point pressed_at;
        std::thread player([&] {
            std::this_thread::sleep_for(wait);
            pressed_at = Clock::now();
            push_mouse(SDL_MOUSEBUTTONDOWN, ww / 2, wh / 2);
        });
        std::optional<Clock::time_point> heard;
        const auto give_up = Clock::now() + std::chrono::seconds(2);
        while (!(heard = clock.heard()) && Clock::now() < give_up) fe.frame(w);
        player.join();
        if (!heard) {
            state.SkipWithError("the shot was never heard");
            break;
        }
        latencies.push_back(std::chrono::duration<double>(*heard - pressed_at).count() * kRate);
    }
    fe.detach(w);
    if (latencies.empty()) return;
    std::sort(latencies.begin(), latencies.end());
    double sum = 0;
    for (double l : latencies) sum += l;
    const double mean = sum / static_cast<double>(latencies.size());
    const double worst = latencies.back();
    state.counters["mean_ms"] = mean * 1000.0 / kRate;
    state.counters["median_ms"] = latencies[latencies.size() / 2] * 1000.0 / kRate;
    state.counters["max_ms"] = worst * 1000.0 / kRate;
    state.counters["mean_samples"] = mean;
    state.counters["max_samples"] = worst;
    state.counters["goal_samples"] = kFrame + (kQueued + 1) * kPeriod;
    state.counters["within_goal"] = worst <= kFrame + (kQueued + 1) * kPeriod ? 1 : 0;
}
// The extra milliseconds each frame spends: none, then a loop at half speed (30 frames a second).
BENCHMARK(BM_PressToFirstAudibleSample)
    ->ArgName("slower_ms")
    ->Arg(0)
    ->Arg(33)
    ->Iterations(60)
    ->Unit(benchmark::kMillisecond);

}  // namespace
