// The camera service over a backend that counts its open streams: frames come in between frames only, and no
// stream is left open once the feeds are stopped or the world is gone.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/camera/camera_service.h"
#include "platform/world.h"

namespace {

using namespace platform;

constexpr double kFrame = 1.0 / 60;

// Each stream sends a 200 x 100 frame on every poll; `open` counts the streams alive.
struct CountingBackend final : CameraBackend {
    std::shared_ptr<int> open_streams = std::make_shared<int>(0);

    struct Stream final : CameraStream {
        std::shared_ptr<int> open;
        explicit Stream(std::shared_ptr<int> o) : open(std::move(o)) { ++*open; }
        ~Stream() override { --*open; }
        Poll poll(Picture& out, std::string&) override {
            out.width = 200, out.height = 100;
            out.rgba.assign(200 * 100 * 4, 7);
            return Poll::frame;
        }
    };

    std::vector<CameraDeviceInfo> devices() override { return {{"lid", true}, {"desk", false}}; }
    std::unique_ptr<CameraStream> open(const std::string& name, std::string& error) override {
        if (name != "lid" && name != "desk") {
            error = "no such camera";
            return nullptr;
        }
        return std::make_unique<Stream>(open_streams);
    }
};

TEST(CameraService, FramesArriveOnlyBetweenFrames) {
    World w;
    w.create_scene("test");
    auto backend = std::make_unique<CountingBackend>();
    auto& cams = w.service<CameraService>();
    cams.set_backend(std::move(backend));
    auto feed = cams.create("lid");
    feed->Play();
    ASSERT_TRUE(feed->isPlaying());
    EXPECT_EQ(feed->width(), 0) << "no frame before the next frame starts";
    EXPECT_EQ(feed->version(), 0u);
    w.step(kFrame);
    EXPECT_EQ(feed->width(), 200);
    EXPECT_EQ(feed->height(), 100);
    EXPECT_EQ(feed->version(), 1u);
    w.step(kFrame);
    EXPECT_EQ(feed->version(), 2u) << "one new picture per frame, however often the camera sends";
}

// Stopping, the gun view's stop_all and the world going away (the game quits) each close every stream.
TEST(CameraService, NoStreamOutlivesTheFeedsOrTheWorld) {
    using Feeds = std::vector<std::shared_ptr<WebCamTexture>>;
    struct Case {
        const char* name;
        void (*end)(std::unique_ptr<World>&, Feeds&);
    } cases[] = {
        {"each feed stopped",
         [](std::unique_ptr<World>&, Feeds& feeds) {
             for (auto& f : feeds) f->Stop();
         }},
        {"stop_all", [](std::unique_ptr<World>& w, Feeds&) { w->service<CameraService>().stop_all(); }},
        {"the world goes, the textures stay held", [](std::unique_ptr<World>& w, Feeds&) { w.reset(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto w = std::make_unique<World>();
        w->create_scene("test");
        auto backend = std::make_unique<CountingBackend>();
        const auto open = backend->open_streams;
        w->service<CameraService>().set_backend(std::move(backend));
        Feeds feeds = {w->service<CameraService>().create("lid"), w->service<CameraService>().create("desk")};
        for (auto& f : feeds) f->Play();
        w->step(kFrame);
        EXPECT_EQ(*open, 2);
        c.end(w, feeds);
        EXPECT_EQ(*open, 0);
        for (auto& f : feeds) EXPECT_FALSE(f->isPlaying());
        feeds.clear();  // textures let go after their service: nothing to trip over
    }
}

// A feed stopped while its permission question is up stays shut when the player answers yes; one left waiting opens.
TEST(CameraService, AFeedStoppedWhileAskingDoesNotOpenOnTheAnswer) {
    for (bool stopped : {true, false}) {
        SCOPED_TRACE(stopped ? "stopped while asking" : "left waiting");
        World w;
        w.create_scene("test");
        auto backend = std::make_unique<CountingBackend>();
        const auto open = backend->open_streams;
        auto& cams = w.service<CameraService>();
        cams.set_backend(std::move(backend));
        auto answer = CameraService::Permission::pending;
        cams.set_permission([&] { return answer; });
        auto feed = cams.create("lid");
        feed->Play();
        w.step(kFrame);
        EXPECT_TRUE(feed->waiting());
        if (stopped) feed->Stop();
        answer = CameraService::Permission::allowed;
        for (int i = 0; i < 3; ++i) w.step(kFrame);
        EXPECT_EQ(*open, stopped ? 0 : 1);
        EXPECT_EQ(feed->isPlaying(), !stopped);
        EXPECT_FALSE(feed->waiting());
    }
}

TEST(CameraService, ADeviceThatWillNotOpenSaysWhyAndDoesNotPlay) {
    World w;
    auto& cams = w.service<CameraService>();
    cams.set_backend(std::make_unique<CountingBackend>());
    auto feed = cams.create("gone");
    feed->Play();
    EXPECT_FALSE(feed->isPlaying());
    EXPECT_EQ(feed->error(), "camera gone: no such camera");
    w.step(kFrame);
    EXPECT_EQ(feed->width(), 0);
}

// The synthetic camera moves, but no point of it flickers: over 240 frames (one second on a fast screen) a point
// changes brightness back and forth (by a tenth or more, the darker side below 0.8) at most once. The drift is a
// share of the width, so a small feed stands for any size.
TEST(CameraService, TheTestPatternDriftsWithoutFlashing) {
    World w;
    auto& cams = w.service<CameraService>();
    synthetic_cameras(cams).add({"pattern", true, 320, 180, 0, 0});
    auto feed = cams.create("pattern");
    feed->Play();
    w.step(kFrame);
    ASSERT_EQ(feed->width(), 320);
    const std::size_t n = 320 * 180;
    double lin[256];  // sRGB to linear light
    for (int v = 0; v < 256; ++v) {
        const double c = v / 255.0;
        lin[v] = c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    }
    auto luminance = [&](const Picture& p, std::size_t i) {
        return 0.2126 * lin[p.rgba[i * 4]] + 0.7152 * lin[p.rgba[i * 4 + 1]] + 0.0722 * lin[p.rgba[i * 4 + 2]];
    };
    const Picture first = *feed->picture();
    std::vector<double> ref(n);
    std::vector<int> direction(n, 0), turns(n, 0);
    for (std::size_t i = 0; i < n; ++i) ref[i] = luminance(first, i);
    for (int f = 0; f < 240; ++f) {
        w.step(kFrame);
        const Picture& p = *feed->picture();
        for (std::size_t i = 0; i < n; ++i) {
            const double l = luminance(p, i), d = l - ref[i];
            if (std::abs(d) < 0.1 || std::min(l, ref[i]) >= 0.8) continue;
            const int s = d > 0 ? 1 : -1;
            if (s != direction[i]) ++turns[i], direction[i] = s;
            ref[i] = l;
        }
    }
    // The first change only sets a direction; each later turn is half a flash.
    int most = 0;
    for (int t : turns) most = std::max(most, t - 1);
    EXPECT_LE(most, 2) << "at most one flash (two opposing changes) a second anywhere";
    EXPECT_NE(first.rgba, feed->picture()->rgba) << "the pattern moves";
    EXPECT_GT(std::count_if(turns.begin(), turns.end(), [](int t) { return t > 0; }), 0) << "bar edges pass by";
}

}  // namespace
