// The desktop cameras, on this machine's real Video4Linux2 devices where it has any.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

#include "platform/backend/v4l2/v4l2_cameras.h"

namespace {

using namespace platform;
namespace fs = std::filesystem;

TEST(V4l2Cameras, TheFirstCaptureDeviceIsFrontAndItsFramesArrive) {
    V4l2Cameras cams;
    // A machine without a usable camera skips instead of failing: here for no nodes, then for
    // nodes that capture nothing, then for a camera that will not open.
    if (cams.nodes().empty()) GTEST_SKIP() << "no /dev/video* device on this machine";
    const auto devices = cams.devices();
    if (devices.empty()) GTEST_SKIP() << "the /dev/video* nodes here capture no pictures (or may not be opened)";
    EXPECT_TRUE(devices[0].front);
    for (std::size_t i = 1; i < devices.size(); ++i) EXPECT_FALSE(devices[i].front) << devices[i].name;

    // The service owns a backend of its own; cams above serves only to find the name that is
    // passed to create.
    CameraService service;
    service.set_backend(std::make_unique<V4l2Cameras>());
    auto feed = service.create(devices[0].name);
    feed->Play();
    if (!feed->isPlaying()) GTEST_SKIP() << "the camera did not open: " << feed->error();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The width stays 0 until a picture has arrived, so the wait ends on a size, an error or the
    // five second deadline, whichever comes first.
    while (feed->width() == 0 && feed->error().empty() && std::chrono::steady_clock::now() < until) {
        service.between_frames();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(feed->error().empty()) << feed->error();
    EXPECT_GT(feed->width(), 0);
    EXPECT_GT(feed->height(), 0);
    feed->Stop();
    EXPECT_FALSE(feed->isPlaying());
}

// Runs everywhere: a folder of look-alike nodes that are no devices lists nothing and opens nothing, with reasons.
TEST(V4l2Cameras, NodesThatAreNoCamerasAreLeftOutAndRefusedClearly) {
    // The process id keeps runs at the same time out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("fireline-v4l2-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // Three names end in a number; videoX and vid do not, so nodes() must drop them.
    for (const char* n : {"video2", "video10", "video0", "videoX", "vid"}) std::ofstream(dir / n) << "not a camera";
    V4l2Cameras cams(dir);
    const auto nodes = cams.nodes();
    ASSERT_EQ(nodes.size(), 3u);
    // Sorted as numbers: 0, 2, 10. Sorted as text, video10 would come before video2 and the last
    // check would fail.
    EXPECT_EQ(nodes[0].filename(), "video0") << "lowest number first";
    EXPECT_EQ(nodes[2].filename(), "video10");
    EXPECT_TRUE(cams.devices().empty()) << "plain files answer no capture query";
    std::string error;
    EXPECT_FALSE(cams.open("camera (" + (dir / "video0").string() + ")", error));
    EXPECT_FALSE(error.empty());
    fs::remove_all(dir);
}

}  // namespace
