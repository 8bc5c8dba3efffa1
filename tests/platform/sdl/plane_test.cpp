/*
 * Draws PlaneRenderer quads in an offscreen world and reads pixels back to see which part of a
 * texture reaches which point. One test uses a fixed two-coloured picture, upright and turned; the
 * other a camera feed whose frames arrive over several draws, with the renderer's upload count
 * showing when a texture was written.
 */
#include "platform/camera/camera_service.h"
#include "platform/render/plane_renderer.h"
#include "sdl_fixture.h"

namespace fireline_test {
namespace {

constexpr Rgb kRed{255, 0, 0}, kBlue{0, 0, 255};

// A picture whose left half is red and right half blue.
struct HalvesTexture : Texture {
    std::shared_ptr<Picture> pic = std::make_shared<Picture>();
    std::uint64_t v = 1;
    HalvesTexture() {
        pic->width = 200, pic->height = 100;
        pic->rgba.resize(200 * 100 * 4);
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 200; ++x) {
                // Rows follow one another at four bytes a pixel: x 100 on row 1 starts at byte
                // (200 + 100) * 4 = 1200, that row's first blue pixel.
                std::uint8_t* p = &pic->rgba[static_cast<std::size_t>(y * 200 + x) * 4];
                p[0] = x < 100 ? 255 : 0, p[1] = 0, p[2] = x < 100 ? 0 : 255, p[3] = 255;
            }
    }
    std::shared_ptr<const Picture> picture() const override { return pic; }
    std::uint64_t version() const override { return v; }
};

// The plane is 4 units wide and 2 high around the origin. The world owns the object, so the
// returned pointer must not outlive it.
PlaneRenderer* plane(World& w, float turn) {
    GameObject* o = w.build({{"name", "plane"},
                             {"rotation", {0, 0, turn}},
                             {"components", {{{"type", "PlaneRenderer"}, {"size", {4, 2}}}}}},
                            nullptr, "test");
    return o->get<PlaneRenderer>();
}

// The plane reaches from -2 to 2, so points one unit either side of the middle lie at 0.25 and
// 0.75 of the picture. A texture scale of 0.5 brings them to 0.125 and 0.375, both in the red
// half.
TEST_F(RenderWorld, PlaneShowsItsTextureAsTheMaterialTilesIt) {
    struct Case {
        const char* name;
        float turn;       // degrees about z: 0 takes the scaled copy, 30 the general path
        float scale_x;    // the material's texture scale
        Rgb left, right;  // a unit left and right of the centre, along the plane
    } cases[] = {
        {"whole texture", 0, 1, kRed, kBlue},
        {"left half only", 0, 0.5f, kRed, kRed},
        {"turned, whole texture", 30, 1, kRed, kBlue},
        {"turned, left half only", 30, 0.5f, kRed, kRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        make(640, 360, true);
        PlaneRenderer* p = plane(*w, c.turn);
        p->material.mainTexture = std::make_shared<HalvesTexture>();
        p->material.mainTextureScale = {c.scale_x, 1};
        draw();
        // The probes turn with the plane: at 30 degrees the right one is at about (0.87, 0.5).
        const float r = glm::radians(c.turn);
        EXPECT_RGB(world_at(-std::cos(r), -std::sin(r)), c.left);
        EXPECT_RGB(world_at(std::cos(r), std::sin(r)), c.right);
        EXPECT_RGB(world_at(0, 1.8f), kBackground) << "the plane is 2 units high";
        p->set_enabled(false);
        draw();
        EXPECT_RGB(world_at(-std::cos(r), -std::sin(r)), kBackground) << "disabled, it is gone";
    }
}

TEST_F(RenderWorld, CameraFramesAreWrittenOnlyWhenANewOneArrived) {
    CameraService& cams = w->service<CameraService>();
    synthetic_cameras(cams).add({"cam", true, 320, 240, 0, 2});
    PlaneRenderer* p = plane(*w, 0);
    auto feed = cams.create("cam");
    p->material.mainTexture = feed;
    feed->Play();
    draw();
    draw();
    EXPECT_EQ(feed->width(), 0) << "still warming up";
    EXPECT_EQ(screen->renderer->live_uploads(), 0u);
    draw();
    draw();
    EXPECT_EQ(feed->width(), 320);
    const auto after_two = screen->renderer->live_uploads();
    // The first two draws brought no picture, the next two one each. Counting uploads shows that a
    // draw without a new frame writes nothing.
    EXPECT_EQ(after_two, 2u) << "one write for each new frame";
    feed->Stop();
    for (int i = 0; i < 3; ++i) draw();
    EXPECT_EQ(screen->renderer->live_uploads(), after_two) << "a stopped feed brings no frames and costs no writes";
    EXPECT_FALSE(near(screen->at(320, 180), kBackground)) << "its last frame still shows";
}

}  // namespace
}  // namespace fireline_test
