// The camera service over a backend that counts its open streams: frames come in between frames only, and no
// stream is left open once the feeds are stopped or the world is gone.

#include <gtest/gtest.h>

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
        {"each feed stopped", [](std::unique_ptr<World>&, Feeds& feeds) { for (auto& f : feeds) f->Stop(); }},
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

}  // namespace
