/*
 * Draws small scenes through the SDL renderer into an offscreen frame and checks single pixels,
 * from sprites and particles to canvas images and text. A typical test builds objects in the
 * fixture's world, calls draw() and looks at a point given in world units through world_at() or in
 * pixels through screen->at(). Tests that loop over cases call make() to start each one with a new
 * world. Others count the renderer's textures and copies over many frames, to check what it keeps
 * and when it lets go.
 */
#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>

#include "platform/particles/particle_system.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "sdl_fixture.h"

namespace fireline_test {
namespace {

constexpr Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255};

TEST_F(RenderWorld, SpriteShowsItsColourWhereItStandsOverTheCameraBackground) {
    // The red square covers -3.5 to -2.5, so the probe at -3.4 is just inside its edge and the one
    // at -3.6 just outside.
    sprite("red", "sample/red", {-3, 0, 0});
    sprite("blue", "sample/blue", {2, 1.5f, 0});
    draw();
    EXPECT_RGB(world_at(-3, 0), kRed);
    EXPECT_RGB(world_at(-3.4f, 0.4f), kRed) << "a 100 px sprite at 100 px a unit spans one unit";
    EXPECT_RGB(world_at(-3.6f, 0), kBackground) << "and no further";
    EXPECT_RGB(world_at(2, 1.5f), kBlue);
    EXPECT_RGB(world_at(0, 0), kBackground);
    EXPECT_EQ(screen->renderer->sprite_texture_count(), 2u);
}

// Red covers -0.5 to 0.5 and green 0 to 1, so they share 0 to 0.5, probed at 0.25. Orders compare
// as signed numbers: -1 lies above -5. The probes at the outer edges show that both were drawn, so
// a missing sprite cannot pass for a covered one.
TEST_F(RenderWorld, HigherSortingOrderWinsAndTiesFollowTheHierarchy) {
    struct Case {
        const char* name;
        int first_order, second_order;  // red is made first, green second
        Rgb want;
    } cases[] = {
        {"red above", 3, 1, kRed},
        {"green above", 0, 2, kGreen},
        {"negative orders", -1, -5, kRed},
        {"a tie: the later object is drawn on top", 4, 4, kGreen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        make(640, 360, true);
        sprite("red", "sample/red", {0, 0, 0}, c.first_order);
        sprite("green", "sample/green", {0.5f, 0, 0}, c.second_order);
        draw();
        EXPECT_RGB(world_at(0.25f, 0), c.want) << "the overlap";
        EXPECT_RGB(world_at(-0.4f, 0), kRed) << "only red covers its left edge";
        EXPECT_RGB(world_at(0.9f, 0), kGreen) << "only green covers its right edge";
    }
}

// The probes follow from the sizes. A bar 3 long reaches 1.5 from its middle, so 1.2 is covered
// along it and bare across it. At 60 degrees about x a height of 2 shrinks to 2 * cos 60 = 1, so
// 0.4 is inside and 0.7 outside. At 45 degrees about z the corners reach 1.41 along the axes,
// while (0.9, 0.9) is past the slanted edge.
TEST_F(RenderWorld, TurnsFollowTheWholeTransform) {
    struct Probe {
        float x, y;
        bool covered;
    };
    struct Case {
        const char* name;
        std::vector<float> rotation, scale;
        std::vector<Probe> probes;
    } cases[] = {
        {"long and thin, unturned", {0, 0, 0}, {3, 0.4f, 1}, {{1.2f, 0, true}, {0, 1.2f, false}}},
        {"turned 90 degrees about z: it stands up",
         {0, 0, 90},
         {3, 0.4f, 1},
         {{0, 1.2f, true}, {0, -1.2f, true}, {1.2f, 0, false}, {-1.2f, 0, false}}},
        {"turned 60 degrees about x: half as tall, as wide",
         {60, 0, 0},
         {2, 2, 1},
         {{0, 0.4f, true}, {0, 0.7f, false}, {0.9f, 0, true}}},
        {"turned 45 degrees about z: corners on the axes",
         {0, 0, 45},
         {2, 2, 1},
         {{0, 1.3f, true}, {1.3f, 0, true}, {0.9f, 0.9f, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        make(640, 360, true);
        GameObject* o = sprite("bar", "sample/square", {0, 0, 0});
        o->set_local_euler({c.rotation[0], c.rotation[1], c.rotation[2]});
        o->transform().local_scale = {c.scale[0], c.scale[1], c.scale[2]};
        draw();
        for (const Probe& p : c.probes)
            EXPECT_RGB(world_at(p.x, p.y), p.covered ? kWhite : kBackground) << "at " << p.x << "," << p.y;
    }
}

TEST_F(RenderWorld, TheMirrorSwapsLeftAndRight) {
    sprite("red", "sample/red", {-3, 0, 0});
    sprite("arrow", "sample/arrow", {2, 2, 0})->transform().local_scale = {4, 4, 1};
    // A negative scale mirrors the whole view about the camera's middle, so both positions and the
    // pictures themselves swap sides.
    camera->projectionScaleX = -1;
    draw();
    EXPECT_RGB(world_at(3, 0), kRed) << "the red square on the left appears on the right";
    EXPECT_RGB(world_at(-3, 0), kBackground);
    // The arrow's red dot sits at its tail, 1.6 units left of its middle; mirrored, it is as far right of it.
    EXPECT_RGB(world_at(-(2 - 1.6f), 2 - 0.16f), (Rgb{216, 50, 43}), 30);
}

TEST_F(RenderWorld, FlipsTurnsAndTheMirrorMoveTheArrowsTailDot) {
    // The dot is 10% in from the arrow's left and 42% up; scaled by 4 it sits 1.6 units left of the centre.
    struct Case {
        bool flip_x, flip_y;
        float turn;  // degrees about z
        bool mirror;
    } cases[] = {
        {false, false, 0, false},  {true, false, 0, false},    {false, true, 0, false},  {true, true, 0, false},
        {false, false, 90, false}, {true, false, 90, false},   {false, true, 30, false}, {true, false, 30, true},
        {false, false, 0, true},   {false, false, 180, false}, {false, true, -90, true}, {false, false, 89.98f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flipX " << c.flip_x << " flipY " << c.flip_y << " turn " << c.turn
                                        << " mirror " << c.mirror);
        make(640, 360, true);
        camera->projectionScaleX = c.mirror ? -1.0f : 1.0f;
        GameObject* o = sprite("arrow", "sample/arrow", {0, 0, 0}, 0, {{"flipX", c.flip_x}, {"flipY", c.flip_y}});
        o->transform().local_scale = {4, 4, 1};
        o->set_local_euler({0, 0, c.turn});
        draw();
        // Takes a point in the arrow's own unturned frame to where it should show: turned about
        // the origin first, mirrored last, since the mirror belongs to the camera. At 90 degrees
        // the dot's (-1.6, -0.16) becomes (0.16, -1.6). The other order would turn the wrong way
        // under the mirror.
        auto seen = [&](float x, float y) {
            const float r = glm::radians(c.turn);
            Vec2 p{x * std::cos(r) - y * std::sin(r), x * std::sin(r) + y * std::cos(r)};
            if (c.mirror) p.x = -p.x;
            return world_at(p.x, p.y);
        };
        // Flips act inside the sprite, before its turn, so they only change the sign of the dot's
        // own offsets.
        const float dx = c.flip_x ? 1.6f : -1.6f, dy = c.flip_y ? 0.16f : -0.16f;
        EXPECT_RGB(seen(dx, dy), (Rgb{216, 50, 43}), 30);
        // Looking at the opposite end as well catches a flip that was ignored, which would leave
        // the dot there.
        EXPECT_FALSE(near(seen(-dx, dy), Rgb{216, 50, 43}, 30)) << "the other end has no dot";
    }
}

TEST_F(RenderWorld, ColourTintsAndAlphaBlends) {
    sprite("glass", "sample/square", {0, 0, 0}, 0, {{"color", {1, 1, 0, 0.5}}});
    sprite("gone", "sample/square", {2, 0, 0}, 0, {{"color", {1, 1, 1, 0}}});
    // Two ways to hide a sprite are tried: this one switches off the whole object, the one named
    // "disabled" only its renderer.
    GameObject* off = sprite("off", "sample/red", {-2, 0, 0});
    off->set_active(false);
    // One texture tinted upright, then plain and skewed (turned about two axes): no tint carries over.
    sprite("tinted", "sample/square", {-3, 3, 0}, 0, {{"color", {0, 0, 1, 1}}});
    sprite("skewed", "sample/square", {3, 3, 0}, 1)->set_local_euler({40, 0, 30});
    GameObject* disabled = sprite("disabled", "sample/red", {-2, 2, 0});
    disabled->get<SpriteRenderer>()->set_enabled(false);
    draw();
    // Alpha 0.5 takes half of the yellow and half of the background (20, 40, 60): about (137, 147,
    // 30).
    const Rgb want{(255 + 20) / 2, (255 + 40) / 2, 60 / 2};
    EXPECT_RGB(world_at(0, 0), want, 4) << "half yellow over the background";
    EXPECT_RGB(world_at(2, 0), kBackground) << "alpha 0";
    EXPECT_RGB(world_at(-2, 0), kBackground) << "inactive object";
    EXPECT_RGB(world_at(-2, 2), kBackground) << "disabled renderer";
    EXPECT_RGB(world_at(-3, 3), kBlue);
    EXPECT_RGB(world_at(3, 3), kWhite);
}

// In software, sprites are drawn from copies made once: scaled to their drawn size (before a turn too), tinted
// (smoke), or filled skewed (a belt's links sit under an unevenly scaled, turned parent). Wherever things move, the
// frame must look like SDL scaling, tinting and filling every quad itself.
TEST_F(RenderWorld, SpritesDrawnFromKeptCopiesLookDrawnAfresh) {
    GameObject* belt =
        object({{"name", "belt"}, {"position", {0, 0, 0}}, {"rotation", {0, 0, 25}}, {"scale", {1.6, 0.7, 1}}});
    for (int i = 0; i < 4; ++i) {
        GameObject* link =
            sprite("link" + std::to_string(i), "sample/arrow", {-2.0f + 1.3f * static_cast<float>(i), 0.5f, 0}, i,
                   {{"color", {1, 0.6 + 0.1 * i, 0.3, 0.85}}});
        // Turned links under a parent stretched to 1.6 by 0.7 come out as slanted quads, which a
        // plain turned copy cannot show.
        link->set_parent(belt, false);
        link->set_local_euler({0, 0, 40.0f + 5.0f * static_cast<float>(i)});
    }
    sprite("square", "sample/square", {0, 3, 0}, 9, {{"color", {0.2, 0.9, 0.5, 0.6}}})->set_local_euler({40, 0, 30});
    GameObject* turned = sprite("turned", "sample/crate", {3, -2, 0}, 10, {{"color", {1, 0.8, 0.7, 0.9}}});
    turned->transform().local_scale = {1.37f, 1.37f, 1};
    turned->set_local_euler({0, 0, 33});
    sprite("scaled", "sample/arrow", {-3, -2, 0}, 11)->transform().local_scale = {0.61f, 0.83f, 1};
    puffs("smoke", {1, -1, 0}, {0.6f, 0.62f, 0.65f, 0.3f}, 12, 5, 8, true);
    // Upright puffs too, which bake their tint the same way.
    puffs("steam", {-1, 1, 0}, {0.9f, 0.9f, 0.95f, 0.4f}, 13, 6, 6, false);
    // A second renderer without kept copies gives the reference picture. It draws the same world,
    // so a difference can only come from how the quads were drawn.
    Offscreen afresh(640, 360, SdlRendererOptions{.kept_copies = false});
    ASSERT_TRUE(afresh.renderer) << SDL_GetError();
    // Whole-pixel moves reuse the copies; fractions of a pixel and a turn make new ones.
    struct Move {
        const char* name;
        float dx, dy, turn;
    } moves[] = {{"first frame", 0, 0, 0},
                 {"the same again", 0, 0, 0},
                 {"three pixels right", 3, 0, 0},
                 {"two down, one left", -1, -2, 0},
                 {"a third of a pixel", 1.0f / 3, 0.25f, 0},
                 {"turned a little", 0, 0, 0.7f},
                 {"back where it began", 0, 0, 0}};
    for (const Move& m : moves) {
        SCOPED_TRACE(m.name);
        // Moves are given in pixels and divided by pixels per unit. Each is measured from the
        // belt's starting place and not from the move before, so the last row, all zeros, really
        // returns to the first frame.
        belt->transform().local_position = {m.dx / ppu(), m.dy / ppu(), 0};
        belt->set_local_euler({0, 0, 25 + m.turn});
        // draw() comes first and afresh then renders the world just as draw() left it, without
        // another step, so both pictures show the same moment of the smoke.
        draw();
        afresh.renderer->render(*w);
        ASSERT_TRUE(afresh.grab()) << SDL_GetError();
        int worst = 0;
        std::size_t differing = 0;
        // Compares the two frames byte by byte, one colour channel at a time; the largest
        // difference decides, and the count of differing values only helps to read a failure.
        for (std::size_t i = 0; i < afresh.frame.rgba.size(); ++i) {
            const int d = std::abs(static_cast<int>(afresh.frame.rgba[i]) - static_cast<int>(screen->frame.rgba[i]));
            worst = std::max(worst, d);
            differing += d != 0;
        }
        // SDL's plain blend rounds a little differently from its texel-by-texel one, and the smoke's fade is baked
        // in steps of 4 of 255 (turned, the rounding comes twice).
        EXPECT_LE(worst, 8) << differing << " channel values differ";
    }
}

// A puff's tinted copies outlive a short gap (a puff hidden for a few frames comes back to them) and go within
// half a second of their last use.
TEST_F(RenderWorld, TintedCopiesOutliveSixteenUnusedFramesThenGo) {
    GameObject* smoke = puffs("smoke", {0, 0, 0}, {0.6f, 0.62f, 0.65f, 0.3f}, 1, 5, 4, false);
    draw();
    const std::size_t made = screen->renderer->tinted_copy_count();
    ASSERT_GT(made, 0u) << "big fading puffs are drawn from tinted copies";
    // Hiding the smoke stops the use of its copies without destroying the object, so from here
    // each draw adds one unused frame.
    smoke->set_active(false);
    for (int i = 1; i <= 16; ++i) {
        draw();
        ASSERT_EQ(screen->renderer->tinted_copy_count(), made) << i << " frames unused";
    }
    // Eight more on top of the sixteen make 24. Between the two counts the test leaves open when
    // exactly the copies go.
    for (int i = 0; i < 8; ++i) draw();
    EXPECT_EQ(screen->renderer->tinted_copy_count(), 0u) << "24 frames unused";
}

TEST_F(RenderWorld, OneTexturePerPictureAndAMissingOneIsReportedOnce) {
    // They stand at x -4 to 0, and the last one is the square looked at in the end.
    for (int i = 0; i < 5; ++i) sprite("r" + std::to_string(i), "sample/red", {-4.0f + i, -2, 0});
    // The asset has a path and a size but no picture behind it, so the renderer finds out only
    // when it comes to draw it.
    auto missing = std::make_shared<SpriteAsset>();
    missing->path = "sample/not_drawn_anywhere";
    missing->width = missing->height = 100;
    GameObject* o = sprite("ghost", "sample/red", {3, 3, 0});
    o->get<SpriteRenderer>()->sprite = missing;
    draw();
    // The second draw is what would repeat the error if the failed load were not remembered. That
    // memory takes a place in the texture count, which is why two are expected and not one.
    draw();
    EXPECT_EQ(screen->renderer->sprite_texture_count(), 2u) << "five squares share one texture; the miss is cached";
    EXPECT_EQ(errors_containing("sample/not_drawn_anywhere"), 1);
    EXPECT_RGB(world_at(3, 3), kBackground);
    EXPECT_RGB(world_at(0, -2), kRed) << "everything else still draws";
}

// A window's backdrops: decoded on a worker thread while frames go on without them, drawn once uploaded.
TEST_F(RenderWorld, BigPicturesDecodeOffTheFrameAndShowOnceReady) {
    SdlRendererOptions o;
    o.background_decode_bytes = 1;  // every picture counts as big
    make(640, 360, true, o);
    sprite("red", "sample/red", {-3, 0, 0});
    draw();
    EXPECT_RGB(world_at(-3, 0), kBackground) << "not drawn while it decodes";
    // Frames keep running while the worker decodes, until the texture is there. The loop gives up
    // after 1000 rounds, at least 2 s, so a picture that never comes fails the check below and
    // does not hang the test.
    for (int i = 0; i < 1000 && screen->renderer->sprite_texture_count() == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        draw();
    }
    ASSERT_EQ(screen->renderer->sprite_texture_count(), 1u);
    // The frame in which the texture appeared need not have drawn the sprite yet, so one more is
    // drawn before looking at pixels.
    draw();
    EXPECT_RGB(world_at(-3, 0), kRed);
    EXPECT_RGB(world_at(-3.6f, 0), kBackground);
}

// A big picture no frame has drawn for a second is let go (the menu's backdrop under the gun view); drawn again,
// it shows in that very frame, though big pictures are otherwise decoded off the frame.
TEST_F(RenderWorld, BigPicturesUnusedForASecondGoAndComeBackInTheFrameThatDrawsThem) {
    SdlRendererOptions o;
    o.background_decode_bytes = 1;
    o.let_go_bytes = 1;  // every picture counts as big
    make(640, 360, true, o);
    GameObject* red = sprite("red", "sample/red", {-3, 0, 0});
    for (int i = 0; i < 1000 && screen->renderer->sprite_texture_count() == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        draw();
    }
    ASSERT_EQ(screen->renderer->sprite_texture_count(), 1u);
    red->set_active(false);
    // At 60 frames a second these 50 are about 0.83 s; with the 30 below it is 80, about 1.33 s.
    // The two checks thus stand well to either side of the one-second limit.
    for (int i = 0; i < 50; ++i) draw();
    EXPECT_EQ(screen->renderer->sprite_texture_count(), 1u) << "under a second unused, it stays";
    for (int i = 0; i < 30; ++i) draw();
    EXPECT_EQ(screen->renderer->sprite_texture_count(), 0u) << "over a second unused, it goes";
    red->set_active(true);
    // A single draw and no waiting loop: the picture must be loaded within this frame, or the
    // backdrop would blink out when it returns. With the same one-byte limit, its first appearance
    // above did have to wait for the worker.
    draw();
    EXPECT_RGB(world_at(-3, 0), kRed);
    EXPECT_EQ(screen->renderer->sprite_texture_count(), 1u);
}

TEST_F(RenderWorld, ParticlesSortWithSprites) {
    struct Case {
        int particle_order;
        Rgb want;
    } cases[] = {{5, kGreen}, {-1, kRed}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.particle_order);
        make(640, 360, true);
        sprite("red", "sample/red", {0, 0, 0}, 0);
        // No emission of its own, no speed and the same colour from start to end, so the one
        // particle from emit(1) stays a still, plain green disc of size 2 at the origin.
        GameObject* o = object({{"name", "puff"},
                                {"position", {0, 0, 0}},
                                {"components",
                                 {{{"type", "ParticleSystem"},
                                   {"playOnAwake", false},
                                   {"rateOverTime", 0},
                                   {"startLifetime", {10, 10}},
                                   {"startSpeed", {0, 0}},
                                   {"startSize", {2, 2}},
                                   {"startColor", {0, 1, 0, 1}},
                                   {"endColor", {0, 1, 0, 1}},
                                   {"sortingOrder", c.particle_order},
                                   {"seed", 3}}}}});
        o->get<ParticleSystem>()->emit(1);
        draw();
        ASSERT_EQ(o->get<ParticleSystem>()->particles().size(), 1u);
        EXPECT_RGB(world_at(0, 0), c.want) << "the disc's middle over the square";
        // The disc's radius is 1 and (0.75, 0.75) is about 1.06 from its middle, so it is outside
        // the disc but would be inside a square of that size. The red sprite ends at 0.5 and does
        // not reach it either.
        EXPECT_RGB(world_at(0.75f, 0.75f), kBackground) << "a disc, not a square";
    }
}

// anchor is both the screen corner and the image's own corner. A negative px or py counts back
// from the right or top edge: -5 on a 640 wide screen means x 635.
struct UiCorner {
    const char* name;
    Vec2 anchor;
    Rgb colour;
    int px, py;  // the pixel to look at, from the matching screen corner
};
constexpr UiCorner kCorners[] = {
    {"bottom left", {0, 0}, {255, 0, 0}, 4, 4},
    {"bottom right", {1, 0}, {0, 255, 0}, -5, 4},
    {"top right", {1, 1}, {0, 0, 255}, -5, -5},
    {"top left", {0, 1}, {255, 255, 0}, 4, -5},
};

TEST_F(RenderWorld, CornerImagesStayInTheirCornersAtEveryAspect) {
    struct Aspect {
        const char* name;
        int w, h;
    } aspects[] = {{"4:3", 480, 360}, {"16:9", 640, 360}, {"21:9", 840, 360}};
    for (const Aspect& a : aspects) {
        SCOPED_TRACE(a.name);
        make(a.w, a.h, false);
        GameObject* canvas = object({{"name", "Canvas"}, {"components", {{{"type", "Canvas"}}}}});
        for (const UiCorner& c : kCorners) {
            GameObject* o = w->create_object(c.name, canvas);
            auto* rt = o->add<RectTransform>();
            rt->set_anchors(c.anchor, c.anchor);
            // With the pivot on the same corner the image grows inward from it. A pivot in the
            // middle would push three quarters of it off the screen.
            rt->set_pivot(c.anchor);
            // At 640 x 360 a canvas unit is a third of a pixel, so 90 units make 30 pixels and a
            // probe 4 or 5 pixels in lies well inside.
            rt->set_size_delta({90, 90});
            auto* img = o->add<Image>();
            img->color = {c.colour.r / 255.0f, c.colour.g / 255.0f, c.colour.b / 255.0f, 1};
        }
        // A sprite image in the middle: textured UI draws through the same path.
        GameObject* mid = w->create_object("middle", canvas);
        mid->add<RectTransform>()->set_size_delta({90, 90});
        mid->add<Image>()->set_sprite(w->resources().sprite("sample/blue"));
        draw();
        for (const UiCorner& c : kCorners) {
            const int x = c.px < 0 ? a.w + c.px : c.px, y = c.py < 0 ? a.h + c.py : c.py;
            EXPECT_RGB(screen->at(x, y), c.colour) << c.name;
        }
        EXPECT_RGB(screen->at(a.w / 2, a.h / 2), kBlue);
        // Halfway between the two bottom corners no image reaches, so the cleared screen shows.
        EXPECT_RGB(screen->at(a.w / 2, 5), (Rgb{0, 0, 0})) << "no camera: cleared to black";
    }
}

TEST_F(RenderWorld, AnImageShowsASpriteMadeFromPixelsInMemory) {
    make(640, 360, false);
    // Left half orange, right half teal: the picture, not a stretched colour, reaches the screen.
    Picture pic;
    pic.width = 4, pic.height = 2;
    // Row by row, two orange pixels and then two teal ones, four bytes each.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            pic.rgba.insert(pic.rgba.end(), x < 2 ? std::initializer_list<std::uint8_t>{255, 128, 0, 255}
                                                  : std::initializer_list<std::uint8_t>{0, 128, 128, 255});
    auto sprite = std::make_shared<SpriteAsset>();
    sprite->path = "UserIcon/nowhere.png";  // no such file: the pixels must come from memory
    sprite->width = 4, sprite->height = 2;
    sprite->picture = std::make_shared<const Picture>(pic);
    GameObject* canvas = object({{"name", "Canvas"}, {"components", {{{"type", "Canvas"}}}}});
    GameObject* o = w->create_object("avatar", canvas);
    o->add<RectTransform>()->set_size_delta({400, 200});
    o->add<Image>()->set_sprite(sprite);
    draw();
    // The 400 units are about 133 pixels, a third of a pixel each, so each of the four columns is
    // about 33 wide. Sixty pixels from the middle falls in an outermost column, away from the seam
    // where smoothing could mix the two colours.
    EXPECT_RGB(screen->at(320 - 60, 180), (Rgb{255, 128, 0}));
    EXPECT_RGB(screen->at(320 + 60, 180), (Rgb{0, 128, 128}));
    for (auto& l : w->log().lines()) EXPECT_EQ(l.text.find("no picture"), std::string::npos) << l.text;
}

TEST_F(RenderWorld, BigOpaquePicturesAreCopiedAndEverythingElseStillBlends) {
    // A full-screen backdrop is copied, not blended; tinted or see-through pictures must still blend.
    struct Case {
        // Only the first case may skip blending. The others mix half and half with the background,
        // red for one giving (200 + 20) / 2 = 110; a wrongly chosen copy would show 200 instead.
        const char* name;
        std::uint8_t alpha;  // of every pixel
        float tint_alpha;
        Rgb want;  // over the camera's background (20, 40, 60)
    } cases[] = {
        {"opaque, untinted: copied", 255, 1.0f, {200, 100, 0}},
        {"opaque, half tinted", 255, 0.5f, {110, 70, 30}},
        {"half see-through pixels", 128, 1.0f, {110, 70, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        make(640, 360, true);
        Picture pic;
        pic.width = 8, pic.height = 8;
        for (int i = 0; i < 64; ++i) pic.rgba.insert(pic.rgba.end(), {200, 100, 0, c.alpha});
        auto sprite = std::make_shared<SpriteAsset>();
        sprite->path = "backdrop";
        sprite->width = sprite->height = 8;
        sprite->picture = std::make_shared<const Picture>(pic);
        GameObject* canvas = object({{"name", "Canvas"}, {"components", {{{"type", "Canvas"}}}}});
        GameObject* o = w->create_object("bg", canvas);
        auto* rt = o->add<RectTransform>();
        // Anchors in opposite corners with no extra size stretch the image over the whole canvas,
        // whatever its own 8 x 8 size.
        rt->set_anchors({0, 0}, {1, 1});
        rt->set_size_delta({0, 0});
        auto* img = o->add<Image>();
        img->set_sprite(sprite);
        img->color.a = c.tint_alpha;
        draw();
        EXPECT_RGB(screen->at(320, 180), c.want, 3);
        EXPECT_RGB(screen->at(5, 5), c.want, 3);
        // A backdrop over the whole screen leaves the clear out; once it no longer covers it, the clear is back.
        rt->set_size_delta({-80, 0});
        draw();
        EXPECT_RGB(screen->at(320, 180), c.want, 3);
        // Eighty units narrower is about 27 pixels, some 13 on each side, so x 5 and x 634 are now
        // bare. They must hold exactly the background: if the clear were still left out, the old
        // backdrop would remain there.
        EXPECT_RGB(screen->at(5, 5), kBackground, 0) << "nothing left from the frame before";
        EXPECT_RGB(screen->at(634, 354), kBackground, 0);
    }
}

TEST_F(RenderWorld, TextIsDrawnInsideItsRectWhereItsAlignmentSays) {
    struct Case {
        const char* name;
        TextAnchor alignment;
        bool left_half, right_half, upper_half, lower_half;
    } cases[] = {
        {"upper left", TextAnchor::upperLeft, true, false, true, false},
        {"middle centre", TextAnchor::middleCenter, true, true, true, true},
        {"lower right", TextAnchor::lowerRight, false, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        make(640, 360, false);
        GameObject* canvas = object({{"name", "Canvas"}, {"components", {{{"type", "Canvas"}}}}});
        // 1200 x 600 canvas units at a third of 1920 x 1080: a 400 x 200 pixel rect in the middle.
        GameObject* label = w->create_object("label", canvas);
        label->add<RectTransform>()->set_size_delta({1200, 600});
        auto* t = label->add<Text>();
        t->text = "Hi";
        t->fontSize = 120;
        t->color = {1, 1, 0, 1};
        t->alignment = c.alignment;
        draw();
        int left = 0, right = 0, upper = 0, lower = 0, outside = 0;
        for (int y = 0; y < 360; ++y)
            for (int x = 0; x < 640; ++x) {
                // Counts only pixels close to full yellow, which drops the soft edges of the
                // letters where the colour mixes with black.
                if (!near(screen->at(x, y), Rgb{255, 255, 0}, 60)) continue;
                // The rect of 400 x 200 pixels centred in 640 x 360 runs from 120 to 520 across
                // and from 80 to 280 up.
                const bool in = x >= 120 && x < 520 && y >= 80 && y < 280;
                if (!in) ++outside;
                (x < 320 ? left : right)++;
                (y >= 180 ? upper : lower)++;
            }
        EXPECT_GT(left + right, 100) << "some text pixels";
        EXPECT_EQ(outside, 0);
        // Compares in both directions: an unwanted half must hold no text pixel at all, not merely
        // fewer. Centred text has to cross both middle lines.
        EXPECT_EQ(left > 0, c.left_half) << left;
        EXPECT_EQ(right > 0, c.right_half) << right;
        EXPECT_EQ(upper > 0, c.upper_half) << upper;
        EXPECT_EQ(lower > 0, c.lower_half) << lower;
        // The same string drawn a second time must find its texture again and not add another.
        draw();
        EXPECT_EQ(screen->renderer->text_texture_count(), 1u) << "the string is rendered once and reused";
    }
}

TEST_F(RenderWorld, ChangingTextDoesNotPileUpTextures) {
    make(640, 360, false);
    GameObject* canvas = object({{"name", "Canvas"}, {"components", {{{"type", "Canvas"}}}}});
    GameObject* label = w->create_object("counter", canvas);
    label->add<RectTransform>()->set_size_delta({600, 200});
    auto* t = label->add<Text>();
    t->fontSize = 40;
    // Each step shows a string not seen before, so keeping them all would end at 400 textures. The
    // limit of 130 leaves room for recent strings to stay a while.
    for (int i = 0; i < 400; ++i) {
        t->text = std::to_string(i);
        w->step(kFrame);
    }
    EXPECT_LE(screen->renderer->text_texture_count(), 130u) << "strings unused for a while are let go";
}

TEST_F(RenderWorld, ScreenshotWritesTheFrameAsPng) {
    sprite("green", "sample/green", {-3, 0, 0});
    draw();
    const auto file = std::filesystem::path(testing::TempDir()) / "fireline_sdl_shot" / "frame.png";
    // Clearing the folder makes sure that the picture loaded below was written by this run.
    std::filesystem::remove_all(file.parent_path());
    std::filesystem::create_directories(file.parent_path());
    ASSERT_TRUE(save_screenshot(*w, file));
    auto pic = load_picture_file(file);
    ASSERT_TRUE(pic.picture) << pic.error;
    EXPECT_EQ(pic.picture->width, 640);
    EXPECT_EQ(pic.picture->height, 360);
    // Puts the loaded PNG in place of the drawn frame, so world_at() reads the file's pixels and
    // the checks cover writing and loading too.
    screen->frame = *pic.picture;
    EXPECT_RGB(world_at(-3, 0), kGreen);
    EXPECT_RGB(world_at(3, 0), kBackground);

    World bare;
    EXPECT_FALSE(save_screenshot(bare, file)) << "a world nobody draws has no screenshot";
    // frame.png is an ordinary file, so nothing can be created beneath it. The write has to fail,
    // return false and be logged once.
    EXPECT_FALSE(save_screenshot(*w, file / "under_a_file.png"));
    EXPECT_EQ(errors_containing("screenshot: could not write"), 1);
}

}  // namespace
}  // namespace fireline_test
